/*
 * Decides whether a chain of certificates proves a node's identity. Parse() first checks the shape
 * of each certificate for its role and gives an absent element if it does not fit; the later steps
 * rely on what it has checked. IdentityOf() then reads the holder's identity from the node's
 * certificate, and IsIssuedBy() checks one link of the chain by name, key identifier and
 * signature. The identity is handed out only when all links hold.
 */
#include "platform/matter/credentials/certificate.h"

#include <algorithm>

#include "platform/matter/credentials/certificate_fields.h"
#include "platform/matter/credentials/x509.h"

namespace chip::Credentials {
namespace {

using TLV::Element;

constexpr size_t kKeyIdSize = 20;

constexpr uint16_t kUsageDigitalSignature = 1 << 0;
constexpr uint16_t kUsageSignCertificates = 1 << 5;
constexpr uint8_t kPurposeServer = 1;
constexpr uint8_t kPurposeClient = 2;

size_t CountTag(Element list, TLV::Tag tag) {
    size_t count = 0;
    for(const Element member : list) {
        if(member.GetTag() == tag) count++;
    }
    return count;
}

/// The certificate, if it has the shape of one whose subject is named by `role`; else absent.
Element Parse(ByteSpan bytes, NameAttribute role) {
    const Element certificate = Element::Parse(bytes);
    if(bytes.size() > kMaxCertificateSize || !certificate.Is(TLV::Type::kStruct)) return {};

    const Element subject = certificate[kSubject];
    // The attribute of the wanted role must occur exactly once and those of the other roles not at
    // all, so that one certificate cannot serve in two roles.
    for(const NameAttribute kind : {kNodeId, kFirmwareSigningId, kIcacId, kRootId}) {
        if(CountTag(subject, kind) != (kind == role ? 1u : 0u)) return {};
    }
    // A fabric identifier may be missing here but not be zero: an absent number does not compare
    // equal to 0. IdentityOf() later insists on one for a node.
    if(CountTag(subject, kFabricId) > 1 || subject[kFabricId].Unsigned() == 0u) return {};
    if(role != kNodeId && subject[kCat]) return {};

    const Element extensions = certificate[kExtensions];
    // Runs from kBasicConstraints to kAuthorityKeyId. These are looked up by tag, so a second one
    // would be ambiguous; foreign extensions may repeat.
    for(TLV::Tag extension = kBasicConstraints; extension < kForeignExtension; extension++) {
        if(CountTag(extensions, extension) > 1) return {};
    }
    const bool authority = role != kNodeId;
    const uint16_t usage = extensions[kKeyUsage].Unsigned<uint16_t>().value_or(0);
    // The authority flag must be present even for a node, where it has to be false, since a
    // missing one equals neither value.
    const bool fitForRole = extensions[kBasicConstraints][kIsAuthority].Bool() == authority &&
                            (usage & (authority ? kUsageSignCertificates : kUsageDigitalSignature));
    const bool hasKey =
        certificate[kPublicKey].Bytes().value_or(ByteSpan()).size() == Crypto::kP256PointSize &&
        extensions[kSubjectKeyId].Bytes().value_or(ByteSpan()).size() == kKeyIdSize;
    return fitForRole && hasKey ? certificate : Element();
}

// Only for a certificate that has passed Parse(), which makes sure that the key is there and has
// the size of the array.
Crypto::P256PublicKey KeyOf(Element certificate) {
    Crypto::P256PublicKey key;
    std::ranges::copy(*certificate[kPublicKey].Bytes(), key.begin());
    return key;
}

/// Compares by value, since a number has several encodings.
bool SameName(Element a, Element b) {
    // With equal counts, the second iterator cannot run past its end below. The order of the
    // attributes matters too.
    if(a.Count() != b.Count()) return false;
    Element::Iterator others = b.begin();
    for(const Element attribute : a) {
        const Element other = *others;
        ++others;
        if(attribute.GetTag() != other.GetTag() || attribute.Unsigned() != other.Unsigned() ||
           attribute.String() != other.String()) {
            return false;
        }
    }
    return true;
}

/// Both have passed Parse(), or are absent.
bool IsIssuedBy(Element certificate, Element issuer) {
    if(!certificate || !issuer || !SameName(certificate[kIssuer], issuer[kSubject])) return false;

    const std::optional keyId = certificate[kExtensions][kAuthorityKeyId].Bytes();
    // The issuer's identifier is dereferenced unchecked because Parse() has required it to be
    // there, with 20 bytes.
    if(!keyId || !Equal(*keyId, *issuer[kExtensions][kSubjectKeyId].Bytes())) return false;

    const std::optional signature = certificate[kSignature].Bytes();
    Crypto::Sha256Digest hash;
    // The order counts: the hash is filled in before the signature is checked against it, and a
    // failure to hash ends the check.
    return signature && !Failed(HashSignedPart(certificate, hash)) &&
           !Failed(KeyOf(issuer).ECDSA_validate_hash_signature(hash, *signature));
}

bool HasPurpose(Element certificate, uint8_t wanted) {
    for(const Element purpose : certificate[kExtensions][kExtendedKeyUsage]) {
        if(purpose.Unsigned() == wanted) return true;
    }
    return false;
}

/// Every tag must have a version, and no two may share an identifier.
bool ReadCats(Element subject, Cats& cats) {
    size_t count = 0;
    for(const Element attribute : subject) {
        if(attribute.GetTag() != kCat) continue;
        const uint32_t cat = attribute.Unsigned<uint32_t>().value_or(0);
        const auto sameIdentifier = [cat](uint32_t other) { return other >> 16 == cat >> 16; };
        // Refuses a fourth tag, a version of zero (also what a malformed number becomes) and a
        // repeated identifier: 0x00010002 and 0x00010003 clash, since both have 1 in the high
        // half.
        if(count == cats.size() || (cat & 0xFFFF) == 0 ||
           std::ranges::any_of(std::span(cats).first(count), sameIdentifier)) {
            return false;
        }
        cats[count++] = cat;
    }
    return true;
}

std::optional<NodeIdentity> IdentityOf(Element noc) {
    // A node acts as both server and client, so it needs both purposes. This check must stay ahead
    // of KeyOf(), which dereferences a key that an absent certificate does not have.
    if(!HasPurpose(noc, kPurposeServer) || !HasPurpose(noc, kPurposeClient)) return std::nullopt;

    NodeIdentity identity{
        .fabricId = noc[kSubject][kFabricId].Unsigned().value_or(0),
        .nodeId = noc[kSubject][kNodeId].Unsigned().value_or(kUndefinedNodeId),
        .publicKey = KeyOf(noc),
    };
    const bool valid = identity.fabricId != 0 && IsOperationalNodeId(identity.nodeId) &&
                       ReadCats(noc[kSubject], identity.cats);
    return valid ? std::optional(identity) : std::nullopt;
}

/// An authority that names a fabric signs for that fabric only.
bool MaySignFor(Element authority, FabricId fabric) {
    // Without a fabric of its own, the authority's value falls back to the one asked for, and the
    // comparison holds.
    return authority[kSubject][kFabricId].Unsigned().value_or(fabric) == fabric;
}

} // namespace

std::optional<Crypto::P256PublicKey> VerifyRoot(ByteSpan rootBytes) {
    const Element root = Parse(rootBytes, kRootId);
    // A root is its own issuer, so its issuer name, authority key identifier and signature must
    // all match its own subject and key.
    return IsIssuedBy(root, root) ? std::optional(KeyOf(root)) : std::nullopt;
}

std::optional<NodeIdentity> VerifyChain(ByteSpan nocBytes, ByteSpan icacBytes, ByteSpan rootBytes) {
    const Element noc = Parse(nocBytes, kNodeId);
    const Element root = Parse(rootBytes, kRootId);
    const std::optional identity = IdentityOf(noc);
    if(!identity || !MaySignFor(root, identity->fabricId)) return std::nullopt;
    if(icacBytes.empty()) return IsIssuedBy(noc, root) ? identity : std::nullopt;

    const Element icac = Parse(icacBytes, kIcacId);
    // A path length of 0 forbids an intermediate authority. A missing one sets no limit, as an
    // absent number is unequal to 0.
    const bool mayDelegate = root[kExtensions][kBasicConstraints][kPathLength].Unsigned() != 0u;
    const bool valid = mayDelegate && MaySignFor(icac, identity->fabricId) &&
                       IsIssuedBy(icac, root) && IsIssuedBy(noc, icac);
    return valid ? identity : std::nullopt;
}

} // namespace chip::Credentials
