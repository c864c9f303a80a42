/*
 * Moves numbers and blocks in and out of byte spans. Bounds are checked in two places, Take() for
 * reads and Reserve() for writes, and their empty span on failure makes the loops and copies built
 * on them do nothing.
 */
#include "platform/matter/core/bytes.h"

#include <algorithm>

namespace chip {
namespace {

void Scatter(uint64_t value, MutableByteSpan leastSignificantFirst) {
    for(uint8_t& byte : leastSignificantFirst) {
        byte = static_cast<uint8_t>(value);
        value >>= 8;
    }
}

} // namespace

uint64_t ByteReader::ReadNumber(size_t size) {
    uint64_t value = 0;
    unsigned shift = 0;
    // Each byte is widened to 64 bits, since an int could not take shifts up to 56. The bytes
    // 0x34, 0x12 give 0x1234.
    for(const uint64_t byte : Take(size)) {
        value |= byte << shift;
        shift += 8;
    }
    return value;
}

uint64_t ByteReader::ReadBigEndianNumber(size_t size) {
    uint64_t value = 0;
    for(const uint8_t byte : Take(size)) {
        value = value << 8 | byte;
    }
    return value;
}

ByteSpan ByteReader::Take(size_t size) {
    if(size > mRest.size()) {
        mOk = false;
        mRest = {};
        return {};
    }
    const ByteSpan taken = mRest.first(size);
    mRest = mRest.subspan(size);
    return taken;
}

ByteWriter& ByteWriter::PutNumber(uint64_t value, size_t size) {
    Scatter(value, Reserve(size));
    return *this;
}

ByteWriter& ByteWriter::PutBigEndianNumber(uint64_t value, size_t size) {
    const MutableByteSpan field = Reserve(size);
    Scatter(value, field);
    std::ranges::reverse(field);
    return *this;
}

ByteWriter& ByteWriter::PutBytes(ByteSpan bytes) {
    const MutableByteSpan field = Reserve(bytes.size());
    std::copy_n(bytes.begin(), field.size(), field.begin());
    return *this;
}

MutableByteSpan ByteWriter::Reserve(size_t size) {
    // Once a field has not fitted, a smaller one that would fit is refused too, so no gap goes
    // unnoticed.
    mOk = mOk && size <= Rest().size();
    if(!mOk) return {};
    const MutableByteSpan field = Rest().first(size);
    mSize += size;
    return field;
}

} // namespace chip
