/*
 * Passes laboratory requests on to the simulated Wi-Fi test mode and calibration. Null requests
 * and unsuitable interfaces are refused at once; nearly all the rest runs inside radio::command,
 * which gives the status to return. To store a pre-distortion, start and stop a transmission, call
 * sl_si91x_dpd_calibration, then sl_si91x_calibration_write with kSlCalibrationFlagDpd.
 */
#include "platform/radio/sl_si91x_rf_test.h"

#include "platform/radio/driver_i.h"
#include "sim/radio/calibration.h"
#include "sim/radio/wifi_test.h"

namespace calibration = sim::radio::calibration;
namespace wifi_test = sim::radio::wifi_test;

// Nothing here converts one struct into the other, so a field added to just one of them has to
// stop the build.
static_assert(sizeof(sl_wifi_async_stats_response_t) == sizeof(wifi_test::Report));
// The flags of a write are passed on untranslated, so both sides must use the same bit.
static_assert(kSlCalibrationFlagDpd == calibration::kPredistortionFlag);

sl_status_t sl_si91x_transmit_test_start(const sl_si91x_request_tx_test_info_t* request) {
    // A request with `enable` at 0 does not stop a transmission but is refused; stopping is left
    // to sl_si91x_transmit_test_stop.
    if(!request || !request->enable) return kSlStatusInvalidParameter;
    return radio::command(__func__, [&] {
        return wifi_test::transmit({.channel = request->channel,
                                    .power = request->power,
                                    .rate = request->rate,
                                    .length = request->length,
                                    .mode = request->mode});
    });
}

sl_status_t sl_si91x_transmit_test_stop() {
    return radio::command(__func__, [] { return wifi_test::stop_transmitting(); });
}

sl_status_t sl_wifi_set_antenna(sl_wifi_interface_t interface, SlWifiAntenna antenna) {
    if(!radio::is_station(interface)) return kSlStatusInvalidParameter;
    if(antenna != kSlWifiAntennaInternal) return kSlStatusNotSupported;
    // With one antenna on offer there is nothing to switch, so being admitted is all that is left
    // to do.
    return radio::admit(__func__);
}

sl_status_t sl_wifi_start_statistic_report(sl_wifi_interface_t interface, SlWifiChannel channel) {
    if(!radio::is_station(interface) || channel.bandwidth != 0) return kSlStatusInvalidParameter;
    return radio::command(__func__, [&] {
        const sl_status_t status = wifi_test::receive(channel.channel);
        // Success turns into kSlStatusInProgress, so a caller that takes everything but
        // kSlStatusOk for a failure would misread it.
        return status == kSlStatusOk ? kSlStatusInProgress : status;
    });
}

sl_status_t sl_wifi_stop_statistic_report(sl_wifi_interface_t interface) {
    if(!radio::is_station(interface)) return kSlStatusInvalidParameter;
    return radio::command(__func__, [] { return wifi_test::stop_receiving(); });
}

sl_status_t sl_si91x_calibration_write(const sl_si91x_calibration_write_t* request) {
    if(!request) return kSlStatusInvalidParameter;
    return radio::command(__func__, [&] {
        return calibration::write(
            request->target, request->flags,
            {request->gain_offset, request->xo_ctune, request->gain_offset_ch14});
    });
}

sl_status_t sl_si91x_calibration_read(const sl_si91x_calibration_read_t* request,
                                      sl_si91x_calibration_read_t* values) {
    if(!request || !values) return kSlStatusInvalidParameter;
    return radio::command(__func__, [&] {
        calibration::Values stored;
        const sl_status_t status = calibration::read(request->target, stored);
        // On failure `values` is left untouched. On success its target is copied from the request,
        // as the stored values carry none.
        if(status != kSlStatusOk) return status;
        *values = {request->target, stored.gains, stored.crystal, stored.gain_channel_14};
        return kSlStatusOk;
    });
}

sl_status_t sl_si91x_frequency_offset(const sl_si91x_freq_offset_t* request) {
    if(!request) return kSlStatusInvalidParameter;
    return radio::command(
        __func__, [&] { return calibration::correct_frequency(request->frequency_offset_khz); });
}

sl_status_t sl_si91x_evm_offset(const sl_si91x_evm_offset_t* request) {
    if(!request) return kSlStatusInvalidParameter;
    // The index goes first here, although the struct holds the offset first.
    return radio::command(
        __func__, [&] { return calibration::correct_evm(request->index, request->offset); });
}

sl_status_t sl_si91x_evm_write(const sl_si91x_evm_write_t* request) {
    if(!request) return kSlStatusInvalidParameter;
    return radio::command(__func__, [&] {
        // The five offsets are matched by position, so a changed order would give them to the
        // wrong rates.
        return calibration::write_evm(
            request->target, request->flags,
            {request->offset_11b, request->offset_slow_rates, request->offset_fast_rates,
             request->offset_mcs0, request->offset_mcs7});
    });
}

sl_status_t sl_si91x_dpd_calibration(const sl_si91x_get_dpd_calib_data_t* request) {
    if(!request) return kSlStatusInvalidParameter;
    return radio::command(__func__,
                          [&] { return calibration::measure_predistortion(request->power_index); });
}
