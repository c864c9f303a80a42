// The two pieces of DER that the key pairs need: signatures and certificate signing requests.

#include <algorithm>

#include "platform/matter/crypto/der_writer.h"
#include "platform/matter/crypto/p256.h"

namespace chip::Crypto {
namespace {

using enum DerTag;

constexpr uint8_t kOrganizationName[] = {0x55, 0x04, 0x0A};
constexpr uint8_t kSignBit = 0x80;

// Keeps the last byte, so that zero stays one byte long. An empty number comes back empty.
ByteSpan WithoutLeadingZeros(ByteSpan number) {
    while(number.size() > 1 && number[0] == 0) {
        number = number.subspan(1);
    }
    return number;
}

// `number` must not be empty, as its first byte is read. 00 00 9A shrinks to 9A, whose top bit is
// set, so the content becomes 00 9A.
void PutInteger(DerWriter& out, ByteSpan number) {
    number = WithoutLeadingZeros(number);
    out.Start(kInteger);
    if(number[0] & kSignBit) out.PutByte(0);
    out.PutRaw(number).End();
}

/// The content of the next element, which is short. Empty if it has another tag or is cut off.
ByteSpan TakeElement(ByteReader& in, DerTag tag) {
    const bool expected = DerTag{in.Read<uint8_t>()} == tag;
    // One length byte is enough: two integers of at most 33 bytes, each with a two-byte header,
    // make 70.
    const ByteSpan content = in.Take(in.Read<uint8_t>());
    return expected ? content : ByteSpan{};
}

CHIP_ERROR TakeInteger(ByteReader& in, MutableByteSpan scalar) {
    // The zeros go first, because a 32-byte number with its top bit set arrives as 33 bytes.
    const ByteSpan number = WithoutLeadingZeros(TakeElement(in, kInteger));
    if(number.empty() || number.size() > scalar.size()) return Error::kMalformed;
    std::ranges::fill(scalar, 0);
    // Aligns the number to the right, so a short one keeps zeros in front.
    std::ranges::copy(number, scalar.last(number.size()).begin());
    return Error::kNone;
}

/// The part of a request that is signed. Commissioners ignore the subject.
void PutRequestInfo(DerWriter& out, const P256PublicKey& key) {
    out.Start(kSequence);
    out.Start(kInteger).PutByte(0).End();
    out.Start(kSequence).Start(kSet).Start(kSequence);
    out.Put(kObjectId, kOrganizationName).Put(kUtf8String, AsBytes("CSR")).End().End().End();
    out.PutPublicKeyInfo(key);
    // PKCS#10 requires the attributes field even when it is empty.
    out.Put(kExplicit0, {}).End();
}

} // namespace

CHIP_ERROR EcdsaAsn1SignatureToRaw(ByteSpan der, MutableByteSpan& raw) {
    if(raw.size() < kP256SignatureSize) return Error::kBufferTooSmall;
    ByteReader whole(der);
    ByteReader numbers(TakeElement(whole, kSequence));
    CHIP_TRY(TakeInteger(numbers, raw.first(kP256ScalarSize)));
    CHIP_TRY(TakeInteger(numbers, raw.subspan(kP256ScalarSize, kP256ScalarSize)));
    // Refuses extra bytes after the sequence as well as after the second number.
    if(!whole.Rest().empty() || !numbers.Rest().empty()) return Error::kMalformed;
    raw = raw.first(kP256SignatureSize);
    return Error::kNone;
}

CHIP_ERROR BuildCertificateSigningRequest(const P256Keypair& keypair, MutableByteSpan& csr) {
    DerWriter out(csr);
    // The signature covers the request info with its own header but not the outer one, so this
    // offset marks where the signed bytes begin. It holds while the outer element is open, since
    // only its End() can move them.
    const size_t infoStart = out.Start(kSequence).Written().size();
    PutRequestInfo(out, keypair.Pubkey());
    CHIP_TRY(out.Status());

    P256Signature signature;
    CHIP_TRY(keypair.ECDSA_sign_msg(out.Written().subspan(infoStart), signature));
    out.PutSignatureAlgorithm().Start(kBitString).PutByte(0).Start(kSequence);
    PutInteger(out, ByteSpan(signature).first(kP256ScalarSize));
    PutInteger(out, ByteSpan(signature).last(kP256ScalarSize));
    // Closes the number pair, the bit string and the whole request.
    CHIP_TRY(out.End().End().End().Status());

    csr = out.Written();
    return Error::kNone;
}

} // namespace chip::Crypto
