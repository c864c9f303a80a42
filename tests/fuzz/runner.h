/// Brings the device to a target's start, and runs an input from there.
#pragma once

#include <filesystem>

#include "tests/fuzz/target.h"

namespace fuzz {

/// `stage` is the folder that stage.py has filled.
void prepare(const Target::Description& target, const std::filesystem::path& stage);

/// Plays the stage's recording on, up to a later mark.
void play_until(std::string_view mark);

/// Runs one input and the target's check. A finding ends the process. The caller sees to it that
/// the next input finds the memory as `prepare` left it.
void perform(std::string_view script);

/// Call this between inputs. A state file that is open lives in memory, but one that an input is
/// the first to open must not show what an earlier input wrote.
void restore_state_folder();

} // namespace fuzz
