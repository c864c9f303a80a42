/*
 * Drives pins from the world's side with text commands and checks what the firmware's GPIO layer
 * reads and which callbacks it runs. The controls are active low: "low" is a press and a falling
 * edge, "high" a release and a rising edge. Callbacks get a pointer to a counter as their context,
 * so a test reads its result from plain integers. Registrations last until they are removed, and
 * several tests rely on which ones are still in place.
 */
#include <algorithm>
#include <string>
#include <tuple>
#include <utility>

#include <gmock/gmock.h>

#include "lib/kova/core/kernel.h"
#include "targets/k71/kova_hal/kova_hal_resources.h"
#include "tests/unit/hal/board.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// One control from each pin domain.
const std::pair<const GpioPin*, std::string> kDomains[] = {
    {&gpio_sw_settings, "gpio_sw_settings"},
    {&gpio_sw_apps, "gpio_sw_apps"},
    {&gpio_sw_back, "gpio_sw_back"},
};

using harness::count;

// Gives one falling and then one rising edge, and leaves the control released.
void press_and_release(const std::string& name) {
    board::command("pin " + name + " low");
    board::command("pin " + name + " high");
}

TEST(Gpio, EachControlIsWiredToItsOwnRow) {
    // The order must match the rows of input_pins, since the same index is used for both.
    const std::string names[input_pins_count] = {"ok",     "back", "start_pause", "qelo",
                                                 "status", "off",  "apps",        "settings"};
    for(size_t pressed = 0; pressed < input_pins_count; ++pressed) {
        board::command("pin gpio_sw_" + names[pressed] + " low");
        for(size_t row = 0; row < input_pins_count; ++row) {
            // Every row is read for each press, so two swapped or joined controls fail, not just a
            // dead one.
            EXPECT_EQ(kova_hal_gpio_read(input_pins[row].gpio), row != pressed) << names[pressed];
        }
        board::command("pin gpio_sw_" + names[pressed] + " high");
    }
}

TEST(Gpio, CallsBackOnTheChosenEdgesUntilRemoved) {
    // The numbers are running totals: the calls after the fall, then after the rise. A fall-only
    // callback therefore stays at 1.
    const std::tuple<GpioCondition, int, int> conditions[] = {
        {GpioConditionRiseFall, 1, 2},
        {GpioConditionRise, 0, 1},
        {GpioConditionFall, 1, 1},
    };
    for(const auto& [gpio, name] : kDomains) {
        for(const auto& [condition, after_fall, after_rise] : conditions) {
            SCOPED_TRACE(name + " " + std::to_string(condition));
            int calls = 0;
            kova_hal_gpio_add_int_callback(gpio, condition, count, &calls);
            board::command("pin " + name + " low");
            EXPECT_EQ(calls, after_fall);
            board::command("pin " + name + " high");
            EXPECT_EQ(calls, after_rise);

            // Removal also has to come before the pass ends, because the registration points to
            // this pass's counter.
            kova_hal_gpio_remove_int_callback(gpio);
            press_and_release(name);
            EXPECT_EQ(calls, after_rise);
        }
    }
}

TEST(Gpio, EachDomainHasEightSlotsAndRemovalFreesTheFirst) {
    for(const auto& [gpio, name] : {kDomains[0], kDomains[1]}) {
        // Seven registrations remain after each pass, and static storage keeps the counters they
        // point to alive.
        static int calls[8];
        std::ranges::fill(calls, 0);
        for(int& counter : calls) {
            kova_hal_gpio_add_int_callback(gpio, GpioConditionFall, count, &counter);
        }
        // One pin may take all eight slots, so the ninth registration fails even though no other
        // pin is involved.
        EXPECT_CRASH(kova_hal_gpio_add_int_callback(gpio, GpioConditionFall, count, calls),
                     "Maximum HP/ULP interrupt count exceeded");

        kova_hal_gpio_remove_int_callback(gpio);
        press_and_release(name);
        // Removal takes away one registration, the oldest, and not all that the pin has.
        EXPECT_THAT(calls, ElementsAre(0, 1, 1, 1, 1, 1, 1, 1)) << name;
    }
}

TEST(Gpio, SharedInterruptServesOnlyThePinThatChanged) {
    int calls[4] = {};
    kova_hal_gpio_add_int_callback(&gpio_sw_apps, GpioConditionFall, count, &calls[0]);
    kova_hal_gpio_add_int_callback(&gpio_sw_status, GpioConditionFall, count, &calls[1]);
    kova_hal_gpio_add_int_callback(&gpio_sw_off, GpioConditionFall, count, &calls[2]);
    kova_hal_gpio_add_int_callback(&gpio_sw_ok, GpioConditionFall, count, &calls[3]);

    press_and_release("gpio_sw_status");
    press_and_release("gpio_sw_ok");
    // A handler that ran every registration on its interrupt without checking the pin would also
    // raise the first or third counter.
    EXPECT_THAT(calls, ElementsAre(0, 1, 0, 1));
}

