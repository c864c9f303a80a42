/*
 * Keeps the rate names in one table, and offers it in two lengths: whole, or without the aliases
 * at its end.
 */
#include "applications/system/radio_lab/wifi_lab.h"

namespace lab {
namespace {

constexpr Option kRates[] = {
    {"1", 0},          {"2", 2},         {"5.5", 4},         {"11", 6},
    {"6", kRate6Mbps}, {"9", 143},       {"12", 138},        {"18", 142},
    {"24", 137},       {"36", 141},      {"48", 136},        {"54", 140},
    {"MCS0", 256},     {"MCS1", 257},    {"MCS2", 258},      {"MCS3", 259},
    {"MCS4", 260},     {"MCS5", 261},    {"MCS6", 262},      {"MCS7", 263},
    {"MCS7_SG", 775},  {"802.11b_1", 0}, {"802.11b_5.5", 4}, {"802.11g", kRate6Mbps},
    {"802.11n", 256},
};
// Must match the number of aliases, which stay last: 25 entries less 4 end the shorter list at
// `MCS7_SG`.
constexpr size_t kAliasCount = 4;

} // namespace

constinit const std::span<const Option> calib_rate_options{kRates, std::size(kRates) - kAliasCount};
constinit const std::span<const Option> wifi_rf_test_rate_options{kRates};

} // namespace lab
