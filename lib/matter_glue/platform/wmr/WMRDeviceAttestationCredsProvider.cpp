#include "lib/matter_glue/platform/wmr/WMRDeviceAttestationCredsProvider.h"

#include <algorithm>

#include "lib/kova/core/check.h"
#include "lib/matter_glue/platform/wmr/CryptoStorage.h"

namespace chip::Credentials::WMR {
namespace {

using DeviceLayer::WMR::LoadCryptoStorageKey;
using DeviceLayer::WMR::SignWithECDSA256Key;

constexpr KovaHalCryptoKeyType kAttestation = KovaHalCryptoKeyTypeMatterAttestation;

enum RecordId : uint32_t {
    kPrivateKey,
    kDeviceCertificate,
    kIntermediateCertificate,
};

} // namespace

CHIP_ERROR WMRDACProvider::GetCertificationDeclaration(MutableByteSpan& declaration) {
    if(m_cd_buffer == nullptr) return Error::kCertificateNotFound;
    return CopySpanToMutableSpan({m_cd_buffer, m_cd_size}, declaration);
}

CHIP_ERROR WMRDACProvider::GetFirmwareInformation(MutableByteSpan& information) {
    information = {};
    return Error::kNone;
}

CHIP_ERROR WMRDACProvider::GetDeviceAttestationCert(MutableByteSpan& der) {
    return LoadCryptoStorageKey(kAttestation, kDeviceCertificate, der);
}

CHIP_ERROR WMRDACProvider::GetProductAttestationIntermediateCert(MutableByteSpan& der) {
    return LoadCryptoStorageKey(kAttestation, kIntermediateCertificate, der);
}

CHIP_ERROR WMRDACProvider::SignWithDeviceAttestationKey(ByteSpan message,
                                                        MutableByteSpan& signature) {
    return SignWithECDSA256Key(kAttestation, kPrivateKey, message, signature);
}

void WMRDACProvider::SetCertificationDeclaration(const uint8_t* buffer, size_t size) {
    kova_check(buffer != nullptr && m_cd_buffer == nullptr);
    if(size == 0) return;
    m_cd_buffer = new uint8_t[size];
    m_cd_size = size;
    std::copy_n(buffer, size, m_cd_buffer);
}

WMRDACProvider* GetDeviceAttestationCredentialsProvider() {
    static constinit WMRDACProvider sInstance;
    return &sInstance;
}

} // namespace chip::Credentials::WMR
