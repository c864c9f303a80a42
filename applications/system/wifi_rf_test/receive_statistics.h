/// One run of the receiver test: it numbers the radio's reports and sums them up.
#pragma once

#include "lib/kova/core/string.h"
#include "platform/radio/sl_si91x_rf_test.h"

class ReceiveStatistics {
public:
    explicit ReceiveStatistics(uint16_t report_count = 0)
        : max_receive_stats_count_(report_count) {}

    /// Appends the report to `text`, and after the last one the summary. The first report of a run
    /// finds the receiver still settling, and is neither counted nor shown.
    void add(const sl_wifi_async_stats_response_t& report, KovaString* text);

    bool complete() const { return stats_count_ > max_receive_stats_count_; }

private:
    void count(const sl_wifi_async_stats_response_t& report);
    void summarise(KovaString* text) const;

    uint16_t max_receive_stats_count_;
    /// The number of the next report.
    uint32_t stats_count_ = 0;
    /// A report without packets has no percentages, and is left out of the averages.
    uint32_t reports_with_packets_ = 0;
    double pass_percent_sum_ = 0;
    double fail_percent_sum_ = 0;
    uint32_t total_crc_pass_ = 0;
    uint32_t total_crc_fail_ = 0;
};
