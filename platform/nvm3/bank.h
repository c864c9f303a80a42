/// One half of the store's flash, and the format of what lies in it.
///
/// A bank starts with a header that carries its generation, and goes on with a log of records, each
/// a header and its data. Both kinds of header check themselves, and a record's header also holds
/// the CRC of its data, so anything that a power cut left unfinished is known as such.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace nvm3 {

/// NOR flash, addressed from the start of the store.
class Flash {
public:
    virtual void read(uint32_t offset, std::span<uint8_t> data) = 0;
    virtual void program(uint32_t offset, std::span<const uint8_t> data) = 0;
    virtual void erase_sector(uint32_t offset) = 0;

protected:
    ~Flash() = default;
};

enum class Kind : uint8_t {
    Data,
    Counter,
    Deletion, ///< Has no data, and hides the earlier records of its key.
};

/// A record whose header has been read.
struct Record {
    static constexpr uint32_t kHeaderSize = 12;

    uint32_t key;
    uint32_t offset; ///< Of its header, from the start of the bank.
    uint32_t crc;
    uint16_t size;
    Kind kind;

    uint32_t footprint() const { return kHeaderSize + size; }
    uint32_t end() const { return offset + footprint(); }
};

class Bank {
public:
    static constexpr uint32_t kFirstRecord = 12;

    constexpr Bank(Flash& flash, uint32_t start, uint32_t size, uint32_t sector_size)
        : flash_(&flash), start_(start), size_(size), sector_size_(sector_size) {}

    uint32_t size() const { return size_; }

    /// Nothing unless the bank has been committed.
    std::optional<uint32_t> generation() const;

    /// Writes the bank's header, which makes the records before it count. False if it did not hold.
    bool commit(uint32_t generation);

    /// Erases the sectors that are not blank.
    void erase();

    bool is_blank(uint32_t offset, uint32_t size) const;

    /// Nothing if there is no sound header at `offset`, which is where the log ends.
    std::optional<Record> record_at(uint32_t offset) const;

    /// Whether the record's data was written to its end.
    bool is_whole(const Record& record) const;

    void read(const Record& record, uint32_t skip, std::span<uint8_t> data) const;

    /// Programs a record at `offset`. False if it does not read back.
    bool write(uint32_t offset, uint32_t key, Kind kind, std::span<const uint8_t> data);

    /// Programs a record of another bank at `offset`. False if it does not read back.
    bool copy(uint32_t offset, const Bank& source, const Record& record);

private:
    template <typename Visitor>
    void read_in_pieces(uint32_t offset, uint32_t size, Visitor visit) const;
    bool holds_record(uint32_t offset) const;

    Flash* flash_;
    uint32_t start_;
    uint32_t size_;
    uint32_t sector_size_;
};

} // namespace nvm3
