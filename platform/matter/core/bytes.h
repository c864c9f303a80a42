#pragma once

#include <concepts>

#include "platform/matter/core/span.h"

namespace chip {

/// Takes numbers and blocks off the front of a span. A read past the end yields zero or an empty
/// span and fails the reader for good, so a parser reads all its fields and then checks once.
class ByteReader {
public:
    explicit constexpr ByteReader(ByteSpan bytes) : mRest(bytes) {}

    /// Reads a little-endian number, as Matter's own formats have them.
    template <std::unsigned_integral T>
    T Read() {
        return static_cast<T>(ReadNumber(sizeof(T)));
    }

    template <std::unsigned_integral T>
    T ReadBigEndian() {
        return static_cast<T>(ReadBigEndianNumber(sizeof(T)));
    }

    /// Reads a number of `size` bytes, 8 at most.
    uint64_t ReadNumber(size_t size);
    uint64_t ReadBigEndianNumber(size_t size);

    /// The next `size` bytes, in place.
    ByteSpan Take(size_t size);

    ByteSpan Rest() const { return mRest; }
    bool Ok() const { return mOk; }
    CHIP_ERROR Status() const { return Require(mOk, Error::kMalformed); }

private:
    ByteSpan mRest;
    bool mOk = true;
};

/// Appends numbers and blocks to a buffer. What does not fit is left out and fails the writer for
/// good, so an encoder writes all its fields and then checks once. A copy of a writer is a
/// checkpoint: assigning it back takes back all that was written since.
class ByteWriter {
public:
    explicit constexpr ByteWriter(MutableByteSpan buffer) : mBuffer(buffer) {}

    /// Writes a little-endian number of the width of `T`, which must be named.
    template <std::unsigned_integral T>
    ByteWriter& Put(std::type_identity_t<T> value) {
        return PutNumber(value, sizeof(T));
    }

    template <std::unsigned_integral T>
    ByteWriter& PutBigEndian(std::type_identity_t<T> value) {
        return PutBigEndianNumber(value, sizeof(T));
    }

    /// Writes the low `size` bytes of a number, 8 at most.
    ByteWriter& PutNumber(uint64_t value, size_t size);
    ByteWriter& PutBigEndianNumber(uint64_t value, size_t size);

    ByteWriter& PutBytes(ByteSpan bytes);

    /// Passes over `size` bytes and hands them to the caller to fill. Empty if they do not fit.
    MutableByteSpan Reserve(size_t size);

    MutableByteSpan Written() const { return mBuffer.first(mSize); }
    MutableByteSpan Rest() const { return mBuffer.subspan(mSize); }
    size_t Size() const { return mSize; }
    bool Ok() const { return mOk; }
    CHIP_ERROR Status() const { return Require(mOk, Error::kBufferTooSmall); }

private:
    MutableByteSpan mBuffer;
    size_t mSize = 0;
    bool mOk = true;
};

} // namespace chip
