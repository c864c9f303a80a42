#include "tests/fuzz/runner.h"

#include <unistd.h>

#include "sim/board.h"
#include "sim/clock.h"
#include "tests/fuzz/board.h"
#include "tests/fuzz/script.h"

namespace fuzz {
namespace {

namespace fs = std::filesystem;

constexpr auto kLongestInput = 100s;

constinit std::vector<Target::Description> targets;
const Target::Description* current = nullptr;
fs::path stage_flash;
fs::path state_folder;
std::vector<std::string> recording;
size_t played = 0;

void wait_hundredths(View bytes) {
    run(take(bytes) * 10ms);
}

void sleep_seconds(View bytes) {
    run(take(bytes) % 64 * 1s);
}

/// A service may refuse to start on damaged flash, and then a sound host leaves its channel alone.
bool is_for_closed_channel(std::string_view line) {
    if(!line.starts_with("link ") || line.size() < 2 * sizeof(IntercomFrame)) return false;
    const uint8_t channel = parse(line).bytes.front();
    if(channel == IntercomChannelIdMeta) return false;
    for(View announcements = received(IntercomChannelIdMeta); !announcements.empty();) {
        if(take(announcements, sizeof(IntercomMetaFrame)).back() == channel) return false;
    }
    return true;
}

} // namespace

Target::Target(Description description) {
    if(description.start != kBeforeBoot) {
        description.verbs.push_back({"wait", wait_hundredths});
        description.verbs.push_back({"sleep", sleep_seconds});
    }
    targets.push_back(std::move(description));
}

const Target::Description& Target::named(std::string_view name) {
    const auto found = std::ranges::find(targets, name, &Description::name);
    if(found == targets.end()) sim::board::fail("no such target: " + std::string(name));
    return *found;
}

void prepare(const Target::Description& target, const fs::path& stage) {
    current = &target;
    for(const std::string& line : lines_of(read_file(stage / "values"))) {
        Step step = parse(line);
        define(std::move(step.verb), std::move(step.bytes));
    }
    recording = lines_of(read_file(stage / "commands"));

    state_folder = stage / ("state-" + std::to_string(getpid()));
    stage_flash = stage / "flash";
    restore_state_folder();
    power_on(state_folder, target.stops);
    play_until(target.start);
    if(target.set_up) target.set_up();
}

void play_until(std::string_view mark) {
    const std::string end = "mark " + std::string(mark);
    for(; recording.at(played) != end; ++played) {
        if(!is_for_closed_channel(recording[played])) command(recording[played]);
    }
}

void perform(std::string_view script) {
    const sim::Duration end = sim::now() + kLongestInput;
    for(const std::string& line : lines_of(script)) {
        if(has_stopped() || sim::now() > end) break;
        const Step step = parse(line);
        const auto verb = std::ranges::find(current->verbs, step.verb, &Verb::name);
        if(verb == current->verbs.end()) sim::board::fail("no such verb: " + step.verb);
        verb->perform(step.bytes);
    }
    current->check();
}

void restore_state_folder() {
    fs::create_directories(state_folder);
    for(const fs::path& file : files_at(state_folder)) {
        fs::remove(file);
    }
    fs::copy(stage_flash, state_folder);
}

} // namespace fuzz
