/*
 * Creates and ends tasks, and carries notifications to them. Live records are linked in order of
 * creation, and changes of state go to the scheduler through make_ready, withdraw and
 * KernelLock::block. A notification is a value with a pending bit: notify updates both and wakes a
 * task that awaits that index, and wait_notification uses up the bit.
 */
#include "platform/rtos/task.h"

#include <algorithm>
#include <cstring>

#include "platform/rtos/kernel.h"

namespace rtos {
namespace {

constinit List<Task, &Task::all_node> tasks;
size_t live_tasks = 0;

uint8_t notification_bit(size_t index) {
    require(index < kNotificationCount);
    return static_cast<uint8_t>(1U << index);
}

TaskState visible_state(const Task& task) {
    return &task == current_task() ? TaskState::Running : task.state;
}

} // namespace

Task* create_task(Task& record, TaskFunction function, void* argument, const char* name,
                  Priority priority, std::span<StackWord> stack) {
    require(function && priority < kPriorityCount && !stack.empty());
    // Zeroing also terminates the name: it has 32 bytes, of which strncpy writes at most 31.
    std::memset(static_cast<void*>(&record), 0, sizeof(record));
    record.stack = stack.data();
    record.stack_depth = stack.size();
    record.base_priority = priority;
    record.priority = priority;
    if(name) std::strncpy(record.name.data(), name, kMaxNameLength);
    // Must come before create_context, which may build the task's first frame in this stack.
    std::ranges::fill(stack, kUnusedStackWord);
    port::create_context(record, function, argument);

    const KernelLock lock;
    tasks.push_back(record);
    ++live_tasks;
    make_ready(record);
    return &record;
}

void delete_task(Task& task) {
    {
        const KernelLock lock;
        require(&task != current_task() && task.state != TaskState::Deleted);
        require_deletable(task);
        withdraw(task, TaskState::Deleted);
        tasks.remove(task);
        --live_tasks;
    }
    // By now the task is in no list, so it cannot be chosen while its context goes.
    port::destroy_context(task);
}

void require_deletable(const Task& task) {
    const KernelLock lock;
    // A mutex still held would go on pointing to the record as its holder.
    require(!task.held_mutexes && !task.wanted_mutex);
}

void suspend_task(Task& task) {
    const KernelLock lock;
    // The idle task must stay ready, or most_urgent could find no task.
    require(task.state != TaskState::Deleted && &task != idle_task());
    require(&task != current_task() || scheduler_state() != SchedulerState::Suspended);
    withdraw(task, TaskState::Suspended);
}

void delay(Ticks ticks) {
    if(ticks == 0) return yield();
    const KernelLock lock;
    lock.block(nullptr, ticks);
}

size_t stack_high_water_mark(const Task& task) {
    const std::span stack(task.stack, task.stack_depth);
    // The stack grows down, so the unused words lie at its low end, up to the first that lost the
    // fill value.
    const auto used =
        std::ranges::find_if(stack, [](StackWord word) { return word != kUnusedStackWord; });
    return static_cast<size_t>(used - stack.begin());
}

uint32_t notify(Task& task, size_t index, uint32_t bits) {
    const uint8_t bit = notification_bit(index);
    const KernelLock lock;
    task.pending_notifications |= bit;
    // A task blocked on something else awaits no index, so its wait is not cut short. The lock
    // delays the switch until the value below is updated.
    if(task.state == TaskState::Blocked && (task.awaited_notifications & bit)) make_ready(task);
    return task.notifications[index] |= bits;
}

std::optional<uint32_t> wait_notification(size_t index, uint32_t clear_on_exit, Ticks timeout) {
    const uint8_t bit = notification_bit(index);
    const KernelLock lock;
    Task& task = *current_task();

    task.awaited_notifications = bit;
    if(!(task.pending_notifications & bit) && timeout != 0) lock.block(nullptr, timeout);
    task.awaited_notifications = 0;
    // The pending bit decides, whichever way the wait ended.
    if(!(task.pending_notifications & bit)) return std::nullopt;

    const uint32_t value = task.notifications[index];
    // A value of 7 with clear_on_exit 3 returns 7 and leaves 4.
    task.notifications[index] &= ~clear_on_exit;
    task.pending_notifications &= static_cast<uint8_t>(~bit);
    return value;
}

void clear_notification(Task& task, size_t index) {
    const uint8_t bit = notification_bit(index);
    const KernelLock lock;
    task.notifications[index] = 0;
    task.pending_notifications &= static_cast<uint8_t>(~bit);
}

size_t task_count() {
    return live_tasks;
}

Snapshot take_snapshot(std::span<TaskStatus> buffer) {
    const KernelLock lock;
    // One reading serves all the tasks and the total, so their run times can be compared.
    const uint32_t cycles = cpu::cycle_count();
    size_t count = 0;
    for(Task& task : tasks) {
        if(count == buffer.size()) break;
        buffer[count++] = {.task = &task,
                           .name = task.name.data(),
                           .state = visible_state(task),
                           .priority = task.priority,
                           .run_time = run_time(task, cycles),
                           .stack = {task.stack, task.stack_depth}};
    }
    return {buffer.first(count), cycles};
}

} // namespace rtos
