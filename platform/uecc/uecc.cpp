/*
 * Does P-256 arithmetic on byte arrays by loading them into mbedTLS objects, computing, and
 * storing the results back as bytes. A call builds its own `Calculation`, which loads the curve,
 * and chains steps with &&, so the first failure skips the rest and supplies the return value.
 * Results are stored after the inputs are loaded, which lets them share memory. The one state kept
 * between calls is the random source, needed to make keys, sign and multiply points.
 */
#include "platform/uecc/uecc.h"

#include <algorithm>

#include <mbedtls/ecdsa.h>
#include <mbedtls/ecp.h>
#include <mbedtls/platform_util.h>

const UeccPoint kUeccGenerator = {
    0x6B, 0x17, 0xD1, 0xF2, 0xE1, 0x2C, 0x42, 0x47, 0xF8, 0xBC, 0xE6, 0xE5, 0x63, 0xA4, 0x40, 0xF2,
    0x77, 0x03, 0x7D, 0x81, 0x2D, 0xEB, 0x33, 0xA0, 0xF4, 0xA1, 0x39, 0x45, 0xD8, 0x98, 0xC2, 0x96,
    0x4F, 0xE3, 0x42, 0xE2, 0xFE, 0x1A, 0x7F, 0x9B, 0x8E, 0xE7, 0xEB, 0x4A, 0x7C, 0x0F, 0x9E, 0x16,
    0x2B, 0xCE, 0x33, 0x57, 0x6B, 0x31, 0x5E, 0xCE, 0xCB, 0xB6, 0x40, 0x68, 0x37, 0xBF, 0x51, 0xF5,
};

namespace {

constexpr size_t kSize = sizeof(UeccScalar);
constexpr uint8_t kUncompressed = 0x04;

// `constinit` sets the null before any code runs, so it cannot overwrite a source set during
// another file's static initialization.
constinit UeccRandomFunction random_function = nullptr;

int random_bytes(void*, unsigned char* destination, size_t size) {
    // With no source, or one that returns 0, the mbedTLS call that asked fails rather than going
    // on with unfilled bytes.
    const bool filled =
        random_function && random_function(destination, static_cast<unsigned>(size));
    return filled ? 0 : MBEDTLS_ERR_ECP_RANDOM_FAILED;
}

/// An object of mbedTLS that is wiped and freed at the end of its scope.
template <typename T, void (*initialize)(T*), void (*release)(T*)>
struct Scoped : T {
    Scoped() { initialize(this); }
    // A copy would share the same allocated memory, and both destructors would free it.
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;
    ~Scoped() { release(this); }
};

using Number = Scoped<mbedtls_mpi, mbedtls_mpi_init, mbedtls_mpi_free>;
using Point = Scoped<mbedtls_ecp_point, mbedtls_ecp_point_init, mbedtls_ecp_point_free>;
using Group = Scoped<mbedtls_ecp_group, mbedtls_ecp_group_init, mbedtls_ecp_group_free>;

/// One calculation on the curve. Each step answers whether it succeeded, so that steps chain with
/// && and stop at the first error, which `result` then gives.
class Calculation {
public:
    Calculation() { step(mbedtls_ecp_group_load(&curve, MBEDTLS_ECP_DP_SECP256R1)); }

    // Keeps the first error. The argument is evaluated before this runs, so after a failed curve
    // load the first operation still executes, but the answer is false and the chain ends there.
    bool step(int status) {
        if(error_ == 0) error_ = status;
        return error_ == 0;
    }

    bool load(Number& number, std::span<const uint8_t> bytes) {
        return step(mbedtls_mpi_read_binary(&number, bytes.data(), bytes.size()));
    }

    bool store(const Number& number, std::span<uint8_t> bytes) {
        return step(mbedtls_mpi_write_binary(&number, bytes.data(), bytes.size()));
    }

    bool load(Point& point, const UeccPoint& coordinates) {
        Encoding encoding{kUncompressed, coordinates};
        // Reading only parses the bytes; the second step rejects coordinates that are off the
        // curve.
        return step(mbedtls_ecp_point_read_binary(&curve, &point, encoding.bytes(),
                                                  sizeof(encoding))) &&
               step(mbedtls_ecp_check_pubkey(&curve, &point));
    }

    bool store(const Point& point, UeccPoint& coordinates) {
        Encoding encoding{};
        size_t size = 0;
        // mbedTLS would write infinity as a single zero byte and report success. The check makes
        // it an error, and `coordinates` then stays untouched.
        const bool stored =
            step(mbedtls_ecp_check_pubkey(&curve, &point)) &&
            step(mbedtls_ecp_point_write_binary(&curve, &point, MBEDTLS_ECP_PF_UNCOMPRESSED, &size,
                                                encoding.bytes(), sizeof(encoding)));
        if(stored) coordinates = encoding.coordinates;
        return stored;
    }

    int result(bool done) const { return done ? kUeccSuccess : error_; }

    Group curve;

private:
    /// A point as mbedTLS reads and writes it. It may be a shared secret.
    struct Encoding {
        uint8_t form;
        UeccPoint coordinates;

