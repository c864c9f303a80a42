#pragma once

#include "platform/matter/device/identity.h"

namespace chip::Credentials::WMR {

/// Attestation with the certificates and the key in the key store, and the host's declaration.
class WMRDACProvider final : public DeviceAttestationCredentialsProvider {
public:
    /// Gives kCertificateNotFound until there is a declaration.
    CHIP_ERROR GetCertificationDeclaration(MutableByteSpan& declaration) override;
    CHIP_ERROR GetFirmwareInformation(MutableByteSpan& information) override;
    CHIP_ERROR GetDeviceAttestationCert(MutableByteSpan& der) override;
    CHIP_ERROR GetProductAttestationIntermediateCert(MutableByteSpan& der) override;
    CHIP_ERROR SignWithDeviceAttestationKey(ByteSpan message, MutableByteSpan& signature) override;

    /// Keeps a copy for the rest of the run. A second declaration stops the system.
    void SetCertificationDeclaration(const uint8_t* buffer, size_t size);

private:
    uint8_t* m_cd_buffer = nullptr;
    size_t m_cd_size = 0;
};

WMRDACProvider* GetDeviceAttestationCredentialsProvider();

} // namespace chip::Credentials::WMR
