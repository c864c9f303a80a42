/*
 * Keeps one ready list per priority and runs the front task of the highest list that is not empty.
 * Tasks change state through move; reschedule then compares the front task with the current one
 * and at most requests a switch, which select_next_task carries out from the switch handler. The
 * tick readies tasks whose time has come and ends the time slice. Interrupts share this state, so
 * it is changed with the kernel's interrupts masked.
 */
#include "platform/rtos/scheduler.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "platform/rtos/kernel.h"
#include "platform/soc/cpu/nvic.h"

namespace rtos {
namespace {

constexpr Priority kIdlePriority = 0;
constexpr uint8_t kKernelInterruptPriority = 15;
constexpr uint8_t kMostUrgentCallerPriority = kKernelMask >> 2;

// The current task stays in its ready list, at the front.
constinit std::array<List<Task, &Task::queue_node>, kPriorityCount> ready;
uint32_t ready_priorities = 0; // A bit for each list that is not empty.

constinit List<Task, &Task::timeout_node> timeouts; // The earliest first.

Task* current = nullptr;
Task* idle = nullptr;
bool started = false;
Ticks now = 0;
uint32_t overflows = 0;
uint32_t turn_start = 0; // The cycle count when the current task was switched in.
uint32_t suspend_depth = 0;
uint32_t held_switches = 0; // Like suspend_depth, but for SwitchHold, which callers do not see.
uint32_t critical_depth = 0;

Task* most_urgent() {
    // With priorities 0 and 3 ready the bits are 0b1001, whose width of 4 gives list 3.
    return ready_priorities != 0 ? ready[std::bit_width(ready_priorities) - 1].front() : nullptr;
}

/// Returns whether it requested a context switch.
bool reschedule() {
    if(!started) current = most_urgent();
    // A request refused here is not remembered; resume_all and the end of a SwitchHold call this
    // again once their count has dropped.
    if(most_urgent() == current || suspend_depth != 0 || held_switches != 0) return false;
    cpu::pend_context_switch();
    return true;
}

void enqueue(Task& task) {
    if(task.state == TaskState::Ready) {
        ready[task.priority].push_back(task);
        ready_priorities |= 1U << task.priority;
    } else if(task.waiting_in) {
        task.waiting_in->insert_sorted(
            task, [&](const Task& other) { return other.priority < task.priority; });
    }
}

// Finds the list from state, priority and waiting_in, so it must run before any of them changes.
void dequeue(Task& task) {
    if(task.state == TaskState::Ready) {
        ready[task.priority].remove(task);
        if(ready[task.priority].empty()) ready_priorities &= ~(1U << task.priority);
    } else if(task.waiting_in) {
        task.waiting_in->remove(task);
    }
}

void move(Task& task, TaskState state, WaitList* list = nullptr) {
    dequeue(task);
    if(timeouts.contains(task)) timeouts.remove(task);
    task.state = state;
    task.waiting_in = list;
    enqueue(task);
}

void end_time_slice() {
    // A current task that has already blocked, and only awaits its switch, must keep its place in
    // the wait list.
    if(current->state != TaskState::Ready) return;
    dequeue(*current);
    enqueue(*current);
}

void run_idle_task(void*) {
    for(;;) {
        yield();
        cpu::wait_for_interrupt();
    }
}

void create_idle_task() {
    StackWord* stack = nullptr;
    uint32_t depth = 0;
    vApplicationGetIdleTaskMemory(&idle, &stack, &depth);
    create_task(*idle, run_idle_task, nullptr, "(-_-)", kIdlePriority, {stack, depth});
}

} // namespace

void require_kernel_band(uint32_t exception) {
    const auto irq = static_cast<cpu::Irq>(exception - kFirstChipInterrupt);
    require(cpu::interrupt_priority(irq) >= kMostUrgentCallerPriority);
}

void make_ready(Task& task) {
    move(task, TaskState::Ready);
    reschedule();
}

void withdraw(Task& task, TaskState state) {
    move(task, state);
    reschedule();
}

void set_effective_priority(Task& task, Priority priority) {
    dequeue(task);
    task.priority = priority;
    enqueue(task);
    reschedule();
}

void KernelLock::block(WaitList* list, Ticks timeout) const {
    // The wait opens the mask completely, which would break an outer lock or critical section.
    // While switches are held, the blocked caller would simply run on.
    require(started && suspend_depth == 0 && held_switches == 0 && outer_mask_ == 0);
    require(cpu::active_exception() == 0 && !cpu::interrupts_masked());

    move(*current, TaskState::Blocked, list);
    if(timeout != kWaitForever) {
        current->wake_time = now + timeout;
        // Deadlines are compared by their distance from now, which survives wrapping: at
        // 0xFFFFFFF0 a timeout of 0x20 gives wake_time 0x10, yet sorts after 0xFFFFFFF8, which is
        // only 8 ticks away.
        timeouts.insert_sorted(
            *current, [timeout](const Task& other) { return other.wake_time - now > timeout; });
    }
    cpu::pend_context_switch();
    // The pending switch happens once the mask opens. The task continues from here when it is
    // chosen again, and masks again for the caller's lock.
    cpu::set_base_priority(0);
    cpu::set_base_priority(kKernelMask);
}

Ticks KernelLock::block_and_count(WaitList* list, Ticks timeout) const {
    const Ticks start = now;
    block(list, timeout);
    // The min stops at 0: if 15 ticks passed on a timeout of 10, nothing is left.
    return timeout == kWaitForever ? timeout : timeout - std::min(timeout, now - start);
}

Task& select_next_task() {
    const KernelLock lock;
    if(suspend_depth == 0 && held_switches == 0) {
        const uint32_t cycles = cpu::cycle_count();
        current->run_time += cycles - std::exchange(turn_start, cycles);
        current = most_urgent();
    }
    return *current;
}

uint32_t run_time(const Task& task, uint32_t cycle_count) {
    return task.run_time + (&task == current && started ? cycle_count - turn_start : 0);
}

void start_scheduler() {
    require(!started && suspend_depth == 0);
    // Before the start, reschedule sets current directly, so making the idle task ready ensures
    // there is a task for start_first_task.
    create_idle_task();
    create_timer_task();

    cpu::set_base_priority(kKernelMask);
    cpu::set_exception_priority(cpu::SystemException::PendSv, kKernelInterruptPriority);
    cpu::set_exception_priority(cpu::SystemException::SysTick, kKernelInterruptPriority);
    cpu::start_system_tick(SystemCoreClock / kTicksPerSecond - 1);
    now = port::first_tick();
    turn_start = cpu::cycle_count();
    started = true;
    cpu::unmask_interrupts();
    port::start_first_task(*current);
}

SchedulerState scheduler_state() {
    if(!started) return SchedulerState::NotStarted;
    return suspend_depth == 0 ? SchedulerState::Running : SchedulerState::Suspended;
}

Task* current_task() {
    return current;
}

Task* idle_task() {
    return idle;
}

void yield() {
    const KernelLock lock;
    if(!started) return;
    end_time_slice();
    reschedule();
}

void suspend_all() {
    const KernelLock lock;
    ++suspend_depth;
}

bool resume_all() {
    const KernelLock lock;
    require(suspend_depth != 0);
    --suspend_depth;
    return reschedule();
}

void SwitchHold::take() {
    require(!taken_);
    ++held_switches;
    taken_ = true;
}

SwitchHold::~SwitchHold() {
    if(!taken_) return;
    const KernelLock lock;
    --held_switches;
    reschedule();
}

void enter_critical() {
    // Masks before counting, so that no other task or kernel interrupt comes between reading and
    // writing the count.
    cpu::set_base_priority(kKernelMask);
    ++critical_depth;
}

void exit_critical() {
    require(critical_depth != 0);
    if(--critical_depth == 0) cpu::set_base_priority(0);
}

Ticks tick_count() {
    const KernelLock lock;
    return now;
}

} // namespace rtos

void xPortSysTickHandler() {
    using namespace rtos;
    const KernelLock lock;
    if(++now == 0) ++overflows;
    // Equality is enough, as the count moves one tick at a time and the earliest deadline is in
    // front. Moving a task takes it off the list, so the loop reaches the others due on this tick.
    while(!timeouts.empty() && timeouts.front()->wake_time == now) {
        move(*timeouts.front(), TaskState::Ready);
    }
    end_time_slice();
    reschedule();
}

void vTaskSetTimeOutState(rtos::TimeOut* time_out) {
    const rtos::KernelLock lock;
    *time_out = {rtos::overflows, rtos::now};
}

bool xTaskCheckForTimeOut(rtos::TimeOut* time_out, rtos::Ticks* remaining) {
    if(*remaining == rtos::kWaitForever) return false;
    // Each call restarts the time-out, so only new time is taken off: with 50 remaining, start 100
    // and now 130, 20 remain and start becomes 130.
    const rtos::Ticks start = time_out->start;
    vTaskSetTimeOutState(time_out);
    *remaining -= std::min(*remaining, time_out->start - start);
    return *remaining == 0;
}
