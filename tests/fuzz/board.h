/// The board in this process, as the host and the air meet it.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "applications/services/intercom/intercom_frame.h"
#include "tests/fuzz/bytes.h"

namespace fuzz {

using namespace std::chrono_literals;

/// Holds the firmware in reset. From then on a halt is a finding, unless its message is one of
/// `stops`; then nothing more is expected of the device.
void power_on(const std::string& state_folder, std::vector<std::string_view> stops);

bool has_stopped();

/// Shows the end of the device's log and `what`, and aborts.
[[noreturn]] void report_finding(std::string_view what);

/// Carries out a command of the line protocol, with `bytes` as its last argument, and returns the
/// reply.
std::string command(std::string_view line, View bytes = {});

void run(std::chrono::milliseconds duration);

/// Lets time pass until `condition` holds or `limit` is over, and says which.
bool run_until(const std::function<bool()>& condition, std::chrono::milliseconds limit);

/// Calls `ask` again and again until it succeeds. It is a finding if that takes minutes.
void expect_answer(std::string_view from, const std::function<bool()>& ask);

/// Sends one sound frame, with as much of `data` as fits, and lets it cross the link.
void send_frame(IntercomChannelId channel, View data);

/// The data of all the frames that came on a channel. Clear it at will.
Bytes& received(IntercomChannelId channel);

/// Sends a frame, and says whether anything comes back on its channel.
bool is_answered(IntercomChannelId channel, View data);

/// The host's part in a handshake that it asks for.
void resynchronise();

/// The frames that left the radio. Clear it at will.
std::vector<Bytes>& sent_to_air();

} // namespace fuzz
