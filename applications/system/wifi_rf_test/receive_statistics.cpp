#include "applications/system/wifi_rf_test/receive_statistics.h"

#include <algorithm>

void ReceiveStatistics::add(const sl_wifi_async_stats_response_t& report, KovaString* text) {
    if(stats_count != 0) {
        kova_string_cat_printf(text, "WIFI STATS Recieved packet# %lu\r\n", stats_count);
        kova_string_cat_printf(text,
                               "Rx Stats\r\ncrc_fail_cnt: %d\r\ncrc_pass_cnt: %d\r\nrssi: -%d",
                               report.crc_fail, report.crc_pass, report.cal_rssi);
        count(report);
    }
    ++stats_count;
    if(complete()) summarise(text);
}

void ReceiveStatistics::count(const sl_wifi_async_stats_response_t& report) {
    const int packets = report.crc_pass + report.crc_fail;
    if(packets == 0) return;

    ++reports_with_packets;
    pass_avg += 100.0 * report.crc_pass / packets;
    fail_avg += 100.0 * report.crc_fail / packets;
    total_crc_pass += report.crc_pass;
    total_crc_fail += report.crc_fail;
}

void ReceiveStatistics::summarise(KovaString* text) const {
    const uint32_t divisor = std::max<uint32_t>(reports_with_packets, 1);
    kova_string_cat_printf(text,
                           "\r\nCRC Average pass%% = %.6f,         CRC Average fail%% = %.6f\r\n",
                           pass_avg / divisor, fail_avg / divisor);
    kova_string_cat_printf(text, "Total : total_crc_pass %lu, total_crc_fail %lu", total_crc_pass,
                           total_crc_fail);
}
