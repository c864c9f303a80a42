/// A hub that passes each message to all its subscribers. Hubs last for ever. Not for interrupts.
#pragma once

struct KovaPubSub;
struct KovaPubSubSubscription;

/// Runs in the publisher's thread with the hub locked, so it must not use the same hub. The
/// message is valid only during the call.
using KovaPubSubCallback = void (*)(const void* message, void* context);

KovaPubSub* kova_pubsub_alloc();

KovaPubSubSubscription* kova_pubsub_subscribe(KovaPubSub* hub, KovaPubSubCallback callback,
                                              void* context);

/// Once this returns, the callback is not running and will not run again.
void kova_pubsub_unsubscribe(KovaPubSub* hub, KovaPubSubSubscription* subscription);

/// Calls the subscribers, newest first, and returns after the last.
void kova_pubsub_publish(KovaPubSub* hub, const void* message);
