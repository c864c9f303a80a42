#pragma once

#include <ostream>

#include <gmock/gmock.h>

#include "applications/services/network/network.h"
#include "applications/services/nvm/nvm.h"
#include "applications/services/wifi/wifi.h"
#include "lib/kova/core/kernel.h"
#include "lib/kova/core/pubsub.h"
#include "lib/kova/core/record.h"
#include "lib/matter_glue/platform/wmr/SilabsConfig.h"
#include "platform/matter/device/platform_manager.h"
#include "tests/unit/harness/harness.h"

#define EXPECT_OK(...) EXPECT_EQ((__VA_ARGS__), chip::Error::kNone)
#define ASSERT_OK(...) ASSERT_EQ((__VA_ARGS__), chip::Error::kNone)

namespace chip {

inline void PrintTo(Error error, std::ostream* out) {
    *out << std::hex << std::showbase << Code(error);
}

/// The real storage and IP stack with empty flash. The test stands in for the Wi-Fi service.
class StackFixture : public testing::Test {
protected:
    using Config = DeviceLayer::Internal::SilabsConfig;

    StackFixture() {
        network_on_system_start();
        kova_record_create(RECORD_WIFI, wifi_);
        nvm_on_system_start();
        EXPECT_OK(Config::Init());
    }

    /// Initialises the stack in a thread of its own, which runs the event loop once it is let.
    void init_stack() {
        new harness::Thread([this] {
            EXPECT_OK(DeviceLayer::PlatformMgr().InitChipStack());
            initialized_ = true;
            wait_until(may_run_);
            DeviceLayer::PlatformMgr().RunEventLoop();
        });
        wait_until(initialized_);
    }

    void run_loop() {
        may_run_ = true;
        kova_delay_ms(50);
    }

    void start_stack() {
        init_stack();
        run_loop();
    }

    KovaPubSub* wifi_ = kova_pubsub_alloc();

private:
    static void wait_until(const bool& flag) {
        while(!flag) {
            kova_delay_ms(1);
        }
    }

    bool initialized_ = false;
    bool may_run_ = false;
};

} // namespace chip
