#include "targets/k71/kova_hal/kova_hal_crypto_storage.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <optional>
#include <vector>

#include "lib/kova/core/check.h"
#include "lib/kova/core/crc32_calc.h"
#include "lib/kova/core/log.h"
#include "platform/radio/sl_si91x_flash.h"
#include "targets/k71/kova_hal/kova_hal_crypto.h"
#include "targets/k71/kova_hal/kova_hal_crypto_storage_i.h"

// Key material is only ever held in heap blocks, which the heap wipes when they are freed.

namespace {

constexpr const char* TAG = kCryptoStorageTag;

constexpr uint32_t kErasedWord = 0xFFFFFFFF;
constexpr uint8_t kErasedByte = 0xFF;
constexpr uint32_t kNoAddress = 0xFFFFFFFF;
constexpr uint32_t kHeaderSize = sizeof(KovaHalCryptoKeyHeader);

/// A record must end at or below `bound`, which leaves the partition's last byte unused.
struct Limits {
    uint32_t start;
    uint32_t bound;
};

/// Where a walk along the records stopped, and why.
struct Position {
    KovaHalCryptoStatus status;
    uint32_t address;
};

Limits limits_of(const KovaHalCryptoKey& key) {
    if(key.partition >= KovaHalCryptoPartitionMax) {
        KOVA_LOG_E(TAG, "Unsupported partition for key storage: %d", key.partition);
        kova_crash();
    }
    const CryptoFlashRange range = kCryptoPartitions[key.partition];
    return {.start = range.start, .bound = range.start + range.size - 1};
}

bool read_flash(uint32_t address, void* data, size_t size) {
    const sl_status_t status =
        sl_si91x_command_to_read_common_flash(address, size, static_cast<uint8_t*>(data));
    if(status) KOVA_LOG_E(TAG, "Failed to read from NWP flash: 0x%08lx\r\n", status);
    return status == kSlStatusOk;
}

bool write_flash(uint32_t address, const void* data, uint16_t size) {
    const sl_status_t status = sl_si91x_command_to_write_common_flash(
        address, static_cast<const uint8_t*>(data), size, false);
    if(status) KOVA_LOG_E(TAG, "Failed to write to NWP flash: 0x%08lx\r\n", status);
    return status == kSlStatusOk;
}

KovaHalCryptoStatus report_damage(uint32_t address) {
    KOVA_LOG_E(TAG, "Damaged record at 0x%08lx", address);
    return KovaHalCryptoStatusFail;
}

/// Whether the power failed while `header` was being written, before its size was whole. Flash
/// takes a header from its first byte on, so such a header starts as every header does, up to the
/// byte at which it was cut, and is erased from there. Nothing of its record's data has been
/// written.
bool is_torn(const KovaHalCryptoKeyHeader& header) {
    std::array<uint8_t, kHeaderSize> bytes;
    std::memcpy(bytes.data(), &header, kHeaderSize);
    size_t written = bytes.size();
    while(written > 0 && bytes[written - 1] == kErasedByte)
        --written;
    if(written == 0 || written >= offsetof(KovaHalCryptoKeyHeader, type)) return false;

    // Every writer starts a header with the magic and the reserved half-word. The size follows.
    const KovaHalCryptoKeyHeader start = {.magic_number = kCryptoKeyMagic, .reserved = 0xFFFF};
    const size_t common = std::min(written, offsetof(KovaHalCryptoKeyHeader, size));
    return std::memcmp(&header, &start, common) == 0;
}

/// Ok for a record that lies inside the partition, NotFound at the end of the list, and StorageFull
/// where no record can start any more. A torn header holds no record, and the next one may start
/// right after it: `address` moves on past every such header.
KovaHalCryptoStatus read_header(Limits limits, uint32_t& address, KovaHalCryptoKeyHeader& header) {
    for(;; address += kHeaderSize) {
        if(address + kHeaderSize >= limits.bound) return KovaHalCryptoStatusStorageFull;
        if(!read_flash(address, &header, kHeaderSize)) return KovaHalCryptoStatusFail;
        if(!is_torn(header)) break;
    }
    if(header.magic_number == kErasedWord) return KovaHalCryptoStatusNotFound;
    if(header.magic_number != kCryptoKeyMagic ||
       address + kHeaderSize + header.size > limits.bound) {
        return report_damage(address);
    }
    return KovaHalCryptoStatusOk;
}

uint32_t crc_of(const KovaHalCryptoKey& key) {
    const uint32_t crc = crc32_calc_buffer(0, &key.header, offsetof(KovaHalCryptoKeyHeader, crc32));
    return crc32_calc_buffer(crc, key.data, key.length);
}

bool is_whole(const KovaHalCryptoKey& key) {
    return key.header.crc32 == crc_of(key);
}

/// Loads the record at `address`, or the first one after the torn headers there, and gives the key
/// the address at which it lies.
KovaHalCryptoStatus kova_hal_crypto_storage_read_address(KovaHalCryptoKey& key, uint32_t address) {
    KovaHalCryptoKeyHeader header;
    const KovaHalCryptoStatus status = read_header(limits_of(key), address, header);
    if(status != KovaHalCryptoStatusOk) return status;
    if(header.size > key.length) return report_damage(address);

    key.header = header;
    std::fill_n(key.data, key.length, 0);
    if(!read_flash(address + kHeaderSize, key.data, header.size)) return KovaHalCryptoStatusFail;
    key.address = address;
    return KovaHalCryptoStatusOk;
}

/// How a look-up of one type and id ended.
struct Lookup {
    /// Ok at the whole record; otherwise where the walk stopped, and why.
    Position end;
    /// The last record of that type and id that fails its check code, when no whole one was met.
    std::optional<uint32_t> damaged;
};

/// Walks `key`'s partition to the whole record of `type` and `id`, loading every record of that
/// type and id into `key` on the way. One that fails its check code holds no id: it is what a
/// write leaves that the power cut short, and the retry of that write lies further on.
Lookup look_up(KovaHalCryptoKey& key, KovaHalCryptoKeyType type, uint32_t id) {
    const Limits limits = limits_of(key);
    Lookup lookup;
    KovaHalCryptoKeyHeader header;
    for(uint32_t address = limits.start;; address += kHeaderSize + header.size) {
        const KovaHalCryptoStatus status = read_header(limits, address, header);
        if(status != KovaHalCryptoStatusOk) {
            lookup.end = {status, address};
            return lookup;
        }
        if(header.type != type || header.id != id) continue;
        const KovaHalCryptoStatus loaded = kova_hal_crypto_storage_read_address(key, address);
        if(loaded != KovaHalCryptoStatusOk || is_whole(key)) return {.end = {loaded, address}};
        lookup.damaged = address;
    }
}

KovaHalCryptoStatus kova_hal_crypto_storage_check_key_slot_is_free(Limits limits, uint32_t address,
                                                                   size_t room) {
    if(room > limits.bound - address) {
        KOVA_LOG_E(TAG, "Key exceeds storage limits");
        return KovaHalCryptoStatusStorageFull;
    }
    std::vector<uint8_t> slot(room);
    const bool erased = read_flash(address, slot.data(), room) &&
                        std::ranges::all_of(slot, [](uint8_t byte) { return byte == kErasedByte; });
    return erased ? KovaHalCryptoStatusOk : KovaHalCryptoStatusFail;
}

Position kova_hal_crypto_storage_find_empty_slot(const KovaHalCryptoKey& key,
                                                 KovaHalCryptoKeyType type, size_t room) {
    const Limits limits = limits_of(key);
    const kova::CryptoKey stored = kova::make_crypto_key(key.partition);
    Position slot = look_up(*stored, type, key.header.id).end;
    if(slot.status == KovaHalCryptoStatusOk) {
        slot.status = KovaHalCryptoStatusDuplicate;
    } else if(slot.status == KovaHalCryptoStatusNotFound) {
        slot.status = kova_hal_crypto_storage_check_key_slot_is_free(limits, slot.address, room);
    }

    if(slot.status == KovaHalCryptoStatusDuplicate) {
        KOVA_LOG_E(TAG, "Key with type %d and id 0x%08lx already exists", static_cast<int>(type),
                   key.header.id);
    } else if(slot.status == KovaHalCryptoStatusStorageFull) {
        KOVA_LOG_E(TAG, "No free space for key storage");
    } else if(slot.status != KovaHalCryptoStatusOk) {
        KOVA_LOG_E(TAG, "Failed to find a clean place for key storage: %d", slot.status);
    }
    return slot;
}

std::optional<KovaHalCryptoHmacShaMode> hmac_mode_of(KovaHalCryptoKeyType type) {
    if(type < KovaHalCryptoKeyTypeHmacSha1 || type > KovaHalCryptoKeyTypeHmacSha512) {
        return std::nullopt;
    }
    return static_cast<KovaHalCryptoHmacShaMode>(type - KovaHalCryptoKeyTypeHmacSha1);
}

void wrap_data(KovaHalCryptoKey& key, size_t stored_size) {
    std::vector<uint8_t> wrapped(key.length);
    if(const std::optional mode = hmac_mode_of(key.header.type)) {
        size_t wrapped_size = 0;
        kova_hal_crypto_hmac_wrap_key(key.header.size, key.data, *mode, wrapped.data(),
                                      &wrapped_size);
        kova_check(wrapped_size == stored_size);
    } else {
        kova_hal_crypto_wrap_key(key.header.size, key.data, wrapped.data());
    }
    std::ranges::copy(wrapped, key.data);
    key.header.size = static_cast<uint16_t>(stored_size);
}

KovaHalCryptoStatus read_back(const KovaHalCryptoKey& key) {
    const kova::CryptoKey stored = kova::make_crypto_key(key.partition);
    const KovaHalCryptoStatus status = kova_hal_crypto_storage_read_address(*stored, key.address);
    if(status != KovaHalCryptoStatusOk) return status;
    if(std::memcmp(&stored->header, &key.header, kHeaderSize) != 0 ||
       std::memcmp(stored->data, key.data, key.length) != 0) {
        KOVA_LOG_E(TAG, "Failed to write key\r\n");
        return KovaHalCryptoStatusFailWrite;
    }
    return KovaHalCryptoStatusOk;
}

} // namespace

