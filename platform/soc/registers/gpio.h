/// The pin controllers. The HP and the ULP one are alike but for their pads; the UULP one has the
/// same pin registers and simpler interrupts.
#pragma once

#include <cstdint>

#include "platform/soc/registers/register.h"

namespace soc::gpio {

inline constexpr unsigned kPinsPerPort = 16;
inline constexpr unsigned kMaxPins = 5 * kPinsPerPort;

/// One for each pin.
inline constexpr Register kPinConfig{Block::HpGpio, 0};
inline constexpr uint32_t kOutput = bit(0);
inline constexpr uint32_t kDriveHigh = bit(1);
inline constexpr uint32_t kReceiverOn = bit(2);
inline constexpr Field kFunction{4, 4};
inline constexpr Field kUulpFunction{4, 3};

/// One for each pin: its level, or 0 while its receiver is off.
inline constexpr Register kPinLevel{Block::HpGpio, 1};

/// One for each HP pin, and one for each group of ULP pins.
inline constexpr Register kPad{Block::HpGpio, 2};
inline constexpr Field kPull{0, 2};
inline constexpr uint32_t kPullUp = 1;
inline constexpr Field kSlew{2, 1};
inline constexpr Field kDriveStrength{3, 2};

constexpr unsigned ulp_pad_group(unsigned pin) {
    return pin < 8 ? pin / 4 : 2;
}

/// One for each ULP pin: the function that it offers to the HP side.
inline constexpr Register kUlpRoute{Block::UlpGpio, 3};
inline constexpr Field kRouteFunction{0, 3};

/// Two masks that hand pads to this core rather than to the radio processor.
inline constexpr Register kPadSelection{Block::HpGpio, 4};

/// One for each interrupt slot of the HP and the ULP controller.
inline constexpr unsigned kSlotCount = 8;
inline constexpr Register kSlotControl{Block::HpGpio, 5};
inline constexpr uint32_t kOnRise = bit(0);
inline constexpr uint32_t kOnFall = bit(1);
inline constexpr uint32_t kUnmasked = bit(2);
inline constexpr Field kSlotPin{8, 4};
inline constexpr Field kSlotPort{12, 3};

/// Writing a one clears a flag.
inline constexpr Register kSlotStatus{Block::HpGpio, 6};
inline constexpr uint32_t kPending = bit(0);
inline constexpr uint32_t kRose = bit(1);
inline constexpr uint32_t kFell = bit(2);

/// The UULP pins that can interrupt.
inline constexpr unsigned kUulpInterruptPins = 4;

inline constexpr Register kUulpEdges{Block::UulpGpio, 7};
constexpr uint32_t uulp_rise(unsigned pin) {
    return bit(pin);
}
constexpr uint32_t uulp_fall(unsigned pin) {
    return bit(pin + 8);
}

/// Both have a bit for each source. Writing a one to the status clears a flag.
inline constexpr Register kUulpUnmasked{Block::UulpGpio, 8};
inline constexpr Register kUulpStatus{Block::UulpGpio, 9};
constexpr uint32_t uulp_source(unsigned pin) {
    return bit(pin + 1);
}

} // namespace soc::gpio
