/// P-256 for the Matter device, on mbedTLS's curve and big-number code.
///
/// Every call returns `kUeccSuccess` or one of mbedTLS's error codes. A point that goes in is
/// checked to be on the curve before anything is computed with it, and a result at infinity is an
/// error. Outputs may be the same objects as inputs.
#pragma once

#include <array>
#include <cstdint>
#include <span>

inline constexpr int kUeccSuccess = 0xCD;

/// A big-endian number. As a private key or a factor of a point it lies between 1 and n - 1.
using UeccScalar = std::array<uint8_t, 32>;

/// X, then Y, each big-endian.
using UeccPoint = std::array<uint8_t, 64>;

extern const UeccPoint kUeccGenerator;

/// Fills `destination` and returns `size`, or returns 0 if it cannot.
using UeccRandomFunction = int (*)(uint8_t* destination, unsigned size);

/// Until this is called, whatever involves a secret fails, since blinding takes random bytes too.
void uECC_set_rng(UeccRandomFunction function);

int uECC_make_key(UeccPoint& public_key, UeccScalar& private_key);

/// The signature is r, then s.
int uECC_sign(const UeccScalar& private_key, std::span<const uint8_t, 32> hash,
              std::span<uint8_t, 64> signature);
int uECC_verify(const UeccPoint& public_key, std::span<const uint8_t, 32> hash,
                std::span<const uint8_t, 64> signature);

/// The secret is the X coordinate of the shared point.
int uECC_shared_secret(const UeccPoint& public_key, const UeccScalar& private_key,
                       UeccScalar& secret);

int uECC_valid_point(const UeccPoint& point);

/// These two work modulo the order of the group. `number` is big-endian and of any length.
int uECC_scalar_reduce(UeccScalar& result, std::span<const uint8_t> number);
int uECC_scalar_multiply(UeccScalar& product, const UeccScalar& a, const UeccScalar& b);

/// Blinded, and with no branch or address that depends on the scalar.
int uECC_point_multiply(UeccPoint& product, const UeccPoint& point, const UeccScalar& scalar);
int uECC_point_add(UeccPoint& sum, const UeccPoint& a, const UeccPoint& b);
int uECC_point_negate(UeccPoint& point);