KovaHalCryptoKey* kova_hal_crypto_storage_alloc(KovaHalCryptoPartition partition) {
    auto* key = new KovaHalCryptoKey{};
    key->header.magic_number = kCryptoKeyMagic;
    key->header.reserved = 0xFFFF;
    key->header.reserved1 = 0xFFFFFFFF;
    key->length = kCryptoKeyCapacity;
    key->data = new uint8_t[kCryptoKeyCapacity]();
    key->partition = partition;
    key->address = kNoAddress;
    return key;
}

void kova_hal_crypto_storage_free(KovaHalCryptoKey* key) {
    kova_check(key);
    delete[] key->data;
    delete key;
}

size_t kova_hal_crypto_storage_stored_size(const KovaHalCryptoKey* key) {
    if(!kova::is_wrapped(*key)) return key->header.size;
    const std::optional mode = hmac_mode_of(key->header.type);
    return mode ? kova_hal_crypto_hmac_wrapped_size(key->header.size, *mode)
                : kova_hal_crypto_wrapped_size(key->header.size);
}

KovaHalCryptoStatus kova_hal_crypto_storage_check_room(const KovaHalCryptoKey* key,
                                                       KovaHalCryptoKeyType type, size_t room) {
    kova_check(key && room >= kHeaderSize);
    return kova_hal_crypto_storage_find_empty_slot(*key, type, room).status;
}

