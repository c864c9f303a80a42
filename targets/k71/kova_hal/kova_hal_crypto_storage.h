/// The key store: keys, certificates and provisioning data in the radio processor's flash.
///
/// Records follow one another from the start of a partition. They are never changed or deleted; a
/// partition is only erased as a whole. A write that the power cuts short leaves a damaged
/// record, or none at all if the record's size was not yet written; the records before and after
/// it stay whole. A damaged record holds no id, so that the write can be made again, after it. The
/// radio processor must be running, so open the record "wifi" first. Any thread may read, but only
/// one may write at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lib/kova/core/owned.h"

enum KovaHalCryptoPartition : uint8_t {
    KovaHalCryptoPartitionMain,
    KovaHalCryptoPartitionUser,
    KovaHalCryptoPartitionMax,
};

/// Only bit 0 is ever tested, so None counts as Wrap. Stored records rely on that.
enum KovaHalCryptoKeyFlag : uint32_t {
    KovaHalCryptoKeyFlagWrap = 1,
    KovaHalCryptoKeyFlagNone = 0xFFFFFFFF,
};

enum KovaHalCryptoKeyType : uint32_t {
    KovaHalCryptoKeyTypeAes128,
    KovaHalCryptoKeyTypeAes192,
    KovaHalCryptoKeyTypeAes256,
    KovaHalCryptoKeyTypeHmacSha1,
    KovaHalCryptoKeyTypeHmacSha256,
    KovaHalCryptoKeyTypeHmacSha384,
    KovaHalCryptoKeyTypeHmacSha512,
    KovaHalCryptoKeyTypeEcdsaPriv224,
    KovaHalCryptoKeyTypeEcdsaPriv256,
    KovaHalCryptoKeyTypeEcdsaPub224,
    KovaHalCryptoKeyTypeEcdsaPub256,
    KovaHalCryptoKeyTypeCsrDerEcdsa256,
    KovaHalCryptoKeyTypeCrtDerEcdsa256,
    KovaHalCryptoKeyTypeMatterAttestation,
    KovaHalCryptoKeyTypeMatterSetup,
    KovaHalCryptoKeyTypeMatterDeviceInfo,
    KovaHalCryptoKeyTypeNone = 0xFFFFFFFF,
};

enum KovaHalCryptoStatus : uint8_t {
    KovaHalCryptoStatusOk,
    KovaHalCryptoStatusFail,      ///< The flash or a library failed, or the partition is damaged.
    KovaHalCryptoStatusFailWrite, ///< The record did not read back as it was written.
    KovaHalCryptoStatusStorageFull,
    KovaHalCryptoStatusDuplicate,
    KovaHalCryptoStatusNotFound,
    KovaHalCryptoStatusErrorCrc,
};

/// The start of a record, as it lies in flash. `size` bytes of data follow.
struct [[gnu::packed]] KovaHalCryptoKeyHeader {
    uint32_t magic_number;
    uint16_t reserved;
    uint16_t size;
    KovaHalCryptoKeyType type;
    uint32_t flags;
    uint32_t id; ///< Unique within a partition together with the type.
    uint32_t reserved1;
    uint32_t crc32; ///< Of the fields above and of the data, padded with zeros to the capacity.
};
static_assert(sizeof(KovaHalCryptoKeyHeader) == 28);

/// A record in memory.
struct [[gnu::packed]] KovaHalCryptoKey {
    KovaHalCryptoKeyHeader header;
    uint16_t length; ///< The capacity of `data`, always `kCryptoKeyCapacity`.
    uint8_t* data;
    KovaHalCryptoPartition partition;
    uint32_t address; ///< Where the record was read or written; all ones before that.
};

inline constexpr uint16_t kCryptoKeyCapacity = 996;

/// A range of the radio processor's common flash.
struct CryptoFlashRange {
    uint32_t start;
    uint32_t size;
};

inline constexpr CryptoFlashRange kCryptoPartitions[KovaHalCryptoPartitionMax] = {
    {0x0000, 0x4000},
    {0x4000, 0x1000},
};

/// The partitions together cover this much of the common flash, from offset 0.
inline constexpr uint32_t kCryptoStorageSize = 0x5000;

KovaHalCryptoKey* kova_hal_crypto_storage_alloc(KovaHalCryptoPartition partition);

/// Wipes the key and releases it.
void kova_hal_crypto_storage_free(KovaHalCryptoKey* key);

template <>
struct kova::Free<KovaHalCryptoKey> : kova::FreeWith<kova_hal_crypto_storage_free> {};

/// How many bytes of data the key's record will hold, which wrapping may make more than it has now.
size_t kova_hal_crypto_storage_stored_size(const KovaHalCryptoKey* key);

/// What a write would run into, without writing: Ok if the key's partition has no record of `type`
/// with the key's id, and has `room` bytes left for headers and data.
KovaHalCryptoStatus kova_hal_crypto_storage_check_room(const KovaHalCryptoKey* key,
                                                       KovaHalCryptoKeyType type, size_t room);

/// Appends the record whose type, id, flags, size and data the caller has filled in. With the Wrap
/// flag the data is wrapped first, and `key` holds the wrapped form afterwards. Data that would
/// outgrow the capacity by being wrapped gives Fail.
KovaHalCryptoStatus kova_hal_crypto_storage_write(KovaHalCryptoKey* key);

/// Loads a record and checks its CRC. A wrapped record stays wrapped.
KovaHalCryptoStatus kova_hal_crypto_storage_read(KovaHalCryptoKey* key, KovaHalCryptoKeyType type,
                                                 uint32_t id);

/// Loads the first record into a fresh key, and the following one on each further call, without
/// checking CRCs. NotFound and StorageFull both mean the end.
KovaHalCryptoStatus kova_hal_crypto_storage_get_next_key(KovaHalCryptoKey* key);

/// Stores the public key of the plain P-224 or P-256 private key in `key`, under the same id.
KovaHalCryptoStatus kova_hal_crypto_storage_gen_asymmetric_pub_key(KovaHalCryptoKey* key);

/// Stores a certificate signing request for the plain P-256 private key in `key`, under the same
/// id. The key's Wrap flag must be clear.
KovaHalCryptoStatus kova_hal_crypto_storage_gen_csr_der_ecdsa256(KovaHalCryptoKey* key,
                                                                 const char* subject_name);

/// Builds that request without storing it, and reports the most data that its record can need.
KovaHalCryptoStatus kova_hal_crypto_storage_measure_csr(const KovaHalCryptoKey* key,
                                                        const char* subject_name, size_t* size);

/// Fills `buffer` with 1 to 1024 bytes from the radio processor's random number generator.
KovaHalCryptoStatus kova_hal_crypto_storage_gen_random_buf(uint8_t* buffer, size_t size);

namespace kova {

/// Owns a key, and wipes it on every path out of the scope.
using CryptoKey = Owned<KovaHalCryptoKey>;

inline CryptoKey make_crypto_key(KovaHalCryptoPartition partition) {
    return CryptoKey(kova_hal_crypto_storage_alloc(partition));
}

inline bool is_wrapped(const KovaHalCryptoKey& key) {
    return (key.header.flags & KovaHalCryptoKeyFlagWrap) != 0;
}

} // namespace kova
