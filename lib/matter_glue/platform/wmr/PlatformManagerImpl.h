#pragma once

#include "lib/matter_glue/platform/wmr/GenericPlatformManagerImplKova.h"

namespace chip::DeviceLayer {

/// This device's platform manager. It brings the platform layer up, and counts the hours.
class PlatformManagerImpl final
    : public Internal::GenericPlatformManagerImpl_Kova<PlatformManagerImpl> {
public:
    static PlatformManagerImpl sInstance;

    static CHIP_ERROR HandleTimers();

private:
    CHIP_ERROR _InitChipStack() override;
};

} // namespace chip::DeviceLayer
