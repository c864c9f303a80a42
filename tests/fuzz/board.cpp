#include "tests/fuzz/board.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "sim/clock.h"
#include "sim/console.h"
#include "sim/linux/start.h"

/// The firmware's `main`, as platform/libc/linux/bindings.h renames it.
int firmware_main();

namespace fuzz {
namespace {

constexpr std::array<uint8_t, 2> kLeaders = {0x55, 0xAA};
constexpr auto kQuietAfterHandshake = 110ms;
constexpr auto kPatience = 200s;
constexpr size_t kLogShown = 4000;

std::vector<std::string_view> allowed_stops;
bool stopped = false;
std::string log;
Bytes partial_frame;
uint8_t last_leader = 0;
std::array<Bytes, IntercomChannelIdMax> channels;
std::vector<Bytes> air;

void take_frame() {
    IntercomFrame frame;
    std::memcpy(&frame, partial_frame.data(), sizeof(frame));
    partial_frame.clear();
    if(!intercom_frame_is_valid(&frame) || frame.channel_id >= IntercomChannelIdMax) {
        report_finding("the device sent a bad frame");
    }
    Bytes& data = channels[frame.channel_id];
    data.insert(data.end(), frame.data, frame.data + frame.data_size);
}

void on_link(View bytes) {
    while(!bytes.empty()) {
        if(partial_frame.empty() && contains(kLeaders, bytes.first(1))) {
            last_leader = take(bytes);
            continue;
        }
        const View piece = at_most(bytes, sizeof(IntercomFrame) - partial_frame.size());
        partial_frame.insert(partial_frame.end(), piece.begin(), piece.end());
        bytes = bytes.subspan(piece.size());
        if(partial_frame.size() == sizeof(IntercomFrame)) take_frame();
    }
}

void on_halt() {
    const size_t report = log.rfind("[CRASH]");
    stopped = std::ranges::any_of(allowed_stops, [=](std::string_view stop) {
        return log.find(stop, report) != std::string::npos;
    });
    if(!stopped) report_finding("the device halted");
}

void on_event(std::string_view event) {
    sim::Arguments arguments(event);
    const std::optional name = arguments.word();
    if(name == "halt") on_halt();

    const Bytes bytes = arguments.hex().value_or(Bytes());
    if(name == "link") on_link(bytes);
    if(name == "log") log.append(bytes.begin(), bytes.end());
    if(name == "air") air.push_back(bytes);
}

} // namespace

void power_on(const std::string& state_folder, std::vector<std::string_view> stops) {
    allowed_stops = std::move(stops);
    sim::board::power_on(state_folder.c_str(), [] { firmware_main(); });
    sim::set_event_sink(on_event);
}

bool has_stopped() {
    return stopped;
}

void report_finding(std::string_view what) {
    std::cerr << log.substr(log.size() - std::min(log.size(), kLogShown)) << "\nFinding: " << what
              << std::endl;
    std::abort();
}

std::string command(std::string_view line, View bytes) {
    return sim::execute(std::string(line) + " " + sim::to_hex(bytes));
}

void run(std::chrono::milliseconds duration) {
    sim::execute("run " + sim::to_decimal(duration.count()));
}

bool run_until(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    for(auto waited = 0ms; !condition();) {
        if(stopped || waited >= limit) return false;
        const auto step = 2ms + waited / 2;
        run(step);
        waited += step;
    }
    return true;
}

void expect_answer(std::string_view from, const std::function<bool()>& ask) {
    const sim::Duration deadline = sim::now() + kPatience;
    while(!stopped && !ask()) {
        if(sim::now() > deadline) report_finding("no answer from " + std::string(from));
    }
}

void send_frame(IntercomChannelId channel, View data) {
    data = at_most(data, kIntercomFrameDataSize);
    IntercomFrame frame{.channel_id = channel, .data_size = static_cast<uint16_t>(data.size())};
    std::ranges::copy(data, frame.data);
    frame.check = intercom_frame_get_checksum(&frame);
    command("link", {reinterpret_cast<const uint8_t*>(&frame), sizeof(frame)});
    run(1ms);
}

Bytes& received(IntercomChannelId channel) {
    return channels.at(channel);
}

bool is_answered(IntercomChannelId channel, View data) {
    received(channel).clear();
    send_frame(channel, data);
    return run_until([=] { return !received(channel).empty(); }, kPatience / 4);
}

void resynchronise() {
    last_leader = 0;
    command("pulse");
    for(const uint8_t leader : kLeaders) {
        expect_answer("the link",
                      [=] { return run_until([=] { return last_leader == leader; }, 2s); });
        command("link", Bytes{leader});
    }
    run(kQuietAfterHandshake);
}

std::vector<Bytes>& sent_to_air() {
    return air;
}

} // namespace fuzz
