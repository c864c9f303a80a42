#pragma once

#include <cstdint>

namespace chip {

// The edition of Matter that the node speaks, as it tells its peers.
inline constexpr uint32_t kSpecificationVersion = 0x0104'0100;
inline constexpr uint16_t kDataModelRevision = 18;
inline constexpr uint8_t kInteractionModelRevision = 12;
inline constexpr uint16_t kMaxPathsPerInvoke = 1;

} // namespace chip
