#include "sim/failure.h"

#include <algorithm>
#include <array>
#include <map>
#include <string>

#include "sim/board.h"
#include "sim/console.h"

namespace sim {
namespace {

using namespace std::string_view_literals;

/// Every name that `fail` takes: the radio driver's and the object store's calls, and the two
/// moments of the radio processor's own that can fail. A name that is missing here is refused, so
/// that a test with a misspelt one cannot pass without having failed anything.
constexpr std::array kFunctions = {
    // The radio driver.
    "rsi_ble_add_attribute"sv,
    "rsi_ble_add_service"sv,
    "rsi_ble_addto_acceptlist"sv,
    "rsi_ble_clear_acceptlist"sv,
    "rsi_ble_disconnect"sv,
    "rsi_ble_end_test_mode"sv,
    "rsi_ble_gatt_write_response"sv,
    "rsi_ble_get_device_state"sv,
    "rsi_ble_get_local_att_value"sv,
    "rsi_ble_get_resolving_list_size"sv,
    "rsi_ble_indicate_value"sv,
    "rsi_ble_ltk_req_reply"sv,
    "rsi_ble_notify"sv,
    "rsi_ble_per_receive"sv,
    "rsi_ble_per_transmit"sv,
    "rsi_ble_request_connection_parameters"sv,
    "rsi_ble_request_data_length"sv,
    "rsi_ble_request_mtu"sv,
    "rsi_ble_request_phy"sv,
    "rsi_ble_resolvlist"sv,
    "rsi_ble_rx_test_mode"sv,
    "rsi_ble_set_addr_resolution_enable"sv,
    "rsi_ble_set_advertise_data"sv,
    "rsi_ble_set_local_att_value"sv,
    "rsi_ble_set_local_att_value_silently"sv,
    "rsi_ble_set_local_irk_value"sv,
    "rsi_ble_set_privacy_mode"sv,
    "rsi_ble_set_random_address_with_value"sv,
    "rsi_ble_set_scan_response_data"sv,
    "rsi_ble_set_wo_resp_notify_buf_info"sv,
    "rsi_ble_smp_pair_response"sv,
    "rsi_ble_start_advertising"sv,
    "rsi_ble_start_advertising_with_values"sv,
    "rsi_ble_stop_advertising"sv,
    "rsi_ble_tx_test_mode"sv,
    "rsi_bt_get_local_device_address"sv,
    "rsi_bt_get_local_name"sv,
    "rsi_bt_get_rssi"sv,
    "rsi_bt_per_stats"sv,
    "rsi_bt_set_local_name"sv,
    "sl_net_deinit"sv,
    "sl_net_down"sv,
    "sl_net_get_profile"sv,
    "sl_net_init"sv,
    "sl_net_set_credential"sv,
    "sl_net_set_profile"sv,
    "sl_net_up"sv,
    "sl_si91x_aes"sv,
    "sl_si91x_calibration_read"sv,
    "sl_si91x_calibration_write"sv,
    "sl_si91x_command_to_read_common_flash"sv,
    "sl_si91x_command_to_write_common_flash"sv,
    "sl_si91x_disable_radio"sv,
    "sl_si91x_dpd_calibration"sv,
    "sl_si91x_ecdsa"sv,
    "sl_si91x_evm_offset"sv,
    "sl_si91x_evm_write"sv,
    "sl_si91x_frequency_offset"sv,
    "sl_si91x_hmac"sv,
    "sl_si91x_set_device_region"sv,
    "sl_si91x_sha"sv,
    "sl_si91x_transmit_test_start"sv,
    "sl_si91x_transmit_test_stop"sv,
    "sl_si91x_trng_entropy"sv,
    "sl_si91x_trng_get_random_num"sv,
    "sl_si91x_trng_program_key"sv,
    "sl_si91x_wrap"sv,
    "sl_wifi_connect"sv,
    "sl_wifi_deinit"sv,
    "sl_wifi_disconnect"sv,
    "sl_wifi_get_firmware_version"sv,
    "sl_wifi_get_mac_address"sv,
    "sl_wifi_get_signal_strength"sv,
    "sl_wifi_get_stored_scan_results"sv,
    "sl_wifi_get_wireless_info"sv,
    "sl_wifi_init"sv,
    "sl_wifi_send_raw_data_frame"sv,
    "sl_wifi_set_advanced_client_configuration"sv,
    "sl_wifi_set_antenna"sv,
    "sl_wifi_set_callback"sv,
    "sl_wifi_start_scan"sv,
    "sl_wifi_start_statistic_report"sv,
    "sl_wifi_stop_statistic_report"sv,
    // The object store.
    "nvm3_deleteObject"sv,
    "nvm3_eraseAll"sv,
    "nvm3_getObjectInfo"sv,
    "nvm3_incrementCounter"sv,
    "nvm3_initDefault"sv,
    "nvm3_readCounter"sv,
    "nvm3_readData"sv,
    "nvm3_readPartialData"sv,
    "nvm3_writeCounter"sv,
    "nvm3_writeData"sv,
    // The radio processor: the end of a scan, and a report of a receiver test.
    "rx_report"sv,
    "scan_end"sv,
};

bool can_fail(std::string_view function) {
    return std::ranges::find(kFunctions, function) != kFunctions.end();
}

struct Failure {
    uint32_t status;
    int64_t times;
    int64_t spared; ///< The calls that succeed before the first that fails.
};

std::map<std::string, Failure, std::less<>> failures;

Reply fail(Arguments& arguments) {
    const std::optional function = arguments.word();
    const std::optional status = arguments.number(INT32_MIN, UINT32_MAX);
    const std::optional times = arguments.done() ? 1 : arguments.number(0, UINT32_MAX);
    const std::optional spared = arguments.done() ? 0 : arguments.number(0, UINT32_MAX);
    if(!function || !status || !times || !spared || !arguments.done()) return Reply::usage();
    if(!can_fail(*function)) return Reply::error("no such function");
    failures[std::string(*function)] = {static_cast<uint32_t>(*status), *times, *spared};
    return Reply::ok();
}

const Command kFail("fail FUNCTION STATUS [TIMES [AFTER]]", fail);

} // namespace

std::optional<uint32_t> take_failure(std::string_view function) {
    // A call that is missing from the list could never be told to fail.
    if(!can_fail(function)) board::fail("fail does not know the function " + std::string(function));
    const auto found = failures.find(function);
    if(found == failures.end() || found->second.times == 0) return std::nullopt;
    if(found->second.spared > 0) {
        --found->second.spared;
        return std::nullopt;
    }
    --found->second.times;
    return found->second.status;
}

} // namespace sim
