#pragma once

#include <string_view>
#include <vector>

#include "tests/fuzz/bytes.h"

namespace fuzz {

/// The first mark of the recording.
inline constexpr std::string_view kBeforeBoot = "powered";

/// One kind of step. It makes something of any bytes at all.
struct Verb {
    std::string_view name;
    void (*perform)(View bytes);
};

/// One way into the device. A static object of this class adds it.
class Target {
public:
    struct Description {
        /// Also the name of its folder in the corpus.
        std::string_view name;
        /// The mark in the stage's recording from which each input starts.
        std::string_view start;
        /// Runs once, when the device has got there.
        void (*set_up)() = nullptr;
        /// Besides `wait` and `sleep`, which a target has if it starts on a running device.
        std::vector<Verb> verbs;
        /// Runs after each input, and reports a finding if the device no longer answers.
        void (*check)();
        /// The crash messages that are the right answer to some input.
        std::vector<std::string_view> stops = {};
    };

    explicit Target(Description description);

    static const Description& named(std::string_view name);
};

} // namespace fuzz
