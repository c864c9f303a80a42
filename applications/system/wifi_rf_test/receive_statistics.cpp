#include "applications/system/wifi_rf_test/receive_statistics.h"

#include <algorithm>

void ReceiveStatistics::add(const sl_wifi_async_stats_response_t& report, KovaString* text) {
    if(stats_count_ != 0) {
        kova_string_cat_printf(text, "WIFI STATS Recieved packet# %lu\r\n", stats_count_);
        kova_string_cat_printf(text,
                               "Rx Stats\r\ncrc_fail_cnt: %d\r\ncrc_pass_cnt: %d\r\nrssi: -%d",
                               report.crc_fail, report.crc_pass, report.cal_rssi);
        count(report);
    }
    ++stats_count_;
    if(complete()) summarise(text);
}

void ReceiveStatistics::count(const sl_wifi_async_stats_response_t& report) {
    const int packets = report.crc_pass + report.crc_fail;
    if(packets == 0) return;

    ++reports_with_packets_;
    pass_percent_sum_ += 100.0 * report.crc_pass / packets;
    fail_percent_sum_ += 100.0 * report.crc_fail / packets;
    total_crc_pass_ += report.crc_pass;
    total_crc_fail_ += report.crc_fail;
}

void ReceiveStatistics::summarise(KovaString* text) const {
    const uint32_t divisor = std::max<uint32_t>(reports_with_packets_, 1);
    kova_string_cat_printf(text,
                           "\r\nCRC Average pass%% = %.6f,         CRC Average fail%% = %.6f\r\n",
                           pass_percent_sum_ / divisor, fail_percent_sum_ / divisor);
    kova_string_cat_printf(text, "Total : total_crc_pass %lu, total_crc_fail %lu", total_crc_pass_,
                           total_crc_fail_);
}
