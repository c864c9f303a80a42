#pragma once

#include "platform/matter/device/identity.h"

namespace chip::DeviceLayer {

/// The passcode and what derives from it, as the factory wrote them into the key store.
class CommissionableDataProviderImpl final : public CommissionableDataProvider {
public:
    CHIP_ERROR GetSetupDiscriminator(uint16_t& discriminator) override;
    CHIP_ERROR SetSetupDiscriminator(uint16_t) override { return Error::kNotImplemented; }
    CHIP_ERROR GetSpake2pIterationCount(uint32_t& count) override;
    CHIP_ERROR GetSpake2pSalt(MutableByteSpan& salt) override;
    CHIP_ERROR GetSpake2pVerifier(MutableByteSpan& verifier, size_t& length) override;
    CHIP_ERROR GetSetupPasscode(uint32_t& passcode) override;
    CHIP_ERROR SetSetupPasscode(uint32_t) override { return Error::kNotImplemented; }
};

namespace WMR {

CommissionableDataProviderImpl* GetCommissionableDataProvider();

} // namespace WMR
} // namespace chip::DeviceLayer
