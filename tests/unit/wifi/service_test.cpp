// What the simulated radio cannot provoke. The rest is in the system tests.

#include <gmock/gmock.h>

#include "applications/services/network/network.h"
#include "applications/services/wifi/wifi_net.h"
#include "lib/kova/core/kernel.h"
#include "targets/k71/lwip/lwip_glue.h"
#include "tests/unit/harness/harness.h"

using testing::HasSubstr;

namespace {

TEST(WifiService, AnAddressThatStaysTentativeIsWaitedForFiveSeconds) {
    network_on_system_start();
    static Wifi wifi{.tcpip_lock = kova_semaphore_alloc(1, 0),
                     .ipv6_ready_semaphore = kova_semaphore_alloc(1, 0)};
    const SlMacAddress address = {2, 0, 0, 0, 0, 1};
    wifi_net_tcpip_init(&wifi, &address);

    // Without a link the stack does not go on checking the address.
    const harness::Thread saboteur{[] {
        kova_delay_ms(10);
        const LwipCoreLock lock;
        netif_set_link_down(&wifi.netif);
    }};
    const uint32_t start = kova_get_tick();
    wifi_net_tcpip_netif_up(&wifi);

    EXPECT_NEAR(kova_get_tick() - start, 5000, 10);
    const std::string log = harness::take_log();
    EXPECT_THAT(log, HasSubstr("IPv6 configuration failed in 5000 ms, continuing anyway"));
    EXPECT_THAT(log, HasSubstr("IPv6 link-local addr: FE80::FF:FE00:1"));
}

TEST(WifiService, TheEndOfAScanThatNobodyStartedIsNotAnswered) {
    // It has no channel, so an answer would stop the system.
    Wifi wifi;
    const WifiScanFinishedEvent event{kSlStatusOk};
    wifi_scan_finished_event_handler(&wifi, &event);
    EXPECT_THAT(harness::take_log(), HasSubstr("BUG: Unexpected scan response from NWP"));
}

} // namespace
