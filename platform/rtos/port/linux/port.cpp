// Tasks as fibers. Each has a roomy stack of its own; the one that it was given stays unused.

#include "platform/rtos/kernel.h"
#include "platform/soc/cpu/handlers.h"
#include "platform/soc/cpu/linux/exception_return.h"
#include "sim/core.h"
#include "sim/linux/fiber.h"
#include "sim/world.h"

namespace rtos::port {
namespace {

sim::Fiber& fiber_of(const Task& task) {
    return *static_cast<sim::Fiber*>(task.context);
}

} // namespace

void create_context(Task& task, TaskFunction function, void* argument) {
    task.context = sim::call([=] {
        return new sim::Fiber([=] {
            cpu::set_base_priority(0);
            cpu::return_to_thread_mode();
            function(argument);
            kova_thread_catch();
        });
    });
}

void destroy_context(Task& task) {
    sim::call([&] { delete &fiber_of(task); });
}

Ticks first_tick() {
    return sim::call(sim::initial_tick_count);
}

void start_first_task(Task& task) {
    fiber_of(task).switch_to();
    __builtin_unreachable();
}

extern "C" void PendSV_Handler() {
    sim::Fiber& next = fiber_of(select_next_task());
    if(&next != &sim::Fiber::current()) next.switch_to();
}

} // namespace rtos::port
