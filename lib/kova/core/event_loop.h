/// The reactor that a service's thread runs.
///
/// A loop belongs to the thread that made it. Only that thread may call these functions, unless
/// noted, and every callback runs in it. Ready objects are served in turn, one to a pass, and each
/// pass also serves deferred calls, custom events and one timer, so that nothing starves.
#pragma once

#include "lib/kova/core/base.h"
#include "lib/kova/core/owned.h"

struct KovaEventLoop;
struct KovaMessageQueue;
struct KovaSemaphore;
struct KovaStreamBuffer;

/// Exactly one of In and Out, with any of the flags. Without Edge, the callback is called again
/// and again for as long as the condition holds.
enum KovaEventLoopEvent : uint32_t {
    KovaEventLoopEventIn = 1,  ///< The object has something to take.
    KovaEventLoopEventOut = 2, ///< The object has room.
    KovaEventLoopEventMask = 3,

    KovaEventLoopEventFlagEdge = 4, ///< One call after each change, whatever the level.
    KovaEventLoopEventFlagOnce = 8, ///< At most one call, and the subscription ends.
    KovaEventLoopEventFlagMask = 0xFFFFFFFC,

    KovaEventLoopEventReserved = 0xFFFFFFFF,
};

constexpr KovaEventLoopEvent operator|(KovaEventLoopEvent left, KovaEventLoopEvent right) {
    return KovaEventLoopEvent{uint32_t{left} | uint32_t{right}};
}

/// A message queue, a stream buffer or a semaphore.
using KovaEventLoopObject = void;

using KovaEventLoopEventCallback = void (*)(KovaEventLoopObject* object, void* context);
using KovaEventLoopPendingCallback = void (*)(void* context);

/// Gets every event set since its last call, which may be none.
using KovaEventLoopCustomCallback = void (*)(uint32_t events, void* context);

KovaEventLoop* kova_event_loop_alloc();

/// The loop must be stopped, with its objects unsubscribed and its timers freed.
void kova_event_loop_free(KovaEventLoop* loop);

template <>
struct kova::Free<KovaEventLoop> : kova::FreeWith<kova_event_loop_free> {};

/// Serves events until the loop is stopped.
void kova_event_loop_run(KovaEventLoop* loop);

/// Makes the loop return after its current pass. Any thread or interrupt may call it.
void kova_event_loop_stop(KovaEventLoop* loop);

/// A loop can subscribe to an object once, and an object can have one subscriber for In and one
/// for Out.
void kova_event_loop_subscribe_message_queue(KovaEventLoop* loop, KovaMessageQueue* queue,
                                             KovaEventLoopEvent event,
                                             KovaEventLoopEventCallback callback, void* context);
void kova_event_loop_subscribe_stream_buffer(KovaEventLoop* loop, KovaStreamBuffer* stream,
                                             KovaEventLoopEvent event,
                                             KovaEventLoopEventCallback callback, void* context);
void kova_event_loop_subscribe_semaphore(KovaEventLoop* loop, KovaSemaphore* semaphore,
                                         KovaEventLoopEvent event,
                                         KovaEventLoopEventCallback callback, void* context);

/// The object must be subscribed. Its own callback may call this.
void kova_event_loop_unsubscribe(KovaEventLoop* loop, KovaEventLoopObject* object);
bool kova_event_loop_is_subscribed(KovaEventLoop* loop, KovaEventLoopObject* object);

/// Has the loop make a call later, after the calls deferred before it.
void kova_event_loop_pend_callback(KovaEventLoop* loop, KovaEventLoopPendingCallback callback,
                                   void* context);

/// Events set before there is a callback are kept for it.
void kova_event_loop_set_custom_event_callback(KovaEventLoop* loop,
                                               KovaEventLoopCustomCallback callback, void* context);

/// Sets bits for the custom callback. Any thread or interrupt may call it.
void kova_event_loop_set_custom_event(KovaEventLoop* loop, uint32_t events);
