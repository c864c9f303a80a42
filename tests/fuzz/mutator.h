#pragma once

#include <random>

#include "tests/fuzz/script.h"
#include "tests/fuzz/target.h"

namespace fuzz {

/// Makes new scripts from old ones. A run costs as much as several steps, so each new script
/// differs in several. Lines that it leaves alone keep their spelling.
class Mutator {
public:
    /// The steps of the scripts in `seeds` are its stock of well-formed messages.
    Mutator(std::span<const Verb> verbs, const std::filesystem::path& seeds);

    std::string mutate(std::string_view script, unsigned seed);

    /// The start of one script, and the end of another.
    std::string cross(std::string_view first, std::string_view second, unsigned seed);

private:
    using Lines = std::vector<std::string>;

    size_t below(size_t limit) { return random_() % limit; }

    void change(Lines& lines);
    std::string mutated(const std::string& line);
    void splice(Bytes& bytes);
    void resize_counted_field(Bytes& bytes);

    std::span<const Verb> verbs_;
    Lines stock_;
    std::mt19937 random_;
};

} // namespace fuzz
