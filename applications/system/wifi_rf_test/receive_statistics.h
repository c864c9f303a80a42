/// One run of the receiver test: it numbers the radio's reports and sums them up.
#pragma once

#include "lib/kova/core/string.h"
#include "platform/radio/sl_si91x_rf_test.h"

struct ReceiveStatistics {
    uint16_t max_receive_stats_count = 0;
    /// The number of the next report.
    uint32_t stats_count = 0;
    /// A report without packets has no percentages, and is left out of the averages.
    uint32_t reports_with_packets = 0;
    /// Sums of percentages, which the summary divides.
    double pass_avg = 0;
    double fail_avg = 0;
    uint32_t total_crc_pass = 0;
    uint32_t total_crc_fail = 0;

    /// Appends the report to `text`, and after the last one the summary. The first report of a run
    /// finds the receiver still settling, and is neither counted nor shown.
    void add(const sl_wifi_async_stats_response_t& report, KovaString* text);

    bool complete() const { return stats_count > max_receive_stats_count; }

private:
    void count(const sl_wifi_async_stats_response_t& report);
    void summarise(KovaString* text) const;
};
