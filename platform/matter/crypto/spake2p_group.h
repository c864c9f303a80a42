#pragma once

#include "platform/matter/crypto/p256.h"

namespace chip::Crypto {

/// The numbers of one SPAKE2+ exchange on P-256, and the arithmetic on them. The firmware defines
/// it. Encoded scalars are big-endian and encoded points uncompressed; a failure gives kInternal.
class Spake2p_P256_SHA256_HKDF_HMAC {
public:
    /// These are in the curve library's own form. The operations below load and write them.
    using Point = std::array<uint8_t, 2 * kP256ScalarSize>;
    using Scalar = std::array<uint8_t, kP256ScalarSize>;

    using EncodedPoint = std::array<uint8_t, kP256PointSize>;
    using EncodedScalar = std::array<uint8_t, kP256ScalarSize>;

    struct Values {
        Point M, N, X, Y, L, Z, V;
        Scalar w0, w1, xy, temporary;
    };

    Spake2p_P256_SHA256_HKDF_HMAC() = default;
    Spake2p_P256_SHA256_HKDF_HMAC(const Spake2p_P256_SHA256_HKDF_HMAC&) = delete;
    Spake2p_P256_SHA256_HKDF_HMAC& operator=(const Spake2p_P256_SHA256_HKDF_HMAC&) = delete;
    ~Spake2p_P256_SHA256_HKDF_HMAC() { Clear(); }

    /// Zeroes the values and sets G.
    CHIP_ERROR InitInternal();

    /// Wipes the values and drops G.
    void Clear();

    /// Shrinks `out` to the HMAC, or gives kBufferTooSmall.
    static CHIP_ERROR Mac(ByteSpan key, ByteSpan in, MutableByteSpan& out);
    static CHIP_ERROR MacVerify(ByteSpan key, ByteSpan mac, ByteSpan in);

    /// Scalars are taken modulo the order of the group.
    static CHIP_ERROR FELoad(ByteSpan in, Scalar& scalar);
    static CHIP_ERROR FEWrite(const Scalar& scalar, EncodedScalar& out);
    static CHIP_ERROR FEGenerate(Scalar& scalar);
    static CHIP_ERROR FEMul(Scalar& product, const Scalar& a, const Scalar& b);

    /// Another size or form gives kInvalidArgument, and a point off the curve kInternal.
    static CHIP_ERROR PointLoad(ByteSpan in, Point& point);
    static CHIP_ERROR PointWrite(const Point& point, EncodedPoint& out);
    static CHIP_ERROR PointMul(Point& product, const Point& point, const Scalar& scalar);

    /// sum = p1 * s1 + p2 * s2. The point at infinity is a failure.
    static CHIP_ERROR PointAddMul(Point& sum, const Point& p1, const Scalar& s1, const Point& p2,
                                  const Scalar& s2);
    static CHIP_ERROR PointInvert(Point& point);
    static CHIP_ERROR PointCofactorMul(Point& point);
    static CHIP_ERROR PointIsValid(const Point& point);

    /// L = w1 * G.
    static CHIP_ERROR ComputeL(EncodedPoint& out, ByteSpan w1);

    Values values{};
    const Point* G = nullptr;
};

} // namespace chip::Crypto
