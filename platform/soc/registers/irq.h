/// The numbers of the chip's interrupts that have a handler.
#pragma once

#include <cstdint>

namespace soc::irq {

inline constexpr uint8_t kTimer0 = 2;
inline constexpr uint8_t kTimer1 = 3;
inline constexpr uint8_t kTimer2 = 4;
inline constexpr uint8_t kTimer3 = 5;
inline constexpr uint8_t kDma1 = 10;
inline constexpr uint8_t kUlpUart = 12;
inline constexpr uint8_t kUlpPins = 18;
inline constexpr uint8_t kUlpPinGroup = 19;
inline constexpr uint8_t kUulpPins = 21;
inline constexpr uint8_t kGeneralDma = 31;
inline constexpr uint8_t kDma0 = 33;
inline constexpr uint8_t kUsart0 = 38;
inline constexpr uint8_t kUart1 = 39;
inline constexpr uint8_t kQei = 49;
inline constexpr uint8_t kHpPinGroup0 = 50;
inline constexpr uint8_t kHpPinGroup1 = 51;
/// The first of eight, one for each slot of the HP pin controller.
inline constexpr uint8_t kHpPinSlot0 = 52;

} // namespace soc::irq
