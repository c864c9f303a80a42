#pragma once

#include <cstdint>

namespace cpu {

/// The faults that escalate to HardFault until they are enabled.
enum class Fault : uint8_t {
    MemManage,
    Bus,
    Usage,
};

void enable_fault(Fault fault);

/// The configurable fault status register; its bits follow.
uint32_t fault_status();

namespace cfsr {
inline constexpr uint32_t MSTKERR = 1U << 4;
inline constexpr uint32_t MMARVALID = 1U << 7;
inline constexpr uint32_t IBUSERR = 1U << 8;
inline constexpr uint32_t PRECISERR = 1U << 9;
inline constexpr uint32_t IMPRECISERR = 1U << 10;
inline constexpr uint32_t UNSTKERR = 1U << 11;
inline constexpr uint32_t STKERR = 1U << 12;
inline constexpr uint32_t LSPERR = 1U << 13;
inline constexpr uint32_t BFARVALID = 1U << 15;
inline constexpr uint32_t UNDEFINSTR = 1U << 16;
inline constexpr uint32_t INVSTATE = 1U << 17;
inline constexpr uint32_t INVPC = 1U << 18;
inline constexpr uint32_t NOCP = 1U << 19;
inline constexpr uint32_t UNALIGNED = 1U << 24;
inline constexpr uint32_t DIVBYZERO = 1U << 25;
} // namespace cfsr

/// Valid with MMARVALID and with BFARVALID.
uint32_t memory_fault_address();
uint32_t bus_fault_address();

} // namespace cpu