        uint8_t* bytes() { return reinterpret_cast<uint8_t*>(this); }
        ~Encoding() { mbedtls_platform_zeroize(this, sizeof(*this)); }
    };
    // One form byte and 64 of coordinates: `bytes` relies on there being no padding.
    static_assert(sizeof(Encoding) == 65);

    int error_ = 0;
};

} // namespace

void uECC_set_rng(UeccRandomFunction function) {
    random_function = function;
}

int uECC_make_key(UeccPoint& public_key, UeccScalar& private_key) {
    Calculation c;
    Number d;
    Point q;
    return c.result(c.step(mbedtls_ecp_gen_keypair(&c.curve, &d, &q, random_bytes, nullptr)) &&
                    c.store(q, public_key) && c.store(d, private_key));
}

int uECC_sign(const UeccScalar& private_key, std::span<const uint8_t, 32> hash,
              std::span<uint8_t, 64> signature) {
    Calculation c;
    Number d, r, s;
    // mbedTLS refuses a key outside 1 to n - 1. Each half is padded to 32 bytes, so an r of 31
    // bytes gets a leading zero.
    return c.result(c.load(d, private_key) &&
                    c.step(mbedtls_ecdsa_sign(&c.curve, &r, &s, &d, hash.data(), hash.size(),
                                              random_bytes, nullptr)) &&
                    c.store(r, signature.first(kSize)) && c.store(s, signature.last(kSize)));
}

int uECC_verify(const UeccPoint& public_key, std::span<const uint8_t, 32> hash,
                std::span<const uint8_t, 64> signature) {
    Calculation c;
    Point q;
    Number r, s;
    // A signature that does not match gives a nonzero error code, so callers must compare with
    // `kUeccSuccess`.
    return c.result(c.load(q, public_key) && c.load(r, signature.first(kSize)) &&
                    c.load(s, signature.last(kSize)) &&
                    c.step(mbedtls_ecdsa_verify(&c.curve, hash.data(), hash.size(), &q, &r, &s)));
}

int uECC_shared_secret(const UeccPoint& public_key, const UeccScalar& private_key,
                       UeccScalar& secret) {
    UeccPoint shared{};
    // `shared` changes only on success, so after an error `secret` is filled with zeros.
    const int result = uECC_point_multiply(shared, public_key, private_key);
    std::copy_n(shared.begin(), kSize, secret.begin());
    mbedtls_platform_zeroize(shared.data(), shared.size());
    return result;
}

int uECC_valid_point(const UeccPoint& point) {
    Calculation c;
    Point p;
    return c.result(c.load(p, point));
}

int uECC_scalar_reduce(UeccScalar& result, std::span<const uint8_t> number) {
    Calculation c;
    Number x;
    // The remainder is below n, so it fits 32 bytes: n + 5 gives 5, and n itself gives 0, which
    // counts as success.
    return c.result(c.load(x, number) && c.step(mbedtls_mpi_mod_mpi(&x, &x, &c.curve.N)) &&
                    c.store(x, result));
}

int uECC_scalar_multiply(UeccScalar& product, const UeccScalar& a, const UeccScalar& b) {
    Calculation c;
    Number x, y;
    // The product can take 512 bits, so it must be reduced before it is stored.
    return c.result(c.load(x, a) && c.load(y, b) && c.step(mbedtls_mpi_mul_mpi(&x, &x, &y)) &&
                    c.step(mbedtls_mpi_mod_mpi(&x, &x, &c.curve.N)) && c.store(x, product));
}

int uECC_point_multiply(UeccPoint& product, const UeccPoint& point, const UeccScalar& scalar) {
    Calculation c;
    Point p, r;
    Number k;
    return c.result(c.load(p, point) && c.load(k, scalar) &&
                    c.step(mbedtls_ecp_mul(&c.curve, &r, &k, &p, random_bytes, nullptr)) &&
                    c.store(r, product));
}

int uECC_point_add(UeccPoint& sum, const UeccPoint& a, const UeccPoint& b) {
    Calculation c;
    Point p, q, r;
    Number one;
    // Computes 1 * a + 1 * b. A point plus its own negation is infinity, which `store` refuses.
    return c.result(c.load(p, a) && c.load(q, b) && c.step(mbedtls_mpi_lset(&one, 1)) &&
                    c.step(mbedtls_ecp_muladd(&c.curve, &r, &one, &p, &one, &q)) &&
                    c.store(r, sum));
}

int uECC_point_negate(UeccPoint& point) {
    Calculation c;
    Point p;
    Number y;
    const std::span<uint8_t> y_bytes = std::span(point).last(kSize);
    // The negative of (x, y) is (x, p - y). Loading the point serves to check it before Y is
    // overwritten in place; it also ensures that y is below p.
    return c.result(c.load(p, point) && c.load(y, y_bytes) &&
                    c.step(mbedtls_mpi_sub_mpi(&y, &c.curve.P, &y)) && c.store(y, y_bytes));
}
