/// The radio processor's crypto engine. An operation gives nothing if its arguments make no sense.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "sim/console.h"

namespace sim::radio::crypto {

using View = std::span<const uint8_t>;

inline constexpr size_t kBlockSize = 16;
using Iv = std::span<const uint8_t, kBlockSize>;

enum class Hash : uint8_t {
    Sha1,
    Sha256,
    Sha384,
    Sha512,
    Sha224
};
enum class AesMode : uint8_t {
    Cbc,
    Ecb,
    Ctr
};
enum class Curve : uint8_t {
    P224,
    P256
};

Bytes digest(Hash hash, View message);
Bytes hmac(Hash hash, View key, View message);

/// The message is whole blocks. ECB ignores the IV.
std::optional<Bytes> aes(AesMode mode, bool encrypt, View key, View iv, View message);

/// Gives a DER signature. Bytes of `private_key` past the size of the curve are ignored.
std::optional<Bytes> sign(Curve curve, Hash hash, View private_key, View message);

/// Bytes past the end of the DER signature are ignored.
std::optional<bool> verify(Curve curve, Hash hash, View public_key, View message, View signature);

/// Pads a key with zeros to whole blocks, and encrypts it under a secret that only this device has.
Bytes wrap(View key, Iv iv);
std::optional<Bytes> unwrap(View wrapped, Iv iv);

/// The same for an HMAC key, which gives the same digests after the round trip, however long it is.
Bytes wrap_hmac_key(Hash hash, View key, Iv iv);
std::optional<Bytes> unwrap_hmac_key(Hash hash, View wrapped, Iv iv);

void program_generator_key();

/// False if the generator has had no key since the last boot.
bool generate(std::span<uint8_t> bytes);

} // namespace sim::radio::crypto
