#include "lib/matter_glue/platform/wmr/WMRCommissionableDataProvider.h"

#include "lib/matter_glue/platform/wmr/CryptoStorage.h"

namespace chip::DeviceLayer {
namespace {

constexpr KovaHalCryptoKeyType kSetup = KovaHalCryptoKeyTypeMatterSetup;

enum RecordId : uint32_t {
    kSalt,
    kVerifier,
    kIterationCount,
    kDiscriminator,
    kPasscode,
};

} // namespace

CHIP_ERROR CommissionableDataProviderImpl::GetSetupDiscriminator(uint16_t& discriminator) {
    return WMR::LoadCryptoStorageValue(kSetup, kDiscriminator, discriminator);
}

CHIP_ERROR CommissionableDataProviderImpl::GetSpake2pIterationCount(uint32_t& count) {
    return WMR::LoadCryptoStorageValue(kSetup, kIterationCount, count);
}

CHIP_ERROR CommissionableDataProviderImpl::GetSpake2pSalt(MutableByteSpan& salt) {
    return WMR::LoadCryptoStorageKey(kSetup, kSalt, salt);
}

CHIP_ERROR CommissionableDataProviderImpl::GetSpake2pVerifier(MutableByteSpan& verifier,
                                                              size_t& length) {
    const CHIP_ERROR result = WMR::LoadCryptoStorageKey(kSetup, kVerifier, verifier);
    length = verifier.size();
    return result;
}

CHIP_ERROR CommissionableDataProviderImpl::GetSetupPasscode(uint32_t& passcode) {
    return WMR::LoadCryptoStorageValue(kSetup, kPasscode, passcode);
}

CommissionableDataProviderImpl* WMR::GetCommissionableDataProvider() {
    static constinit CommissionableDataProviderImpl sInstance;
    return &sInstance;
}

} // namespace chip::DeviceLayer
