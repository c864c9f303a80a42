/*
 * Simulates a scan as one timer whose length depends on the number of channels. The access points
 * are looked up when it fires, not when the scan starts, and the event follows once they are
 * recorded. Results add up over several scans until they are forgotten or the processor shuts
 * down.
 */
#include "sim/radio/scanner.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "sim/clock.h"
#include "sim/failure.h"

namespace sim::radio::scanner {
namespace {

constexpr uint16_t kLegalChannels = (1 << 13) - 1;
constexpr std::chrono::milliseconds kTimePerChannel{60};

constexpr uint32_t kScanEndEvent = 0;

uint16_t scanned_channels = 0;
std::vector<AccessPoint> heard;

/// Keeps the strongest first, and of equals the one heard first.
void record(const AccessPoint& point) {
    // An access point heard again is replaced, so its new signal strength decides its place.
    std::erase_if(heard, [&](const AccessPoint& known) { return known.bssid == point.bssid; });
    const auto weaker = std::ranges::find_if(
        heard, [&](const AccessPoint& known) { return known.rssi_dbm < point.rssi_dbm; });
    heard.insert(weaker, point);
}

void finish() {
    // A failure takes the place of the whole result: nothing is recorded, and earlier finds stay.
    if(const std::optional status = take_failure("scan_end")) {
        post_record(Source::Wifi, kScanEndEvent | kFailureMark, *status);
        return;
    }
    for(const AccessPoint& point : access_points()) {
        if(scanned_channels >> (point.channel - 1) & 1) record(point);
    }
    post_event(Source::Wifi, kScanEndEvent);
}

Timer timer{finish};

const PowerHook kPowerHook{nullptr, [] {
                               timer.stop();
                               forget();
                           }};

} // namespace

Status start(uint16_t channels) {
    if(!mode().station) return kWrongState;
    if(timer.running()) return kBusy;

    scanned_channels = channels & kLegalChannels;
    // Channels 1, 6 and 11, a mask of 0x0421, take 3 * 60 = 180 ms.
    timer.start(kTimePerChannel * std::popcount(scanned_channels));
    return kOk;
}

std::span<const AccessPoint> found() {
    return heard;
}

void forget() {
    heard.clear();
}

} // namespace sim::radio::scanner
