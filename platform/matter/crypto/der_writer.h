#pragma once

#include "platform/matter/core/bytes.h"

namespace chip::Crypto {

/// The ASN.1 tags that certificates and certificate requests use.
enum class DerTag : uint8_t {
    kBoolean = 0x01,
    kInteger = 0x02,
    kBitString = 0x03,
    kOctetString = 0x04,
    kObjectId = 0x06,
    kUtf8String = 0x0C,
    kPrintableString = 0x13,
    kIa5String = 0x16,
    kUtcTime = 0x17,
    kGeneralizedTime = 0x18,
    kSequence = 0x30,
    kSet = 0x31,
    kImplicit0 = 0x80,
    kExplicit0 = 0xA0,
    kExplicit3 = 0xA3,
};

/// Encodes DER from front to back. As with ByteWriter, write everything and then check once.
class DerWriter {
public:
    explicit DerWriter(MutableByteSpan buffer) : mOut(buffer) {}

    /// Opens an element whose content is all that is written until the matching End().
    DerWriter& Start(DerTag tag);
    DerWriter& End();

    DerWriter& Put(DerTag tag, ByteSpan content) { return Start(tag).PutRaw(content).End(); }
    DerWriter& PutRaw(ByteSpan bytes);
    DerWriter& PutByte(uint8_t byte) { return PutRaw(BytesOf(byte)); }

    /// The AlgorithmIdentifier of ECDSA with SHA-256.
    DerWriter& PutSignatureAlgorithm();

    /// The SubjectPublicKeyInfo of a point on P-256.
    DerWriter& PutPublicKeyInfo(ByteSpan point);

    MutableByteSpan Written() const { return mOut.Written(); }
    CHIP_ERROR Status() const { return mOut.Status(); }

private:
    static constexpr size_t kMaxDepth = 8;

    ByteWriter mOut;
    /// Where the content of each open element begins.
    size_t mStarts[kMaxDepth] = {};
    size_t mDepth = 0;
};

} // namespace chip::Crypto
