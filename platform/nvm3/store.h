/// A map from keys to values that survives a power cut at any byte.
///
/// The flash is split into two banks, of which one is active. A change is appended to the active
/// bank's log, where the last whole record of a key is its value. When the log has no room for a
/// change, the store repacks: it writes the live records and the change to the other bank, and
/// commits that bank under the next generation. Until that moment the old bank holds everything, so
/// there is nothing to repair after a cut, and a full store can still delete and replace.
#pragma once

#include <array>
#include <cstddef>

#include "platform/nvm3/bank.h"
#include "platform/nvm3/nvm3.h"

namespace nvm3 {

class Store {
public:
    /// `size` is an even number of sectors, and at most 128 KB.
    constexpr Store(Flash& flash, uint32_t size, uint32_t sector_size)
        : active_(flash, 0, size / 2, sector_size),
          spare_(flash, size / 2, size / 2, sector_size) {}

    /// Finds the newest bank and reads its log. Flash without a committed bank is formatted.
    nvm3_Status_t open();

    /// The record that holds the key's value. It is valid until the next change.
    std::optional<Record> find(uint32_t key) const;

    void read(const Record& record, uint32_t skip, std::span<uint8_t> data) const {
        active_.read(record, skip, data);
    }

    /// Sets the key's value, or takes it away if `kind` is Deletion.
    nvm3_Status_t put(uint32_t key, Kind kind, std::span<const uint8_t> data);

    nvm3_Status_t clear();

private:
    static constexpr size_t kCacheSize = 200;

    struct [[gnu::packed]] CacheEntry {
        uint32_t key;
        uint16_t offset;
    };

    void load();
    void remember(uint32_t key, Kind kind, uint32_t offset);
    size_t cache_index(uint32_t key) const;
    std::optional<Record> search_log(uint32_t key) const;
    std::optional<Record> next_live(uint32_t offset, uint32_t except_key) const;
    nvm3_Status_t repack(uint32_t key, Kind kind, std::span<const uint8_t> data);
    nvm3_Status_t switch_banks();

    Bank active_;
    Bank spare_;
    uint32_t generation_ = 0;
    uint32_t end_ = 0; ///< Where the log of the active bank ends.

    /// Where the live records are. Keys that found no room here are searched for in the log.
    std::array<CacheEntry, kCacheSize> cache_{};
    size_t cached_ = 0;
    bool cache_overflowed_ = false;
};

} // namespace nvm3
