#include "lib/kova/core/thread_list.h"

#include <string_view>
#include <utility>
#include <vector>

#include "lib/kova/core/check.h"
#include "lib/kova/core/kernel_i.h"
#include "lib/kova/core/memmgr.h"
#include "targets/k71/kova_hal/kova_hal_interrupt.h"

struct KovaThreadList {
    // There are a couple of dozen tasks at most, so a search needs no index.
    std::vector<std::unique_ptr<KovaThreadListItem>> items;

    // In processor cycles. They wrap, and only their differences count.
    uint32_t runtime_previous = 0;
    uint32_t runtime_current = 0;
    uint32_t isr_previous = 0;
    uint32_t isr_current = 0;
};

namespace {

constexpr float kMaxPlausiblePercent = 200;

const char* kova_thread_state_name(rtos::TaskState state) {
    switch(state) {
    case rtos::TaskState::Running:
        return "Running";
    case rtos::TaskState::Ready:
        return "Ready";
    case rtos::TaskState::Blocked:
        return "Blocked";
    case rtos::TaskState::Suspended:
        return "Suspended";
    case rtos::TaskState::Deleted:
        return "Deleted";
    case rtos::TaskState::Invalid:
        return "Invalid";
    }
    return "?";
}

void copy_text(std::span<char> copy, const char* text) {
    copy[std::string_view{text ? text : ""}.copy(copy.data(), copy.size() - 1)] = '\0';
}

void update(KovaThreadListItem& item, const rtos::TaskStatus& status, uint32_t tick) {
    const size_t heap = memmgr_heap_get_thread_memory(status.task);

    copy_text(item.app_id, kova_thread_get_appid(status.task));
    copy_text(item.name, status.name);
    item.priority = KovaThreadPriority{status.priority};
    item.stack_address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(status.stack.data()));
    item.heap = heap == kHeapNotTraced ? 0 : heap;
    item.stack_size = static_cast<uint32_t>(status.stack.size_bytes());
    item.stack_min_free = kova_thread_get_stack_space(status.task);
    item.state = kova_thread_state_name(status.state);
    item.counter_previous = item.counter_current;
    item.counter_current = status.run_time;
    item.tick = tick;
}

float share_of_interval(const KovaThreadList& list, uint32_t cycles) {
    const uint32_t interval = list.runtime_current - list.runtime_previous;
    return interval == 0 ? 0 : static_cast<float>(cycles) / static_cast<float>(interval);
}

float cpu_percent(const KovaThreadList& list, const KovaThreadListItem& item) {
    if(item.counter_previous == 0 || item.counter_current == 0) return 0;
    const float percent =
        share_of_interval(list, item.counter_current - item.counter_previous) * 100;

    // A new task at an old one's address has a counter that seems to have run backwards.
    return percent <= kMaxPlausiblePercent ? percent : 0;
}

} // namespace

KovaThreadList* kova_thread_list_alloc() {
    return new KovaThreadList;
}

void kova_thread_list_free(KovaThreadList* list) {
    kova_check(list);
    delete list;
}

bool kova_thread_enumerate(KovaThreadList* list) {
    kova_check(list && !kova::in_interrupt());
    const kova::SchedulerLock lock;

    const uint32_t tick = kova_get_tick();
    std::vector<rtos::TaskStatus> buffer(rtos::task_count());
    const rtos::Snapshot snapshot = rtos::take_snapshot(buffer);
    for(const rtos::TaskStatus& status : snapshot.tasks) {
        auto* const identity = reinterpret_cast<KovaThread*>(status.task);
        update(*kova_thread_list_get_or_insert(list, identity), status, tick);
    }
    kova_thread_list_process(list, snapshot.total_run_time, tick);
    return true;
}

size_t kova_thread_list_size(const KovaThreadList* list) {
    kova_check(list);
    return list->items.size();
}

KovaThreadListItem* kova_thread_list_get_at(KovaThreadList* list, size_t position) {
    kova_check(position < kova_thread_list_size(list));
    return list->items[position].get();
}

float kova_thread_list_get_isr_time(const KovaThreadList* list) {
    kova_check(list);
    return share_of_interval(*list, list->isr_current - list->isr_previous);
}

KovaThreadListItem* kova_thread_list_get_or_insert(KovaThreadList* list, KovaThread* thread) {
    kova_check(list);
    for(const auto& item : list->items) {
        if(item->thread == thread) return item.get();
    }
    const auto& item = list->items.emplace_back(std::make_unique<KovaThreadListItem>());
    item->thread = thread;
    return item.get();
}

void kova_thread_list_process(KovaThreadList* list, uint32_t runtime, uint32_t tick) {
    kova_assert(list);
    list->runtime_previous = std::exchange(list->runtime_current, runtime);
    list->isr_previous =
        std::exchange(list->isr_current, kova_hal_interrupt_get_time_in_isr_total());

    std::erase_if(list->items, [tick](const auto& item) { return item->tick != tick; });
    for(const auto& item : list->items) {
        item->cpu = cpu_percent(*list, *item);
    }
}
