/// The guards of the sub-commands that change a setting. Each prints its complaint in red.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "lib/kova/core/string.h"

namespace lab {

/// Settings change only between tests, and in every command that state has the number 0.
bool check_idle(uint8_t state);

/// Takes a decimal number within inclusive bounds.
std::optional<int32_t> read_number(KovaString* args, int32_t min, int32_t max);

/// Both of the above.
std::optional<int32_t> read_setting(uint8_t state, KovaString* args, int32_t min, int32_t max);

struct Option {
    const char* str_val;
    uint16_t int_val;
};

/// Takes the name of an option and returns its value. A complaint lists the names.
std::optional<uint16_t> read_option(KovaString* args, std::span<const Option> options);

} // namespace lab
