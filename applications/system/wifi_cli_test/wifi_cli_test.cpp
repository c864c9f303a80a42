/*
 * Carries out one Wi-Fi operation for each call: boots the radio in a numbered mode, shuts it
 * down, or scans. The command keeps no state of its own from call to call, but a radio that it
 * boots stays up after it returns. A scan involves two threads: the command starts it and
 * registers a callback with a `Scan` as context, the radio's event thread fills that in and gives
 * its semaphore, and the command prints the results. The callback has to be withdrawn before the
 * `Scan` is freed.
 */
#include "applications/system/wifi_cli_test/wifi_cli_test.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "applications/system/radio_lab/air_text.h"
#include "applications/system/radio_lab/shell.h"
#include "applications/system/radio_lab/wifi_lab.h"
#include "lib/cli/args.h"
#include "lib/kova/core/semaphore.h"
#include "lib/toolbox_k71/strint.h"
#include "lib/toolbox_k71/wire.h"
#include "platform/radio/sl_wifi.h"

namespace {

// The mode for a `wifi_init` without a number: station and access point together.
constexpr uint32_t kDefaultMode = 2;
constexpr uint32_t kScanTimeoutMs = 10000;

constexpr char kInitUsage[] =
    "wifi_init Init Wi-Fi interface \"ap-1\", \"apsta-2\", \"ble_coex\", \"client-0\", "
    "\"client_ipv6\", \"eap-3\", \"transmit_test-6\"\r\n";

struct BootMode {
    uint32_t number;
    const char* announcement;
    sl_wifi_device_configuration_t configuration;
};

// Gives the modes below their common boot option and region. Mode 6 brings a whole configuration
// with its own region, so it does not pass through here.
constexpr sl_wifi_device_configuration_t in_us_region(const SlWifiBootConfig& boot_config) {
    return {.boot_option = kSlWifiBootFirmware,
            .region_code = kSlWifiRegionUs,
            .boot_config = boot_config};
}

constexpr BootMode kBootModes[] = {
    {0, "Started client mode",
     in_us_region({.oper_mode = SL_WIFI_CLIENT_MODE,
                   .feature_bit_map = 0x00000081,
                   .tcp_ip_feature_bit_map = 0x80020D0C,
                   .custom_feature_bit_map = 0x80000000,
                   .ext_custom_feature_bit_map = 0x28480000,
                   .ext_tcp_ip_feature_bit_map = 0x8000A100,
                   .config_feature_bit_map = 0x04000001})},
    {1, "Started AP mode",
     in_us_region({.oper_mode = kSlWifiAccessPointMode,
                   .feature_bit_map = 0x00000001,
                   .tcp_ip_feature_bit_map = 0x00000010,
                   .custom_feature_bit_map = 0x80000000,
                   .ext_custom_feature_bit_map = 0x00080000})},
    {2, "Started STA + AP mode",
     in_us_region({.oper_mode = kSlWifiConcurrentMode,
                   .feature_bit_map = 0x00000004,
                   .tcp_ip_feature_bit_map = 0x80000814,
                   .custom_feature_bit_map = 0x80000000,
                   .ext_custom_feature_bit_map = 0x20480000,
                   .ext_tcp_ip_feature_bit_map = 0x80000000,
                   .config_feature_bit_map = 0x00000001})},
    {3, "Started enterprise client mode",
     in_us_region({.oper_mode = kSlWifiEnterpriseClientMode,
                   .feature_bit_map = 0x00000005,
                   .tcp_ip_feature_bit_map = 0x80000804,
                   .custom_feature_bit_map = 0x80000000,
                   .ext_custom_feature_bit_map = 0x28480000,
                   .ext_tcp_ip_feature_bit_map = 0x0000A100})},
    {6, "Started Transmit Test mode", lab::wifi_rf_test_configuration},
};

sl_status_t wifi_init_command_handler(uint32_t number) {
    // Looked up by number and not by index, because the numbers have a gap: mode 6 is the fifth
    // entry, and 4 or 5 finds nothing.
    const auto* const mode = std::ranges::find(kBootModes, number, &BootMode::number);
    if(mode == std::end(kBootModes)) {
        printf("Selected Wi-Fi mode is not supported. Try 'help'");
        return kSlStatusInvalidMode;
    }
    // The table has static storage, so the pointer to the configuration stays valid after this
    // function returns.
    const sl_status_t status =
        sl_wifi_init(&mode->configuration, nullptr, sl_wifi_default_event_handler);
    if(status == kSlStatusOk) printf("%s", mode->announcement);
    return status;
}

void wifi_init(const char* args) {
    uint32_t mode = kDefaultMode;
    // Empty text is tested first, as it asks for the default mode and is no error.
    if(*args != '\0' && strint_to_uint32(args, nullptr, &mode, 10) != StrintParseNoError) {
        cli_print_usage("wifi_cli_test wifi_init", kInitUsage, args);
    }
    if(const sl_status_t status = wifi_init_command_handler(mode)) {
        printf("Failed to start Wi-Fi interface: 0x%lx\r\n", status);
    }
}

void wifi_deinit() {
    if(const sl_status_t status = sl_wifi_deinit()) {
        printf("Failed to stop Wi-Fi interface: 0x%lx\r\n", status);
    }
}

// Shared by the command and the event thread. The callback writes the fields before it gives the
// semaphore, and the command reads them after taking it; the semaphore starts empty and holds one
// at most.
struct Scan {
    kova::Owned<KovaSemaphore> scan_results_complete{kova_semaphore_alloc(1, 0)};
    sl_status_t callback_status = kSlStatusOk;
    sl_wifi_scan_result_t results = {};
};

// Runs on the radio's event thread.
sl_status_t scan_callback_handler(SlWifiEvent event, const void* data, uint32_t size,
                                  void* context) {
    auto& scan = *static_cast<Scan*>(context);
    if(event & kSlWifiEventFailed) {
        // A failure report should begin with its status. If it is too short to hold one, the
        // general failure stands in, so the scan never passes for a success.
        scan.callback_status = wire::read_prefix<sl_status_t>(data, size).value_or(kSlStatusFail);
    } else if(data) {
        // Copies no more than the buffer holds, however long the report is.
        std::memcpy(&scan.results, data, std::min<size_t>(size, sizeof(scan.results)));
        // The count comes from the report, so it is cut to the size of the array.
        // `show_scan_results` relies on that when it takes the first `count` entries.
        scan.results.count = std::min<uint32_t>(scan.results.count, scan.results.entries.size());
    }
    // A repeated report finds it given already.
    (void)kova_semaphore_release(scan.scan_results_complete.get());
    return kSlStatusOk;
}

void show_scan_results(const sl_wifi_scan_result_t& results) {
    printf("%lu scan results:\r\n", results.count);
    if(results.count != 0) {
        printf("\r\n   %s %24s %s", "SSID", "SECURITY", "NETWORK");
        printf("%12s %12s %s\r\n", "BSSID", "CHANNEL", "RSSI");
    }
    for(const SlWifiScanEntry& entry : std::span{results.entries}.first(results.count)) {
        // A name that fills its field has no terminator.
        const std::string_view ssid{entry.ssid.data(),
                                    strnlen(entry.ssid.data(), entry.ssid.size())};
        // The escaped text is a temporary that lives until the end of this statement, so its
        // characters may be used here but not kept.
        printf("%-24s %4u,  %4u, ", kova_string_get_cstr(lab::escaped(ssid).get()),
               entry.security_mode, entry.network_type);
        const SlMacAddress& bssid = entry.bssid;
        // The signal strength is held without its sign: 60 is printed as -60.
        printf("  %02x:%02x:%02x:%02x:%02x:%02x, %4u,  -%u\r\n", bssid[0], bssid[1], bssid[2],
               bssid[3], bssid[4], bssid[5], entry.channel, entry.rssi);
    }
    printf("End");
}

sl_status_t wait_for_results(PipeSide* pipe, Scan& scan) {
    puts("Scanning...\r");
    const sl_status_t status = lab::acquire(pipe, scan.scan_results_complete.get(), kScanTimeoutMs);
    // After a time-out or a lost session nothing is shown, since the callback may still be writing
    // to the results.
    if(status != kSlStatusOk) return status;
    show_scan_results(scan.results);
    // A scan reported as failed also gets here. Its status is returned after the list, which is
    // empty if no results came before.
    return scan.callback_status;
}

sl_status_t wifi_scan_command_handler(PipeSide* pipe) {
    // The callback is taken only once the radio has accepted the scan: one that it refuses, since
    // the Wi-Fi service's scan runs, leaves that scan's results to the service. No result can come
    // before the radio has listened on a channel.
    sl_status_t status =
        sl_wifi_start_scan(kSlWifiClient24GhzInterface, nullptr, &default_wifi_scan_configuration);
    // An accepted scan answers that it is in progress, so here this status, and not `kSlStatusOk`,
    // means to go on.
    if(status != kSlStatusInProgress) return status;

    const auto scan = std::make_unique<Scan>();
    status = sl_wifi_set_callback(kSlWifiScanResultEvents, scan_callback_handler, scan.get());
    if(status != kSlStatusOk) return status;

    // Whatever the wait returns, the callback must be withdrawn below, so the status is kept and
    // not returned at once.
    status = wait_for_results(pipe, *scan);
    // A report that comes late must not find the buffer.
    sl_wifi_set_callback(kSlWifiScanResultEvents, nullptr, nullptr);
    return status;
}

void wifi_scan(PipeSide* pipe, const char* args) {
    // An extra argument is only remarked on; the scan runs all the same.
    if(*args != '\0') puts("wifi_cli_test wifi_scan not used arg\r");
    if(const sl_status_t status = wifi_scan_command_handler(pipe)) {
        printf("Failed to scan Wi-Fi: 0x%lx\r\n", status);
    }
}

void print_usage() {
    puts("Usage:\r");
    puts("wifi_cli_test <cmd> <args>\r");
    puts("Cmd list:\r");
    printf("\t%s", kInitUsage);
    puts("\twifi_deinit Deinit Wi-Fi interface\r");
    puts("\twifi_scan Start Wi-Fi scanning\r");
}

} // namespace

void wifi_cli_test_command(PipeSide* pipe, KovaString* args, void*) {
    const kova::Owned<KovaString> word{kova_string_alloc()};
    // Without a word the name is empty, which gets the usage.
    (void)args_read_string_and_trim(args, word.get());
    // This view points into `word`, which therefore has to outlive it.
    const std::string_view name = kova::view(word.get());

    // Comes before every radio call below, so that none of them runs into the Wi-Fi service's own
    // first boot.
    lab::wait_for_first_boot();
    if(name == "wifi_init") {
        wifi_init(kova_string_get_cstr(args));
    } else if(name == "wifi_deinit") {
        wifi_deinit();
    } else if(name == "wifi_scan") {
        wifi_scan(pipe, kova_string_get_cstr(args));
    } else {
        print_usage();
    }
}
