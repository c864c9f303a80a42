// Tasks on the Cortex-M4F.
//
// The core has no stack limit register, and a guard region can be jumped by a large frame. So the
// firmware is compiled with -pg, which makes every function call __gnu_mcount_nc once its frame is
// set up, and that compares the stack pointer with the limit. Exception frames are checked on entry
// to the handler. Uninstrumented library code is caught by the stack's lowest word, at each switch.

#include <cstddef>

#include "platform/rtos/kernel.h"
#include "sim/core.h"
#include "sim/world.h"

extern "C" {
/// The lowest word of the current task's stack; null while there is none.
const rtos::StackWord* volatile rtos_stack_limit = nullptr;

/// Moves to the crash stack, and goes on to rtos_report_overflow.
[[noreturn]] void rtos_overflow();
}

namespace rtos::port {
namespace {

/// A task that is not running has this at the top of its stack, with s16 to s31 after `exc_return`
/// and s0 to s15 after `xpsr` if it has used the FPU.
struct SavedContext {
    std::array<uint32_t, 8> r4_to_r11;
    uint32_t exc_return;
    void* r0;
    std::array<uint32_t, 4> r1_to_r3_and_r12;
    void (*lr)();
    uintptr_t pc;
    uint32_t xpsr;
};

constexpr uint32_t kReturnToThreadWithoutFpu = 0xFFFFFFFD;
constexpr uint32_t kThumbState = 1U << 24;
constexpr uintptr_t kStackAlignment = 8;

static_assert(offsetof(Task, context) == 0 && offsetof(Task, stack) == 4);

} // namespace

void create_context(Task& task, TaskFunction function, void* argument) {
    require(task.stack_depth * sizeof(StackWord) > sizeof(SavedContext) + kStackAlignment);
    const auto top = reinterpret_cast<uintptr_t>(task.stack + task.stack_depth);
    auto* const context = reinterpret_cast<SavedContext*>(top & ~(kStackAlignment - 1)) - 1;
    context->exc_return = kReturnToThreadWithoutFpu;
    context->r0 = argument;
    context->lr = kova_thread_catch;
    context->pc = reinterpret_cast<uintptr_t>(function) & ~1U;
    context->xpsr = kThumbState;
    task.context = context;
}

void destroy_context(Task&) {}

Ticks first_tick() {
    return sim::call(sim::initial_tick_count);
}

void start_first_task(Task& task) {
    register Task* r4 asm("r4") = &task;
    asm volatile("msr control, %1\n isb\n svc 0" : : "r"(r4), "r"(0) : "memory");
    __builtin_unreachable();
}

extern "C" [[noreturn]] void rtos_report_overflow() {
    stack_overflowed();
}

extern "C" Task* rtos_switch_task(StackWord* stack_pointer) {
    Task& task = *current_task();
    if(stack_pointer < task.stack || *task.stack != kUnusedStackWord) rtos_overflow();
    task.context = stack_pointer;
    rtos_stack_limit = nullptr;
    return &select_next_task();
}

} // namespace rtos::port
