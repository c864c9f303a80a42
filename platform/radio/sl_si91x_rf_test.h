/// The Wi-Fi radio in the laboratory: test transmissions, receive statistics and calibration. The
/// radio processor refuses these unless it has been booted in the transmit-test mode.
#pragma once

#include <array>
#include <cstdint>

#include "platform/radio/sl_wifi_device.h"

enum SlWifiTransmitMode : uint16_t {
    kSlWifiTransmitBurst = 0,
    kSlWifiTransmitContinuous = 1,
    /// A bare carrier: at the channel's centre, 2.5 MHz below it, or 5 MHz above it.
    kSlWifiTransmitCarrier = 2,
    kSlWifiTransmitCarrierLow = 3,
    kSlWifiTransmitCarrierHigh = 4,
};

/// The highest power that the region allows.
inline constexpr uint16_t kSlWifiMaxPower = 127;

struct sl_si91x_request_tx_test_info_t {
    uint16_t enable;
    /// From 2 to 18 dBm, or kSlWifiMaxPower.
    uint16_t power;
    uint16_t rate;
    uint16_t length;
    /// A SlWifiTransmitMode.
    uint16_t mode;
    uint16_t channel;
    std::array<uint16_t, 20> reserved;
};
static_assert(sizeof(sl_si91x_request_tx_test_info_t) == 52);

/// Starts a transmission, in place of any that runs.
sl_status_t sl_si91x_transmit_test_start(const sl_si91x_request_tx_test_info_t* request);

/// Succeeds also when none runs.
sl_status_t sl_si91x_transmit_test_stop();

enum SlWifiAntenna : uint8_t {
    kSlWifiAntennaInternal = 4,
};

sl_status_t sl_wifi_set_antenna(sl_wifi_interface_t interface, SlWifiAntenna antenna);

struct SlWifiChannel {
    uint16_t channel;
    SlWifiBand band = SL_WIFI_BAND_MODE_2_4GHZ;
    /// Only 0, for 20 MHz, is on offer.
    uint8_t bandwidth = 0;
};

/// The data of SL_WIFI_STATS_ASYNC_EVENT: what has been received since the previous one.
struct sl_wifi_async_stats_response_t {
    uint16_t crc_pass;
    uint16_t crc_fail;
    /// The level in dBm, negated.
    uint16_t cal_rssi;
};

/// Returns kSlStatusInProgress, and from then on raises SL_WIFI_STATS_ASYNC_EVENT every second.
sl_status_t sl_wifi_start_statistic_report(sl_wifi_interface_t interface, SlWifiChannel channel);
sl_status_t sl_wifi_stop_statistic_report(sl_wifi_interface_t interface);

/// Where calibration values are kept. The other target, 0, is the e-fuses.
inline constexpr uint8_t kSlCalibrationTargetFlash = 1;

/// Has a write store the pre-distortion that has been measured, and none of its own values.
inline constexpr uint32_t kSlCalibrationFlagDpd = 0x100;

struct sl_si91x_calibration_write_t {
    uint8_t target;
    uint32_t flags;
    /// For the low, middle and high channels.
    std::array<int8_t, 3> gain_offset;
    int8_t xo_ctune;
    int8_t gain_offset_ch14;
};

struct sl_si91x_calibration_read_t {
    uint8_t target;
    std::array<int8_t, 3> gain_offset;
    int8_t xo_ctune;
    int8_t gain_offset_ch14;
};

struct sl_si91x_freq_offset_t {
    int32_t frequency_offset_khz;
};

struct sl_si91x_evm_offset_t {
    int8_t offset;
    /// Picks one of the five offsets of sl_si91x_evm_write_t.
    uint8_t index;
};

struct sl_si91x_evm_write_t {
    uint8_t target;
    uint32_t flags;
    uint8_t offset_11b;
    /// 802.11g from 6 to 24 Mbit/s, and 802.11n from MCS0 to MCS2.
    uint8_t offset_slow_rates;
    /// 802.11g from 36 to 54 Mbit/s, and 802.11n from MCS3 to MCS7.
    uint8_t offset_fast_rates;
    uint8_t offset_mcs0;
    uint8_t offset_mcs7;
};

struct sl_si91x_get_dpd_calib_data_t {
    int8_t power_index;
};

sl_status_t sl_si91x_calibration_write(const sl_si91x_calibration_write_t* request);

/// Of `request` only the target counts.
sl_status_t sl_si91x_calibration_read(const sl_si91x_calibration_read_t* request,
                                      sl_si91x_calibration_read_t* values);

/// These two correct the running radio, and store nothing.
sl_status_t sl_si91x_frequency_offset(const sl_si91x_freq_offset_t* request);
sl_status_t sl_si91x_evm_offset(const sl_si91x_evm_offset_t* request);

sl_status_t sl_si91x_evm_write(const sl_si91x_evm_write_t* request);

/// Measures the pre-distortion from the last transmission, which must have been stopped.
sl_status_t sl_si91x_dpd_calibration(const sl_si91x_get_dpd_calib_data_t* request);
