#include "lib/kova/core/pubsub.h"

#include <forward_list>

#include "lib/kova/core/check.h"
#include "lib/kova/core/mutex.h"

struct KovaPubSubSubscription {
    KovaPubSubCallback callback;
    void* callback_context;
};

struct KovaPubSub {
    std::forward_list<KovaPubSubSubscription> items;
    kova::Owned<KovaMutex> mutex{kova_mutex_alloc(KovaMutexTypeNormal)};
};

KovaPubSub* kova_pubsub_alloc() {
    return new KovaPubSub;
}

KovaPubSubSubscription* kova_pubsub_subscribe(KovaPubSub* hub, KovaPubSubCallback callback,
                                              void* context) {
    kova_check(hub && callback);
    const kova::LockGuard lock{hub->mutex};
    hub->items.push_front({callback, context});
    return &hub->items.front();
}

void kova_pubsub_unsubscribe(KovaPubSub* hub, KovaPubSubSubscription* subscription) {
    kova_check(hub && subscription);
    const kova::LockGuard lock{hub->mutex};
    const size_t removed = hub->items.remove_if(
        [=](const KovaPubSubSubscription& item) { return &item == subscription; });
    kova_check(removed == 1);
}

void kova_pubsub_publish(KovaPubSub* hub, const void* message) {
    kova_check(hub);
    const kova::LockGuard lock{hub->mutex};
    for(const KovaPubSubSubscription& item : hub->items) {
        item.callback(message, item.callback_context);
    }
}
