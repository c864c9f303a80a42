/// A preemptive kernel with fixed priorities, time slicing and static allocation only.
///
/// Every call in platform/rtos that does not wait (a time-out of 0 included) may also be made from
/// an interrupt of priority 5 or numerically higher, unless its comment says otherwise; a more
/// urgent interrupt may make none. A call that wakes a more urgent task requests the context switch
/// itself. Misuse ends in rtos::assertion_failed().
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/rtos/list.h"

namespace rtos {

using Ticks = uint32_t;
using Priority = uint8_t; ///< A higher number is more urgent.
using StackWord = uint32_t;
using TaskFunction = void (*)(void* argument);

inline constexpr uint32_t kTicksPerSecond = 1000;
inline constexpr Ticks kWaitForever = 0xFFFFFFFF;
inline constexpr size_t kPriorityCount = 32;
inline constexpr size_t kMaxNameLength = 31;
inline constexpr size_t kLocalSlotCount = 3;
inline constexpr size_t kNotificationCount = 3;

enum class TaskState : uint8_t {
    Invalid,
    Running,
    Ready,
    Blocked,
    Suspended,
    Deleted,
};

class Mutex;
class WaitList;

/// The kernel's record of a task. Its address is the task's handle; its fields are the kernel's,
/// apart from `local`.
struct Task {
    void* context;      ///< The port's saved processor state.
    StackWord* stack;   ///< The lowest word.
    size_t stack_depth; ///< In words.
    ListNode<Task> all_node;
    ListNode<Task> queue_node; ///< In a ready list, or in `waiting_in`.
    ListNode<Task> timeout_node;
    WaitList* waiting_in;
    Mutex* wanted_mutex;
    Mutex* held_mutexes;
    void* wait_details; ///< For the object that owns `waiting_in`.
    Ticks wake_time;
    uint32_t run_time;
    std::array<void*, kLocalSlotCount> local; ///< Thread-local slots; they outlast deletion.
    std::array<uint32_t, kNotificationCount> notifications;
    uint8_t pending_notifications; ///< A bit for each index.
    uint8_t awaited_notifications;
    Priority base_priority;
    Priority priority; ///< With inheritance.
    TaskState state;
    std::array<char, kMaxNameLength + 1> name;
};

/// The tasks that wait for one object: the most urgent first, equals in order of arrival.
class WaitList : public List<Task, &Task::queue_node> {};

/// Makes a ready task in the caller's `record` and `stack`, and returns the record. A longer name
/// is cut; a null one is empty. Not for interrupts.
Task* create_task(Task& record, TaskFunction function, void* argument, const char* name,
                  Priority priority, std::span<StackWord> stack);

/// Ends another task that holds no mutex. Its record and stack are then free. Not for interrupts.
void delete_task(Task& task);

/// Stops the system unless `task` could be deleted as far as its mutexes go. Not for interrupts.
void require_deletable(const Task& task);

/// Stops a task, the caller's own included, for good.
void suspend_task(Task& task);

/// Null until the first task exists; before the scheduler starts, the one that will run first.
Task* current_task();
Task* idle_task();

/// Sleeps until the tick count has advanced by `ticks`.
void delay(Ticks ticks);

/// Lets the other ready tasks of the same priority run first.
void yield();

/// The words of its stack that the task has never used.
size_t stack_high_water_mark(const Task& task);

/// ORs `bits` (none is allowed) into the value at `index`, marks it pending, and returns it.
uint32_t notify(Task& task, size_t index, uint32_t bits);

/// Waits until the caller's `index` is pending. Returns its value, then clears `clear_on_exit`.
std::optional<uint32_t> wait_notification(size_t index, uint32_t clear_on_exit, Ticks timeout);

/// Clears both the pending mark and the value.
void clear_notification(Task& task, size_t index);

struct TaskStatus {
    Task* task;
    const char* name;
    TaskState state;
    Priority priority;
    uint32_t run_time; ///< Processor cycles, modulo 2^32.
    std::span<const StackWord> stack;
};

struct Snapshot {
    std::span<TaskStatus> tasks;
    uint32_t total_run_time;
};

size_t task_count();

/// Describes the tasks in order of creation, as many as `buffer` holds. Not for interrupts.
Snapshot take_snapshot(std::span<TaskStatus> buffer);

} // namespace rtos
