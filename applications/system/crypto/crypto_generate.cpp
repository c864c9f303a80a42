// Generates keys. No record can be taken back, and the private key is stored last, so whatever
// would stop it must be found out before the first record is written.
//
// A power cut is the exception. One inside a record leaves it damaged, holding no id, but one
// between records leaves a whole part of the set, which spends the id until the partition is wiped.
// In this order the torn set at least has no private key that would sign.

#include <array>
#include <cstdio>
#include <span>

#include "applications/system/crypto/crypto_i.h"
#include "targets/k71/kova_hal/kova_hal_crypto.h"

namespace {

/// The sizes of the types that can be generated, from type 0 on.
constexpr std::array<uint8_t, KovaHalCryptoKeyTypeEcdsaPriv256 + 1> kKeySizes = {
    16, 24, 32, 20, 32, 48, 64, kCryptoP224PrivateKeySize, kCryptoP256PrivateKeySize};

constexpr char kDefaultSubject[] = "CN=Default Subject, O=Default Org, C=Default Country";

struct Step {
    const char* success;
    const char* failure;
};

constexpr Step kPublicKey{"Generated public key successfully\r",
                          "Error: Failed to generate public key\r"};
constexpr Step kCsr{"Generated CSR successfully\r", "Error: Failed to generate CSR\r"};
constexpr Step kPrivateKey{"Generated private key successfully\r",
                           "Error: Failed to generate private key\r"};

struct PlannedRecord {
    const Step& step;
    KovaHalCryptoKeyType type;
    size_t size;
};

/// Unless the status is Ok, ends the command's output with the failure of that step.
bool passes(const Step& step, KovaHalCryptoStatus status, const KovaHalCryptoKey& key) {
    if(status == KovaHalCryptoStatusOk) return true;
    puts(step.failure);
    crypto_command_show_status(status, &key, "write");
    return false;
}

bool completes(const Step& step, KovaHalCryptoStatus status, const KovaHalCryptoKey& key) {
    if(status == KovaHalCryptoStatusOk) puts(step.success);
    return passes(step, status, key);
}

bool has_room(const KovaHalCryptoKey& key, std::span<const PlannedRecord> records) {
    size_t room = 0;
    for(const PlannedRecord& record : records) {
        room += sizeof(KovaHalCryptoKeyHeader) + record.size;
        if(!passes(record.step, kova_hal_crypto_storage_check_room(&key, record.type, room), key)) {
            return false;
        }
    }
    return true;
}

PlannedRecord plan_public_key(const KovaHalCryptoKey& key) {
    if(key.header.type == KovaHalCryptoKeyTypeEcdsaPriv224) {
        return {kPublicKey, KovaHalCryptoKeyTypeEcdsaPub224, kCryptoP224PublicKeySize};
    }
    return {kPublicKey, KovaHalCryptoKeyTypeEcdsaPub256, kCryptoP256PublicKeySize};
}

PlannedRecord plan_private_key(const KovaHalCryptoKey& key) {
    return {kPrivateKey, key.header.type, kova_hal_crypto_storage_stored_size(&key)};
}

bool draw_key(KovaHalCryptoKey& key) {
    key.header.size = kKeySizes[key.header.type];
    const KovaHalCryptoStatus status =
        kova_hal_crypto_storage_gen_random_buf(key.data, key.header.size);
    if(status == KovaHalCryptoStatusOk) return true;
    printf("Error: Failed to generate random buffer:: %d\r\n", status);
    crypto_command_show_result(false);
    return false;
}

bool store_public_key(KovaHalCryptoKey& key) {
    return completes(kPublicKey, kova_hal_crypto_storage_gen_asymmetric_pub_key(&key), key);
}

void store_private_key(KovaHalCryptoKey& key) {
    if(completes(kPrivateKey, kova_hal_crypto_storage_write(&key), key)) {
        crypto_command_show_status(KovaHalCryptoStatusOk, &key, "write");
    }
}

} // namespace

void crypto_command_generate(KovaHalCryptoKey& key) {
    if(key.header.type >= kKeySizes.size()) {
        printf("Error: Unsupported key type: %ld\r\n", static_cast<int32_t>(key.header.type));
        crypto_command_show_result(false);
        return;
    }
    if(!draw_key(key)) return;
    if(key.header.type >= KovaHalCryptoKeyTypeEcdsaPriv224) {
        const std::array plan = {plan_public_key(key), plan_private_key(key)};
        if(!has_room(key, plan) || !store_public_key(key)) return;
    }
    store_private_key(key);
}

void crypto_command_generate_csr(KovaHalCryptoKey& key, const char* subject) {
    key.header.type = KovaHalCryptoKeyTypeEcdsaPriv256;
    if(kova::is_wrapped(key)) {
        puts("Error: Flag bit 0 must be clear; the private key is always stored wrapped\r");
        crypto_command_show_result(false);
        return;
    }
    if(*subject == '\0') {
        subject = kDefaultSubject;
        puts("Warning: Subject name is required for CSR generation\r");
        printf("Using default subject name: %s\r\n", subject);
    }

    size_t csr_size = 0;
    if(!draw_key(key) ||
       !passes(kCsr, kova_hal_crypto_storage_measure_csr(&key, subject, &csr_size), key)) {
        return;
    }
    const std::array plan = {plan_public_key(key),
                             PlannedRecord{kCsr, KovaHalCryptoKeyTypeCsrDerEcdsa256, csr_size},
                             plan_private_key(key)};
    if(!has_room(key, plan) || !store_public_key(key) ||
       !completes(kCsr, kova_hal_crypto_storage_gen_csr_der_ecdsa256(&key, subject), key)) {
        return;
    }
    key.header.flags |= KovaHalCryptoKeyFlagWrap;
    store_private_key(key);
}
