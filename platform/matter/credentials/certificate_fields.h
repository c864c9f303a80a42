#pragma once

#include <cstdint>

#include "platform/matter/tlv/tag.h"

/// The tags of a certificate in TLV form.
namespace chip::Credentials {

enum CertificateField : TLV::Tag {
    kSerialNumber = 1,
    kSignatureAlgorithm,
    kIssuer,
    kNotBefore,
    kNotAfter,
    kSubject,
    kKeyAlgorithm,
    kCurve,
    kPublicKey,
    kExtensions,
    kSignature,
};

/// The attributes of an issuer's or subject's name. Those before kDomainComponent are texts.
enum NameAttribute : TLV::Tag {
    kCommonName = 1,
    kDomainComponent = 16,
    kNodeId,
    kFirmwareSigningId,
    kIcacId,
    kRootId,
    kFabricId,
    kCat,
};

enum Extension : TLV::Tag {
    kBasicConstraints = 1,
    kKeyUsage,
    kExtendedKeyUsage,
    kSubjectKeyId,
    kAuthorityKeyId,
    /// Any other X.509 extension, as its DER.
    kForeignExtension,
};

enum BasicConstraint : TLV::Tag {
    kIsAuthority = 1,
    kPathLength,
};

} // namespace chip::Credentials
