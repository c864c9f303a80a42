#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace sim {

/// The status that the `fail` command has ordered for this call of `function`, if any. Each answer
/// uses up one of the ordered times. `function` must be one of the names that `fail` takes.
std::optional<uint32_t> take_failure(std::string_view function);

} // namespace sim
