/*
 * Works out the level of each pin from its configuration, its pull-up and what the outside drives,
 * and turns changes of level into latched interrupts. Register writes and outside changes both end
 * in settle(), which senses a controller's pins again, latches the edges and updates the interrupt
 * lines. The `pin` and `pulse` commands act from the outside, while configure() reports when the
 * firmware pulls the shared line low.
 */
#include "sim/peripherals/pins.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "platform/soc/registers/gpio.h"
#include "platform/soc/registers/irq.h"
#include "sim/clock.h"
#include "sim/console.h"
#include "sim/core.h"
#include "sim/peripherals/clock_tree.h"

namespace sim::pins {
namespace {

using namespace soc::gpio;
using soc::Block;

constexpr Duration kPulseLength = std::chrono::microseconds(10);

struct Pin {
    uint32_t config = 0;
    uint32_t route = 0;
    std::optional<bool> driven_to; ///< By the world outside the chip.
    bool level = false;            ///< As the controller saw it last.

    // Function 0 leaves the pin to the GPIO controller. With another function the pin is no output
    // here, even if kOutput is set.
    bool is_output() const { return kFunction.of(config) == 0 && config & kOutput; }
    bool pulls_low() const { return is_output() && !(config & kDriveHigh); }
};

struct Slot {
    uint32_t control = 0;
    uint32_t status = 0;

