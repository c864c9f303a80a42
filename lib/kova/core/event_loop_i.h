/// The inside of an event loop, which its three source files share.
#pragma once

#include "lib/kova/core/event_loop_link_i.h"
#include "lib/kova/core/event_loop_timer.h"
#include "platform/rtos/list.h"

enum KovaEventLoopState : uint8_t {
    KovaEventLoopStateStopped,
    KovaEventLoopStateRunning,
};

/// The reasons to wake a loop: bits of one of its thread's notifications.
enum KovaEventLoopFlag : uint32_t {
    KovaEventLoopFlagEvent = 1 << 0,
    KovaEventLoopFlagStop = 1 << 1,
    KovaEventLoopFlagTimer = 1 << 2,
    KovaEventLoopFlagPending = 1 << 3,
    KovaEventLoopFlagCustom = 1 << 4,
};

/// One subscription.
struct KovaEventLoopItem {
    KovaEventLoop* owner; ///< Null once it has ended and only waits for its callback to return.
    KovaEventLoopEvent event;
    KovaEventLoopObject* object;
    const KovaEventLoopContract* contract;
    KovaEventLoopEventCallback callback;
    void* callback_context;
    rtos::ListNode<KovaEventLoopItem> table_node{};
    rtos::ListNode<KovaEventLoopItem> ready_node{};
};

enum KovaEventLoopTimerRequest : uint8_t {
    KovaEventLoopTimerRequestNone,
    KovaEventLoopTimerRequestStart,
    KovaEventLoopTimerRequestStop,
    KovaEventLoopTimerRequestFree,
};

struct KovaEventLoopTimer {
    KovaEventLoop* owner;
    KovaEventLoopTimerCallback callback;
    void* context;
    uint32_t interval = 0;
    uint32_t start_time = 0;    ///< When the current period began.
    uint32_t next_interval = 0; ///< Of the start request that is waiting.
    rtos::ListNode<KovaEventLoopTimer> armed_node{};
    rtos::ListNode<KovaEventLoopTimer> request_node{};
    KovaEventLoopTimerRequest request = KovaEventLoopTimerRequestNone;
    bool active = false;
    bool periodic;
};

struct KovaEventLoop {
    struct PendingCall {
        KovaEventLoopPendingCallback callback;
        void* context;
        rtos::ListNode<PendingCall> node{};
    };

    /// A periodic call for the passes in which no timer fires. It is off without a callback.
    struct Tick {
        uint32_t interval;
        uint32_t prev_time;
        KovaEventLoopTimerCallback callback;
        void* callback_context;
    };

    struct Custom {
        uint32_t events;
        KovaEventLoopCustomCallback callback;
        void* context;
    };

    KovaThreadId thread_id;
    KovaEventLoopState state = KovaEventLoopStateStopped;
    KovaEventLoopItem* current_item = nullptr; ///< The one whose callback is running.

    // Other threads and interrupts reach `waiting_list` and `custom.events`, so those are touched
    // only in a critical section. The rest is the owner's alone.
    rtos::List<KovaEventLoopItem, &KovaEventLoopItem::table_node> items{};
    rtos::List<KovaEventLoopItem, &KovaEventLoopItem::ready_node> waiting_list{};
    /// Soonest first.
    rtos::List<KovaEventLoopTimer, &KovaEventLoopTimer::armed_node> timer_list{};
    rtos::List<KovaEventLoopTimer, &KovaEventLoopTimer::request_node> timer_queue{};
    rtos::List<PendingCall, &PendingCall::node> pending_queue{};
    Tick tick{};
    Custom custom{};
};

namespace kova::event_loop {

/// Stops the system unless the caller is the loop's thread.
void check_owner(const KovaEventLoop* loop);

/// Safe in any context.
void wake(KovaEventLoop& loop, KovaEventLoopFlag reason);

/// Calls back the subscription that has been ready for longest.
void serve_ready_item(KovaEventLoop& loop);

void apply_timer_requests(KovaEventLoop& loop);

/// The time until the next timer or the tick is due.
KovaWait time_to_next_expiry(const KovaEventLoop& loop);

/// Calls back the earliest timer that is due, or else the tick if that is.
void serve_expiry(KovaEventLoop& loop);

} // namespace kova::event_loop
