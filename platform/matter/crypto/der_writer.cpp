/*
 * Writes nested DER elements in one pass, though each length precedes content whose size is not
 * yet known. Start() remembers where the content begins, and End() goes back to fill in the length
 * of the innermost open element, so calls must pair up.
 */
#include "platform/matter/crypto/der_writer.h"

#include <algorithm>

namespace chip::Crypto {
namespace {

constexpr uint8_t kEcdsaWithSha256[] = {0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x04, 0x03, 0x02};
constexpr uint8_t kEcPublicKey[] = {0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x02, 0x01};
constexpr uint8_t kPrime256v1[] = {0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x03, 0x01, 0x07};

constexpr uint8_t kLongLength = 0x80;

} // namespace

DerWriter& DerWriter::Start(DerTag tag) {
    mOut.Put<uint8_t>(static_cast<uint8_t>(tag)).Put<uint8_t>(0);
    // Nothing limits the depth here, so callers must stay within kMaxDepth. Certificate extensions
    // go deepest, with seven open elements.
    mStarts[mDepth++] = mOut.Size();
    return *this;
}

DerWriter& DerWriter::End() {
    const size_t start = mStarts[--mDepth];
    const size_t length = mOut.Size() - start;

    // Start() left one byte for the length. A longer form pushes the content along.
    const size_t extra = length < kLongLength ? 0 : length <= 0xFF ? 1 : 2;
    // For 300 bytes of content the header grows by two, to 82 01 2C. Without room for that,
    // nothing moves and the error stays in the writer.
    mOut.Reserve(extra);
    if(!mOut.Ok()) return *this;

    const MutableByteSpan element = mOut.Written().subspan(start - 1);
    std::shift_right(element.begin() + 1, element.end(), static_cast<ptrdiff_t>(extra));
    ByteWriter(element)
        .Put<uint8_t>(static_cast<uint8_t>(extra == 0 ? length : kLongLength | extra))
        .PutBigEndianNumber(length, extra);
    return *this;
}

DerWriter& DerWriter::PutRaw(ByteSpan bytes) {
    mOut.PutBytes(bytes);
    return *this;
}

DerWriter& DerWriter::PutSignatureAlgorithm() {
    return Start(DerTag::kSequence).Put(DerTag::kObjectId, kEcdsaWithSha256).End();
}

DerWriter& DerWriter::PutPublicKeyInfo(ByteSpan point) {
    Start(DerTag::kSequence);
    Start(DerTag::kSequence);
    Put(DerTag::kObjectId, kEcPublicKey).Put(DerTag::kObjectId, kPrime256v1).End();
    return Start(DerTag::kBitString).PutByte(0).PutRaw(point).End().End();
}

} // namespace chip::Crypto