    // With 16 pins to a port, port 3 and pin 2 would make pin 50.
    unsigned pin() const { return kSlotPort.of(control) * kPinsPerPort + kSlotPin.of(control); }
    // The pending bit is latched even while the slot is masked, so unmasking it later raises the
    // interrupt for an edge that has already passed.
    bool interrupts() const { return control & kUnmasked && status & kPending; }
};

struct Controller {
    Block block;
    std::array<Pin, kMaxPins> pins{};
    std::array<uint32_t, kMaxPins> pads{};
    std::array<Slot, kSlotCount> slots{};
};

constinit Controller hp{Block::HpGpio};
constinit Controller ulp{Block::UlpGpio};
constinit Controller uulp{Block::UulpGpio};
// The UULP controller latches its edges in these words instead of in slots: which edges count,
// which pins may interrupt, and which have done so.
uint32_t uulp_edges = 0;
uint32_t uulp_unmasked = 0;
uint32_t uulp_status = 0;

/// The open-drain line that the device shares with the host.
constexpr unsigned kSharedLine = 1;

// An input that the `pin` command can drive by name. The reference leads to the live controller,
// so the table can be constant.
struct BoardPin {
    std::string_view name;
    Controller& controller;
    unsigned number;
};

constexpr BoardPin kBoardPins[] = {
    {"gpio_sw_off", uulp, 0},  {"gpio_sw_ok", uulp, 1},      {"gpio_sw_start_pause", uulp, 2},
    {"gpio_sw_back", uulp, 3}, {"gpio_sw_apps", ulp, 6},     {"gpio_sw_status", ulp, 7},
    {"gpio_sw_qelo", hp, 50},  {"gpio_sw_settings", hp, 51}, {"gpio_u5_irq", ulp, kSharedLine},
};

// Any block but the first two ends up at the UULP controller, so callers must pass a pin block.
Controller& controller_of(Block block) {
    if(block == Block::HpGpio) return hp;
    return block == Block::UlpGpio ? ulp : uulp;
}

/// The board has resistors on the shared line, and on the UULP pins, whose pads have none.
bool is_pulled_up(const Controller& controller, unsigned number) {
    if(&controller == &uulp || (&controller == &ulp && number == kSharedLine)) return true;
    return kPull.of(controller.pads[&controller == &ulp ? ulp_pad_group(number) : number]) ==
           kPullUp;
}

/// Low wins a conflict, and a floating pin reads low.
bool sense(const Controller& controller, unsigned number) {
    const Pin& pin = controller.pins[number];
    // With its receiver off a pin reads low whatever is on it. Switching the receiver on at a high
    // pin therefore looks like a rise and can latch an edge.
    if(!(pin.config & kReceiverOn) || pin.pulls_low()) return false;
    // The outside level comes first, so a low from there beats an output that drives high. An
    // output that gets this far does drive high, as pulls_low() has already sorted out the others.
    return pin.driven_to.value_or(pin.is_output() || is_pulled_up(controller, number));
}

void latch_edge(Controller& controller, unsigned number, bool rose) {
    if(&controller == &uulp) {
        if(number < kUulpInterruptPins &&
           uulp_edges & (rose ? uulp_rise(number) : uulp_fall(number))) {
            uulp_status |= uulp_source(number);
        }
        return;
    }
    // Several slots may watch the same pin, and each latches the edge for itself. A slot that was
    // never set up names pin 0 but has no edge selected, so it stays silent.
    for(Slot& slot : controller.slots) {
        if(slot.pin() == number && slot.control & (rose ? kOnRise : kOnFall)) {
            slot.status |= kPending | (rose ? kRose : kFell);
        }
    }
}

void update_interrupts() {
    // Each HP slot has an interrupt of its own, while all ULP slots share one and all UULP pins
    // another.
    for(unsigned slot = 0; slot < kSlotCount; ++slot) {
        set_interrupt(soc::irq::kHpPinSlot0 + slot, hp.slots[slot].interrupts());
    }
    set_interrupt(soc::irq::kUlpPins, std::ranges::any_of(ulp.slots, &Slot::interrupts));
    set_interrupt(soc::irq::kUulpPins, (uulp_status & uulp_unmasked) != 0);
}

void settle(Controller& controller) {
    // Without a clock the outside level is stored but not sensed. A change that lasts is noticed
    // at the first settle() after the clock returns, and a press and release in between leave no
    // trace.
    if(!clock_tree::is_clocked(controller.block)) return;
    for(unsigned number = 0; number < kMaxPins; ++number) {
        const bool level = sense(controller, number);
        // Stores the new level and compares the old one with it, so an edge is latched once,
        // however often settle() runs.
        if(std::exchange(controller.pins[number].level, level) != level)
            latch_edge(controller, number, level);
    }
    update_interrupts();
}

void drive(Controller& controller, unsigned number, std::optional<bool> level) {
    controller.pins[number].driven_to = level;
    settle(controller);
}

void configure(Pin& pin, uint32_t config) {
    // Must be taken before the new configuration goes in. Only the step from not pulling to
    // pulling low is an event, so writing the same configuration twice emits one pulse.
    const bool pulled_low = pin.pulls_low();
    pin.config = config;
    if(&pin == &ulp.pins[kSharedLine] && pin.pulls_low() && !pulled_low) emit("pulse");
}

// Lets go of the line instead of driving it high, so that it rises by its pull-up and stays low if
// the firmware is pulling it too.
Timer pulse_end([] { drive(ulp, kSharedLine, std::nullopt); });

Reply pulse(Arguments& arguments) {
    if(!arguments.done()) return Reply::usage();
    drive(ulp, kSharedLine, false);
    pulse_end.start(kPulseLength);
    return Reply::ok();
}

Reply set_pin(Arguments& arguments) {
    const std::optional name = arguments.word();
    const std::optional level = arguments.word();
    // This also stands in for a check of the name, which is dereferenced below: without a first
    // word there is no second one to match.
    if((level != "low" && level != "high") || !arguments.done()) return Reply::usage();

    const auto pin = std::ranges::find(kBoardPins, *name, &BoardPin::name);
    if(pin == std::end(kBoardPins)) return Reply::error("no such input pin");
    drive(pin->controller, pin->number, level == "high");
    return Reply::ok();
}

const Command kPulse("pulse", pulse);
const Command kPin("pin NAME low|high", set_pin);

} // namespace

uint32_t read(soc::Register reg) {
    const Controller& controller = controller_of(reg.block());
    switch(reg.id()) {
    case kPinConfig.id():
        return controller.pins.at(reg.index()).config;
    case kPinLevel.id():
        return controller.pins.at(reg.index()).level;
    case kSlotControl.id():
        return controller.slots.at(reg.index()).control;
    case kSlotStatus.id():
        return controller.slots.at(reg.index()).status;
    case kUulpEdges.id():
        return uulp_edges;
    case kUulpUnmasked.id():
        return uulp_unmasked;
    case kUulpStatus.id():
        return uulp_status;
    default:
        return 0;
    }
}

void write(soc::Register reg, uint32_t value) {
    Controller& controller = controller_of(reg.block());
    switch(reg.id()) {
    case kPinConfig.id():
        configure(controller.pins.at(reg.index()), value);
        break;
    case kPad.id():
        controller.pads.at(reg.index()) = value;
        break;
    case kUlpRoute.id():
        controller.pins.at(reg.index()).route = value;
        break;
    case kSlotControl.id():
        controller.slots.at(reg.index()).control = value;
        break;
    case kSlotStatus.id():
        // Ones clear their bits and zeros leave them, so the firmware can acknowledge one flag
        // without losing another.
        controller.slots.at(reg.index()).status &= ~value;
        break;
    case kUulpEdges.id():
        uulp_edges = value;
        break;
    case kUulpUnmasked.id():
        uulp_unmasked = value;
        break;
    case kUulpStatus.id():
        uulp_status &= ~value;
        break;
    }
    // Needed after any of these writes: a configuration or pad can change a level, and a slot or
    // mask can change an interrupt without any edge.
    settle(controller);
}

// Looks at the pin's configuration alone, not at the controller's clock. is_routed() does the same
// with the separate route register.
bool is_connected(Signal signal) {
    return kFunction.of(controller_of(signal.controller).pins[signal.pin].config) ==
           signal.function;
}

bool is_routed(Signal signal) {
    return controller_of(signal.controller).pins[signal.pin].route == signal.function;
}

} // namespace sim::pins
