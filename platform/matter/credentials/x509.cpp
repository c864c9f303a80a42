/*
 * Rebuilds, byte for byte, the part of an X.509 certificate that its issuer signed, and hashes it.
 * HashSignedPart() lends a stack buffer to a DerWriter, and PutSignedPart() walks the TLV fields
 * in X.509 order while smaller functions append the elements. Input without an X.509 form makes a
 * function return false at once, often with elements still open, so the output is then useless and
 * gets dropped. Running out of room shows only in the writer's status, which is read once at the
 * end.
 */
#include "platform/matter/credentials/x509.h"

#include <bit>
#include <chrono>

#include "platform/matter/credentials/certificate_fields.h"
#include "platform/matter/crypto/der_writer.h"

namespace chip::Credentials {
namespace {

using Crypto::DerTag;
using Crypto::DerWriter;
using TLV::Element;

constexpr size_t kMaxDerSize = 600;
constexpr size_t kMaxSerialNumberSize = 20;
// X.509 counts versions from zero, so 2 means version 3, the one that has extensions.
constexpr uint8_t kVersion3 = 2;
constexpr uint8_t kTrue = 0xFF;

/// In the tag of a text attribute: the X.509 form has a PrintableString.
constexpr TLV::Tag kPrintable = 0x80;

// Object identifiers, each without its last arc.
constexpr uint8_t kAttributeArc[] = {0x55, 0x04};
constexpr uint8_t kPilotAttributeArc[] = {0x09, 0x92, 0x26, 0x89, 0x93, 0xF2, 0x2C, 0x64, 0x01};
constexpr uint8_t kMatterAttributeArc[] = {0x2B, 0x06, 0x01, 0x04, 0x01, 0x82, 0xA2, 0x7C, 0x01};
constexpr uint8_t kExtensionArc[] = {0x55, 0x1D};
constexpr uint8_t kKeyPurposeArc[] = {0x2B, 0x06, 0x01, 0x05, 0x05, 0x07, 0x03};

// The last arcs, in the order of the TLV form's numbers, which start at 1.
constexpr uint8_t kTextAttributes[] = {3, 4, 5, 6, 7, 8, 10, 11, 12, 41, 42, 43, 44, 46, 65};
constexpr uint8_t kDomainComponentAttribute = 25;
constexpr uint8_t kExtensionIds[] = {19, 15, 37, 14, 35};
constexpr uint8_t kKeyPurposes[] = {1, 2, 3, 4, 8, 9};

// The last arc goes out as one byte, which is right only below 128. Larger arcs take several bytes
// in DER, and the tables above stop at 65.
void PutObjectId(DerWriter& out, ByteSpan arc, uint8_t last) {
    out.Start(DerTag::kObjectId).PutRaw(arc).PutByte(last).End();
}

// Fills from the right, so short numbers get leading zeros and digits beyond `count` are dropped:
// 2031 with a count of 2 gives "31". `count` must not exceed the 16 bytes of the array.
void PutDigits(DerWriter& out, uint64_t value, size_t count, unsigned base) {
    std::array<uint8_t, 16> digits;
    for(size_t i = count; i > 0; i--, value /= base) {
        digits[i - 1] = static_cast<uint8_t>("0123456789ABCDEF"[value % base]);
    }
    out.PutRaw(std::span(digits).first(count));
}

bool PutTextAttribute(DerWriter& out, Element attribute) {
    const std::optional text = attribute.String();
    const TLV::Tag tag = attribute.GetTag();
    // Clears the flag, so both string types share one table entry. A tag below kCommonName wraps
    // to a huge index, which the bounds check below refuses.
    const size_t index = (tag & ~size_t{kPrintable}) - kCommonName;
    if(!text) return false;

    if(tag == kDomainComponent) {
        PutObjectId(out, kPilotAttributeArc, kDomainComponentAttribute);
        out.Put(DerTag::kIa5String, AsBytes(*text));
        return true;
    }
    if(index >= std::size(kTextAttributes)) return false;
    PutObjectId(out, kAttributeArc, kTextAttributes[index]);
    out.Put(tag & kPrintable ? DerTag::kPrintableString : DerTag::kUtf8String, AsBytes(*text));
    return true;
}

bool PutNumberAttribute(DerWriter& out, Element attribute) {
    const std::optional value = attribute.Unsigned();
    const TLV::Tag tag = attribute.GetTag();
    // A kCat value gets 8 hex digits. PutDigits() would cut a larger one, and two different values
    // would then give the same name.
    if(!value || (tag == kCat && *value > UINT32_MAX)) return false;

    PutObjectId(out, kMatterAttributeArc, static_cast<uint8_t>(tag - kNodeId + 1));
    // The text has a fixed width: 0x1234 becomes "0000000000001234", or "00001234" for kCat.
    PutDigits(out.Start(DerTag::kUtf8String), *value, tag == kCat ? 8 : 16, 16);
    out.End();
    return true;
}

bool PutName(DerWriter& out, Element name) {
    out.Start(DerTag::kSequence);
    for(const Element attribute : name) {
        // Each attribute gets a set of its own, and their order is kept, because the issuer signed
        // them in that order.
        out.Start(DerTag::kSet).Start(DerTag::kSequence);
        const bool isNumber = attribute.GetTag() >= kNodeId && attribute.GetTag() <= kCat;
        if(!(isNumber ? PutNumberAttribute : PutTextAttribute)(out, attribute)) return false;
        out.End().End();
    }
    out.End();
    return name.Is(TLV::Type::kList);
}

void PutTime(DerWriter& out, uint32_t secondsSince2000) {
    using namespace std::chrono;
    constexpr uint32_t kDay = 24 * 60 * 60;
    // 32 bits of seconds reach into the year 2136, so four digits always hold the year. As an
    // example, 90061 is one day and 3661 seconds, which gives "000102010101Z".
    const year_month_day date(sys_days(2000y / January / 1) + days(secondsSince2000 / kDay));
    const uint32_t time = secondsSince2000 % kDay;

    // X.509 demands the two-digit form through 2049 and the four-digit form from 2050 on.
    const bool shortYear = date.year() < 2050y;
    out.Start(shortYear ? DerTag::kUtcTime : DerTag::kGeneralizedTime);
    PutDigits(out, static_cast<unsigned>(int{date.year()}), shortYear ? 2 : 4, 10);
    const uint32_t fields[] = {unsigned{date.month()}, unsigned{date.day()}, time / 3600,
                               time / 60 % 60, time % 60};
    for(const uint32_t field : fields) {
        PutDigits(out, field, 2, 10);
    }
    out.PutByte('Z').End();
}

bool PutValidity(DerWriter& out, Element certificate) {
    const std::optional notBefore = certificate[kNotBefore].Unsigned<uint32_t>();
    const std::optional notAfter = certificate[kNotAfter].Unsigned<uint32_t>();
    if(!notBefore || !notAfter) return false;

    PutTime(out.Start(DerTag::kSequence), *notBefore);
    // Zero means that the certificate does not expire, for which X.509 has this fixed date.
    // PutTime() would turn it into the first second of 2000. A zero start time has no such meaning
    // and is encoded as a date.
    if(*notAfter == 0) {
        out.Put(DerTag::kGeneralizedTime, AsBytes("99991231235959Z"));
    } else {
        PutTime(out, *notAfter);
    }
    out.End();
    return true;
}

bool PutBasicConstraints(DerWriter& out, Element constraints) {
    const std::optional isAuthority = constraints[kIsAuthority].Bool();
    const std::optional pathLength = constraints[kPathLength].Unsigned<uint8_t>();

    out.Start(DerTag::kSequence);
    // DER leaves out a field that has its default value, so false is accepted but writes nothing.
    if(isAuthority == true) out.Put(DerTag::kBoolean, BytesOf(kTrue));
    if(pathLength) {
        out.Start(DerTag::kInteger);
        // DER integers are signed. A length of 200 is 0xC8, and without the zero in front it would
        // read as negative.
        if(*pathLength > INT8_MAX) out.PutByte(0);
        out.PutByte(*pathLength).End();
    }
    out.End();
    return isAuthority.has_value();
}

/// A bit string starts at the top of its first byte, and ends with its last set bit.
bool PutKeyUsage(DerWriter& out, Element usage) {
    const uint16_t flags = usage.Unsigned<uint16_t>().value_or(0);
    // The flags count from the lowest bit and DER from the highest, so each byte is mirrored.
    // Flags 0x60 have width 7, bits 5 and 6 become 0x04 and 0x02, and the content is 01 06: one
    // unused bit, then the flags.
    const auto width = static_cast<unsigned>(std::bit_width(flags));
    std::array<uint8_t, 2> bits = {};
    for(unsigned bit = 0; bit < width; bit++) {
        if(flags >> bit & 1) bits[bit / 8] |= static_cast<uint8_t>(0x80 >> bit % 8);
    }

    const size_t size = (width + 7) / 8;
    out.Start(DerTag::kBitString).PutByte(static_cast<uint8_t>(size * 8 - width));
    out.PutRaw(std::span(bits).first(size)).End();
    return flags != 0;
}

bool PutKeyPurposes(DerWriter& out, Element purposes) {
    out.Start(DerTag::kSequence);
    for(const Element purpose : purposes) {
        // A missing value or zero wraps around to the largest index and fails the check below.
        // Purpose 5 uses index 4 and gets the arc 8.
        const size_t index = purpose.Unsigned<uint8_t>().value_or(0) - size_t{1};
        if(index >= std::size(kKeyPurposes)) return false;
        PutObjectId(out, kKeyPurposeArc, kKeyPurposes[index]);
    }
    out.End();
    return purposes.Is(TLV::Type::kArray);
}

bool PutExtensionValue(DerWriter& out, Element extension) {
    const std::optional keyId = extension.Bytes();
    switch(extension.GetTag()) {
    case kBasicConstraints:
        return PutBasicConstraints(out, extension);
    case kKeyUsage:
        return PutKeyUsage(out, extension);
    case kExtendedKeyUsage:
        return PutKeyPurposes(out, extension);
    case kSubjectKeyId:
        if(keyId) out.Put(DerTag::kOctetString, *keyId);
        return keyId.has_value();
    default:
        // An authority key identifier is a sequence with optional fields, so the bytes go in under
        // context tag 0, whereas a subject key identifier is a bare octet string.
        if(keyId) out.Start(DerTag::kSequence).Put(DerTag::kImplicit0, *keyId).End();
        return keyId.has_value();
    }
}

/// Whether `der` is exactly one extension that this node need not understand: its value follows
/// its identifier, with no mark of "critical" between them.
bool IsHarmlessExtension(ByteSpan der) {
    ByteReader in(der);
    const bool isSequence = in.Read<uint8_t>() == static_cast<uint8_t>(DerTag::kSequence);
    size_t length = in.Read<uint8_t>();
    // Long lengths follow in one byte after 0x81, and are otherwise read from two: 82 01 2C means
    // 300.
    if(length > 0x80) length = static_cast<size_t>(in.ReadBigEndianNumber(length == 0x81 ? 1 : 2));
    // PutExtension() copies these bytes as they are, so nothing may follow the one element, such
    // as a second extension.
    if(!isSequence || length != in.Rest().size()) return false;

    // Steps over the identifier's tag and content. The next tag is an octet string for a plain
    // value, but a boolean where the "critical" mark is present.
    in.Read<uint8_t>();
    in.Take(in.Read<uint8_t>());
    return in.Read<uint8_t>() == static_cast<uint8_t>(DerTag::kOctetString);
}

bool PutExtension(DerWriter& out, Element extension) {
    const TLV::Tag tag = extension.GetTag();
    if(tag == kForeignExtension) {
        const ByteSpan der = extension.Bytes().value_or(ByteSpan());
        out.PutRaw(der);
        return IsHarmlessExtension(der);
    }
    // Keeps the index into kExtensionIds within its bounds.
    if(tag < kBasicConstraints || tag > kAuthorityKeyId) return false;

    PutObjectId(out.Start(DerTag::kSequence), kExtensionArc, kExtensionIds[tag - 1]);
    // The TLV form carries no such mark, so it follows from the tag: the first three extensions
    // have it, the key identifiers do not.
    const bool critical = tag <= kExtendedKeyUsage;
    if(critical) out.Put(DerTag::kBoolean, BytesOf(kTrue));
    if(!PutExtensionValue(out.Start(DerTag::kOctetString), extension)) return false;
    out.End().End();
    return true;
}

bool PutSignedPart(DerWriter& out, Element certificate) {
    const std::optional serialNumber = certificate[kSerialNumber].Bytes();
    const std::optional key = certificate[kPublicKey].Bytes();
    if(!serialNumber || serialNumber->size() > kMaxSerialNumberSize || !key) return false;
    // Each has one possible value: ECDSA with SHA-256, an elliptic-curve key, and P-256.
    for(const TLV::Tag choice : {kSignatureAlgorithm, kKeyAlgorithm, kCurve}) {
        // A missing field compares unequal to 1, so it is refused as well.
        if(certificate[choice].Unsigned() != 1u) return false;
    }

    out.Start(DerTag::kSequence);
    out.Start(DerTag::kExplicit0).Put(DerTag::kInteger, BytesOf(kVersion3)).End();
    // The serial number already is the content of a DER integer, so it gets no sign byte here.
    out.Put(DerTag::kInteger, *serialNumber).PutSignatureAlgorithm();
    if(!PutName(out, certificate[kIssuer]) || !PutValidity(out, certificate) ||
       !PutName(out, certificate[kSubject])) {
        return false;
    }
    out.PutPublicKeyInfo(*key).Start(DerTag::kExplicit3).Start(DerTag::kSequence);
    // Extensions keep the order of the TLV list, since another order would change the hash.
    for(const Element extension : certificate[kExtensions]) {
        if(!PutExtension(out, extension)) return false;
    }
    out.End().End().End();
    return true;
}

} // namespace

CHIP_ERROR HashSignedPart(Element certificate, Crypto::Sha256Digest& hash) {
    std::array<uint8_t, kMaxDerSize> buffer;
    DerWriter out(buffer);
    // This comes before the writer's status, so malformed input gives kMalformed even if the
    // buffer also ran out.
    CHIP_TRY(Require(PutSignedPart(out, certificate), Error::kMalformed));
    CHIP_TRY(out.Status());
    return Crypto::Hash_SHA256(out.Written(), hash);
}

} // namespace chip::Credentials
