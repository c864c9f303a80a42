// At rest the counter stands at zero, and the first count either way interrupts: upwards it matches
// one, downwards it wraps. From then on the ends of the velocity windows interrupt instead, until a
// window passes without a count.

#include "targets/k71/kova_hal/kova_hal_qei.h"

#include "lib/kova/core/check.h"
#include "lib/kova/core/kernel.h"
#include "platform/soc/registers/qei.h"
#include "targets/k71/kova_hal/kova_hal_bus.h"
#include "targets/k71/kova_hal/kova_hal_interrupt.h"
#include "targets/k71/kova_hal/kova_hal_resources.h"

using namespace soc::qei;

namespace {

constexpr uint32_t kQuadratureMode = 1;
constexpr uint32_t kWindowUs = 10'000;

constexpr uint32_t kPositionEvents = kPositionReset | kPositionMatched;
constexpr uint32_t kVelocityEvents = kVelocityBelow | kWindowEnded;

enum KovaHalQeiState : uint8_t {
    HalQeiStateIDLE,
    HalQeiStateStart,
    HalQeiStateRotation,
    HalQeiStateStop,
};

struct KovaHalQei {
    KovaHalQeiState state;
    int pos; ///< The position that was reported last.
    KovaHalQeiDeltaPosCallback delta_pos_callback;
    void* context;
};

KovaHalQei kova_hal_qei;

void kova_hal_qei_process(uint16_t position) {
    KovaHalQei& qei = kova_hal_qei;
    if(qei.state == HalQeiStateIDLE) {
        qei.pos = 0;
        return;
    }
    const auto delta = static_cast<int16_t>(position - qei.pos);
    if(delta != 0 && qei.delta_pos_callback) qei.delta_pos_callback(delta, qei.context);
    qei.pos = position;
}

void enter(KovaHalQeiState state) {
    kova_hal_qei.state = state;
    kova_hal_qei_process(static_cast<uint16_t>(kPosition.read()));
}

void start_turning() {
    enter(HalQeiStateStart);
    kMask.write(kPositionEvents);
    kUnmask.write(kVelocityEvents);
    kControl.set(kMeasureVelocity);
    kStatus.write(kVelocityEvents);
}

void come_to_rest() {
    enter(HalQeiStateIDLE);
    kControl.clear(kMeasureVelocity);
    kStatus.write(kVelocityEvents);
    kMask.write(kVelocityEvents);
    kPosition.write(0);
    kUnmask.write(kPositionEvents);
}

void on_interrupt(void*) {
    if(kStatus.any(kPositionEvents)) {
        if(kova_hal_qei.state == HalQeiStateIDLE) start_turning();
        kStatus.write(kPositionEvents);
    }
    if(kStatus.any(kWindowEnded)) {
        enter(HalQeiStateRotation);
        kStatus.write(kWindowEnded);
    }
    if(kStatus.any(kVelocityBelow)) come_to_rest();
}

void connect_phase(const GpioPin& pad, GpioAltFn route, const GpioPin& input, GpioAltFn phase) {
    kova_hal_gpio_init_ex(&pad, GpioModeInput, GpioPullUp, GpioSpeedHigh, route);
    kova_hal_gpio_init_ex(&input, GpioModeInput, GpioPullNo, GpioSpeedHigh, phase);
}

} // namespace

void kova_hal_qei_init() {
    connect_phase(gpio_encoder_a, GpioAltFn6SOCPERH_ON_ULP_GPIO_9, gpio_i_encoder_a,
                  GpioAltFn3QEI_PHA);
    connect_phase(gpio_encoder_b, GpioAltFn6SOCPERH_ON_ULP_GPIO_10, gpio_i_encoder_b,
                  GpioAltFn3QEI_PHB);

    kova_hal_bus_enable(KovaHalBusQEI_PCLK);
    kControl.write(kEncodingMode(kQuadratureMode) | kClockFrequency(kClockFrequency.max()));
    kWindowMicroseconds.write(kWindowUs);
    kPositionMatch.write(1);
    kVelocityCompare.write(1);

    kUnmask.write(kPositionEvents);
    kMask.write(kWindowEnded);
    kova_hal_interrupt_set_isr(KovaHalInterruptIdQEI, on_interrupt, nullptr);
}

void kova_hal_qei_set_delta_pos_callback(KovaHalQeiDeltaPosCallback callback, void* context) {
    if(!callback) kova_crash("KovaHalQei callback pointer NULL");

    // The interrupt may be live already, and must not see the callback without its context.
    const kova::CriticalSection critical;
    kova_hal_qei.delta_pos_callback = callback;
    kova_hal_qei.context = context;
}
