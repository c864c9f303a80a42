#pragma once

#include "platform/matter/crypto/primitives.h"
#include "platform/matter/tlv/reader.h"

namespace chip::Credentials {

/// The hash that a certificate's signature covers. Issuers sign the X.509 form, so this rebuilds
/// that from the TLV form. Gives kMalformed for anything that has no X.509 form.
CHIP_ERROR HashSignedPart(TLV::Element certificate, Crypto::Sha256Digest& hash);

} // namespace chip::Credentials
