// The task that does for interrupts what would take them too long.

#include "platform/rtos/kernel.h"
#include "platform/rtos/queue.h"

namespace rtos {
namespace {

constexpr Priority kTimerTaskPriority = 30;
constexpr size_t kQueueLength = 32;

// The object is held as a bare pointer, so it must stay alive until the task has made the call.
struct DeferredCall {
    void (*function)(void*, uint32_t);
    void* object;
    uint32_t value;
};

std::array<std::byte, kQueueLength * sizeof(DeferredCall)> storage;
Queue calls(storage, sizeof(DeferredCall));

// One task makes the calls one after another, so they never overlap, and a function that blocks
// holds up those still queued.
void run_timer_task(void*) {
    for(DeferredCall call{}; calls.receive(&call, kWaitForever);) {
        call.function(call.object, call.value);
    }
}

} // namespace

void create_timer_task() {
    Task* record = nullptr;
    StackWord* stack = nullptr;
    uint32_t depth = 0;
    vApplicationGetTimerTaskMemory(&record, &stack, &depth);
    create_task(*record, run_timer_task, nullptr, "TimersSrv", kTimerTaskPriority, {stack, depth});
}

bool defer(void (*function)(void*, uint32_t), void* object, uint32_t value) {
    const DeferredCall call{function, object, value};
    // The wait is 0, as a caller in an interrupt cannot block. The caller learns from the result
    // whether the call was queued.
    return calls.send(&call, 0);
}

} // namespace rtos