TEST(Gpio, EdgeThatWasPendingAtRemovalDoesNotReachTheNextRegistration) {
    for(const auto& [gpio, name] : kDomains) {
        int calls = 0;
        kova_hal_gpio_add_int_callback(gpio, GpioConditionFall, count, &calls);
        {
            // Interrupts are held off here, so the edge stays pending while its callback is
            // removed. Unless removal drops it, it would be delivered to the registration made
            // afterwards.
            const kova::CriticalSection critical;
            press_and_release(name);
            kova_hal_gpio_remove_int_callback(gpio);
        }
        kova_hal_gpio_add_int_callback(gpio, GpioConditionFall, count, &calls);
        EXPECT_EQ(calls, 0) << name;
    }
}

TEST(Gpio, SharedLineIsPulledLowByEitherSide) {
    kova_hal_gpio_init_simple(&gpio_u5_irq, GpioModeOutputOpenDrain);
    EXPECT_TRUE(kova_hal_gpio_read(&gpio_u5_irq));
    EXPECT_THAT(harness::take_events(), IsEmpty());

    // Writing false pulls the line low and writing true only lets go of it. The world reports the
    // finished low phase as one "pulse" event.
    kova_hal_gpio_write_open_drain(&gpio_u5_irq, false);
    EXPECT_FALSE(kova_hal_gpio_read(&gpio_u5_irq));
    kova_hal_gpio_write_open_drain(&gpio_u5_irq, true);
    EXPECT_TRUE(kova_hal_gpio_read(&gpio_u5_irq));
    EXPECT_THAT(harness::take_events(), ElementsAre("pulse"));

    int calls = 0;
    // Removes its own registration while it is being called, so the second pulse below must not be
    // counted. It captures nothing, because the callback is a plain function pointer.
    const auto count_once = [](void* context) {
        count(context);
        kova_hal_gpio_remove_int_callback(&gpio_u5_irq);
    };
    kova_hal_gpio_add_int_callback(&gpio_u5_irq, GpioConditionFall, count_once, &calls);
    for(int pulse = 0; pulse < 2; ++pulse) {
        // This time the world holds the line low. The pulse is over within 1 ms and is not
        // reported back as an event of the firmware's.
        board::command("pulse");
        EXPECT_FALSE(kova_hal_gpio_read(&gpio_u5_irq));
        kova_delay_ms(1);
        EXPECT_TRUE(kova_hal_gpio_read(&gpio_u5_irq));
    }
    EXPECT_EQ(calls, 1);
    EXPECT_THAT(harness::take_events(), IsEmpty());
}

TEST(Gpio, UlpPinsShareTheirPullInGroups) {
    kova_hal_gpio_init_simple(&gpio_ulp_i_3, GpioModeInput);
    kova_hal_gpio_init_simple(&gpio_uart1_rx, GpioModeInput);
    EXPECT_TRUE(kova_hal_gpio_read(&gpio_sw_status));

    // The pull-down is asked for on one pin, but another pin of its group now reads low too.
    // Setting a pull therefore affects neighbours that are already in use.
    kova_hal_gpio_init(&gpio_sw_apps, GpioModeInput, GpioPullDown, GpioSpeedLow);
    EXPECT_FALSE(kova_hal_gpio_read(&gpio_sw_status));
}

TEST(Gpio, MisuseStopsTheSystem) {
    constexpr GpioPin kNoDomain{GpioType{3}, 0};
    constexpr GpioPin kFifthUulp{GpioTypeUulp, 4};
    int calls = 0;
    // The test has registered nothing on this pin, and the removal still returns.
    kova_hal_gpio_remove_int_callback(&gpio_sw_ok);
    kova_hal_gpio_add_int_callback(&gpio_sw_qelo, GpioConditionFall, count, &calls);
    // Equal in value but at another address. Registrations are found by pointer, so removal needs
    // the same GpioPin object that was registered.
    const GpioPin copy = gpio_sw_qelo;

    EXPECT_CRASH(kova_hal_gpio_remove_int_callback(&copy),
                 "HP/ULP Gpio not configured as interrupt source");
    EXPECT_CRASH(kova_hal_gpio_init(&gpio_sw_ok, GpioModeInput, GpioPullUp, GpioSpeedLow),
                 "kova_check failed");
    EXPECT_CRASH(kova_hal_gpio_add_int_callback(&kFifthUulp, GpioConditionFall, count, &calls),
                 "kova_assert failed");
    EXPECT_CRASH(kova_hal_gpio_add_int_callback(&kNoDomain, GpioConditionFall, count, &calls),
                 "Fatal Error");
}

TEST(Board, MalformedCommandsAreRefused) {
    for(const char* line :
        {"pin", "pin low", "pin gpio_sw_ok", "pin gpio_sw_ok off", "pin gpio_sw_ok low x",
         "pin gpio_none low", "pulse 1", "turn", "turn 32768", "turn 1 1", "led x", "link",
         "link 123", "link 12 34", "cts", "cts held"}) {
        EXPECT_THAT(harness::command(line), testing::StartsWith("error ")) << line;
    }
    // "pin gpio_sw_ok low x" must be refused as a whole, without first pulling the pin low.
    EXPECT_TRUE(kova_hal_gpio_read(&gpio_sw_ok));
}

} // namespace
