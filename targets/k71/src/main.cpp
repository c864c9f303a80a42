// From reset to a running system. Nothing is ever torn down: the only way out is a crash.

#include "lib/firmware_applications_si917/svc_startup.h"
#include "lib/kova/core/check.h"
#include "lib/kova/core/kernel.h"
#include "lib/kova/core/log.h"
#include "lib/kova/core/thread.h"
#include "targets/k71/kova_hal/kova_hal.h"
#include "targets/k71/kova_hal/kova_hal_serial_control.h"

namespace {

constexpr uint32_t kInitStackSize = 2048;
constexpr uint32_t kLogBaudRate = 230'400;

int32_t init_task(void*) {
    kova_hal_init();
    // Whatever was logged before this had nowhere to go.
    kova_hal_serial_control_set_logging_config(KovaHalSerialIdUlpuart, kLogBaudRate);
    tarvel_init_services();
    kova_background();
}

} // namespace

int main() {
    kova_init();
    kova_log_set_level(KovaLogLevelDebug);
    kova_hal_init_early();

    kova_thread_start(kova_thread_alloc_ex("Init", kInitStackSize, init_task, nullptr));
    kova_run();
    kova_crash("Kernel is Dead");
}
