/*
 * Runs the drivers' initialisers one after another in a fixed order, split into the steps that run
 * before there are threads and those that run from one.
 */
#include "targets/k71/kova_hal/kova_hal.h"

#include "platform/mbedtls/sl_mbedtls.h"
#include "targets/k71/kova_hal/kova_hal_bus.h"
#include "targets/k71/kova_hal/kova_hal_clock.h"
#include "targets/k71/kova_hal/kova_hal_cortex.h"
#include "targets/k71/kova_hal/kova_hal_dma.h"
#include "targets/k71/kova_hal/kova_hal_interrupt.h"
#include "targets/k71/kova_hal/kova_hal_memory.h"
#include "targets/k71/kova_hal/kova_hal_os.h"
#include "targets/k71/kova_hal/kova_hal_pwm.h"
#include "targets/k71/kova_hal/kova_hal_random.h"
#include "targets/k71/kova_hal/kova_hal_resources.h"
#include "targets/k71/kova_hal/kova_hal_serial_control.h"

// The cycle counter starts first and `SystemCoreClock` is derived second; the microsecond delays
// need both.
void kova_hal_init_early() {
    kova_hal_cortex_init_early();
    kova_hal_clock_init_early();
    kova_hal_bus_init_early();
    kova_hal_dma_init_early();
    kova_hal_resources_init_early();
    kova_hal_os_init();
}

// The working clocks come up near the start, so the drivers after them see the final
// `SystemCoreClock`.
void kova_hal_init() {
    kova_hal_memory_init();
    kova_hal_clock_init();
    kova_hal_random_init();
    kova_hal_serial_control_init();
    kova_hal_interrupt_init();
    kova_hal_resources_init();
    kova_hal_pwm_init();
    sl_mbedtls_init();
}
