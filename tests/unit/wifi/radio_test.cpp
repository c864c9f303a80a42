/*
 * Drives the radio through boot, shutdown, joining, scanning and frames in both directions,
 * against simulated access points. Each test boots the radio itself, as the calls tried before a
 * boot report kSlStatusNotInitialized. Commands run one after another, while scan results arrive
 * later, through a callback on another thread.
 */
#include "lib/kova/core/kernel.h"
#include "platform/radio/sl_net.h"
#include "platform/radio/sl_wifi_data.h"
#include "targets/k71/config/wifi_config.h"
#include "tests/unit/harness/harness.h"

namespace {

sl_status_t boot(const sl_wifi_device_configuration_t& configuration = wifi_config_client) {
    return sl_wifi_init(&configuration, nullptr, sl_wifi_default_event_handler);
}

sl_status_t scan() {
    return sl_wifi_start_scan(kSlWifiClient24GhzInterface, nullptr,
                              &default_wifi_scan_configuration);
}

sl_status_t join_cafe() {
    harness::command("ap add cafe 0 -40");
    const SlWifiClientConfiguration cafe = {.ssid = {{'c', 'a', 'f', 'e'}, 4}};
    return sl_wifi_connect(kSlWifiClientInterface, &cafe, 1000);
}

sl_status_t get_address() {
    SlMacAddress address;
    return sl_wifi_get_mac_address(kSlWifiClientInterface, &address);
}

/// What the scan callback has been given.
struct Scans {
    std::vector<uint32_t> counts;
    KovaThreadId thread = nullptr;

    void listen() {
        // The lambda captures nothing, so that it can serve as a plain function pointer. The
        // object comes back through context, and so must stay where it is while the callback is
        // set.
        const auto callback = [](SlWifiEvent, const void* data, uint32_t, void* context) {
            auto* scans = static_cast<Scans*>(context);
            scans->counts.push_back(static_cast<const sl_wifi_scan_result_t*>(data)->count);
            scans->thread = kova_thread_get_current_id();
            return kSlStatusOk;
        };
        ASSERT_EQ(sl_wifi_set_callback(kSlWifiScanResultEvents, callback, this), kSlStatusOk);
    }
};

TEST(Radio, RunsOneBootAtATime) {
    for(int round = 0; round < 2; ++round) {
        EXPECT_EQ(get_address(), kSlStatusNotInitialized);
        EXPECT_EQ(sl_net_down(kSlNetWifiClientInterface), kSlStatusNotInitialized);
        EXPECT_EQ(sl_wifi_deinit(), kSlStatusNotInitialized);

        // With its low priority the rival gets to run only when this thread waits, by which time
        // this thread's own boot has begun. Even an unfinished boot has to turn the rival away.
        const harness::Thread rival{[] { EXPECT_EQ(boot(), kSlStatusAlreadyInitialized); },
                                    KovaThreadPriorityLow};
        EXPECT_EQ(boot(), kSlStatusOk);
        EXPECT_EQ(boot(), kSlStatusAlreadyInitialized);
        EXPECT_EQ(sl_net_up(kSlNetWifiApInterface, 0), kSlStatusNotSupported);
        EXPECT_EQ(join_cafe(), kSlStatusOk);
        EXPECT_EQ(sl_wifi_deinit(), kSlStatusOk);
    }
}

TEST(Radio, CommandsTakeTurnsButFramesDoNotWait) {
    boot();
    const uint32_t start = kova_get_tick();
    // The high priority lets the join start first and take the command turn. The frame has to get
    // out within a tick all the same, but the address request waits for the join and so takes 200
    // ticks or more.
    const harness::Thread joiner{join_cafe, KovaThreadPriorityHigh};

    const std::array<uint8_t, 60> frame = {};
    sl_wifi_send_raw_data_frame(kSlWifiClientInterface, frame.data(), frame.size());
    EXPECT_LE(kova_get_tick() - start, 1U);
    EXPECT_EQ(get_address(), kSlStatusOk);
    EXPECT_GE(kova_get_tick() - start, 200U);
}

TEST(Radio, AnActiveScanReportsSixteenNetworksOnTheEventThread) {
    for(int i = 0; i < 20; ++i) {
        harness::command("ap add net" + std::to_string(i) + " 0 -50");
    }
    boot();
    Scans scans;
    scans.listen();
    EXPECT_EQ(scan(), kSlStatusInProgress);
    kova_delay_ms(1000);

    EXPECT_EQ(scans.counts, std::vector{16U});
    EXPECT_NE(scans.thread, kova_thread_get_current_id());
}

TEST(Radio, AShutdownEndsTheScanAndForgetsTheCallback) {
    boot();
    Scans scans;
    scans.listen();
    scan();
    sl_wifi_deinit();

    boot();
    // Being able to start again shows that the old scan is over. The new one has time to finish,
    // so an empty list means that the old callback was dropped.
    EXPECT_EQ(scan(), kSlStatusInProgress);
    kova_delay_ms(1000);
    EXPECT_TRUE(scans.counts.empty());
}

TEST(Radio, TheTransmitTestModeHasNoStation) {
    sl_wifi_device_configuration_t configuration = wifi_config_client;
    configuration.boot_config.oper_mode = kSlWifiTransmitTestMode;
    ASSERT_EQ(boot(configuration), kSlStatusOk);
    EXPECT_NE(scan(), kSlStatusInProgress);
    EXPECT_NE(join_cafe(), kSlStatusOk);
}

TEST(Radio, FramesThatComeBeforeTheInterfaceExistsAreDropped) {
    boot();
    ASSERT_EQ(join_cafe(), kSlStatusOk);
    // Twelve zero bytes for the two MAC addresses and then the EtherType, IPv4 or IPv6, make an
    // Ethernet header with no payload. Joining without sl_net_up leaves no network interface to
    // take it.
    for(const std::string type : {"0800", "86dd"}) {
        ASSERT_EQ(harness::command("air " + std::string(24, '0') + type), "ok");
    }
    kova_delay_ms(10);
    EXPECT_EQ(get_address(), kSlStatusOk);
}

} // namespace