KovaHalCryptoStatus kova_hal_crypto_storage_write(KovaHalCryptoKey* key) {
    kova_check(is_valid_key(key) && key->header.size <= key->length);

    // The slot must have room for the data as it will be stored, which wrapping can make longer.
    const size_t stored_size = kova_hal_crypto_storage_stored_size(key);
    if(stored_size > key->length) {
        KOVA_LOG_E(TAG, "A wrapped key of %zu bytes does not fit a record", stored_size);
        return KovaHalCryptoStatusFail;
    }
    const Position slot =
        kova_hal_crypto_storage_find_empty_slot(*key, key->header.type, kHeaderSize + stored_size);
    if(slot.status != KovaHalCryptoStatusOk) return slot.status;

    if(kova::is_wrapped(*key)) wrap_data(*key, stored_size);
    key->header.crc32 = crc_of(*key);
    if(!write_flash(slot.address, &key->header, kHeaderSize) ||
       !write_flash(slot.address + kHeaderSize, key->data, key->header.size)) {
        return KovaHalCryptoStatusFail;
    }
    key->address = slot.address;
    return read_back(*key);
}

KovaHalCryptoStatus kova_hal_crypto_storage_read(KovaHalCryptoKey* key, KovaHalCryptoKeyType type,
                                                 uint32_t id) {
    kova_check(key);
    const Lookup lookup = look_up(*key, type, id);
    if(lookup.damaged && lookup.end.status != KovaHalCryptoStatusFail) {
        // `key` holds it, for want of a whole one.
        key->address = *lookup.damaged;
        KOVA_LOG_E(TAG, "Error: Key CRC32 mismatch for read key\r\n");
        return KovaHalCryptoStatusErrorCrc;
    }
    key->address = lookup.end.address;
    if(lookup.end.status == KovaHalCryptoStatusStorageFull) return KovaHalCryptoStatusNotFound;
    return lookup.end.status;
}

KovaHalCryptoStatus kova_hal_crypto_storage_get_next_key(KovaHalCryptoKey* key) {
    kova_check(is_valid_key(key));
    const uint32_t address = key->address == kNoAddress
                                 ? limits_of(*key).start
                                 : key->address + kHeaderSize + key->header.size;
    return kova_hal_crypto_storage_read_address(*key, address);
}
