/// The form of every input: a text with one step to a line.
///
/// A step is a verb of its target, and bytes. These are written as hexadecimal digits, as "text",
/// or as $name for one of the stage's values. A # starts a comment.
#pragma once

#include <filesystem>
#include <set>
#include <string>

#include "tests/fuzz/bytes.h"

namespace fuzz {

struct Step {
    std::string verb;
    Bytes bytes;
};

/// The file, or the files in the folder, in the order of their names.
std::set<std::filesystem::path> files_at(const std::filesystem::path& path);

std::string read_file(const std::filesystem::path& path);

/// The lines that hold a step.
std::vector<std::string> lines_of(std::string_view script);

/// What the part of a line after its verb stands for.
Bytes bytes_of(std::string_view spelling);

Step parse(std::string_view line);
std::string format(const Step& step);

/// Makes $name stand for these bytes.
void define(std::string name, Bytes bytes);
const Bytes& value(std::string_view name);

} // namespace fuzz
