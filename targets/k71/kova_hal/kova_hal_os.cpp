#include "targets/k71/kova_hal/kova_hal_os.h"

#include "lib/kova/core/log.h"
#include "platform/rtos/scheduler.h"

namespace {

constexpr const char* TAG = "KovaHalOs";

} // namespace

void kova_hal_os_init() {
    KOVA_LOG_I(TAG, "Init OK");
}

void kova_hal_os_tick() {
    if(rtos::scheduler_state() != rtos::SchedulerState::NotStarted) xPortSysTickHandler();
}
