// Subscriptions: how an object becomes ready, and how the loop serves it.

#include "lib/kova/core/event_loop_i.h"
#include "lib/kova/core/kernel.h"

using namespace kova::event_loop;

namespace {

KovaEventLoopEvent kind_of(KovaEventLoopEvent event) {
    return KovaEventLoopEvent{event & KovaEventLoopEventMask};
}

KovaEventLoopItem*& slot_of(KovaEventLoopLink& link, KovaEventLoopEvent event) {
    if(kind_of(event) == KovaEventLoopEventIn) return link.item_in;
    if(kind_of(event) == KovaEventLoopEventOut) return link.item_out;
    kova_crash();
}

KovaEventLoopItem*& slot_of(const KovaEventLoopItem& item) {
    return slot_of(*item.contract->get_link(item.object), item.event);
}

bool is_edge(const KovaEventLoopItem& item) {
    return item.event & KovaEventLoopEventFlagEdge;
}

bool level_holds(const KovaEventLoopItem& item) {
    return item.contract->get_level(item.object, kind_of(item.event));
}

// A loop has a handful of subscriptions, and searches them only when they change.
KovaEventLoopItem* find_item(const KovaEventLoop& loop, const KovaEventLoopObject* object) {
    for(KovaEventLoopItem& item : loop.items) {
        if(item.object == object) return &item;
    }
    return nullptr;
}

// Call this in a critical section.
void make_ready(KovaEventLoopItem& item) {
    kova_assert(item.owner);
    KovaEventLoop& loop = *item.owner;
    if(!loop.waiting_list.contains(item)) loop.waiting_list.push_back(item);
    wake(loop, KovaEventLoopFlagEvent);
}

void detach(KovaEventLoop& loop, KovaEventLoopItem& item) {
    const kova::CriticalSection critical;
    kova_check(item.owner == &loop && slot_of(item) == &item);
    slot_of(item) = nullptr;
    if(loop.waiting_list.contains(item)) loop.waiting_list.remove(item);
    loop.items.remove(item);
    item.owner = nullptr;
}

KovaEventLoopItem* take_ready_item(KovaEventLoop& loop) {
    const kova::CriticalSection critical;
    return loop.waiting_list.pop_front();
}

// An item whose level still holds goes behind those that are already waiting. One that has
// ended is not asked, since its callback may have freed the object too.
void prepare_next_pass(KovaEventLoop& loop, KovaEventLoopItem& served) {
    const kova::CriticalSection critical;
    if(served.owner && !is_edge(served) && level_holds(served)) make_ready(served);
    if(!loop.waiting_list.empty()) wake(loop, KovaEventLoopFlagEvent);
}

} // namespace

void kova::subscribe(KovaEventLoop* loop, KovaEventLoopObject* object,
                     const KovaEventLoopContract& contract, KovaEventLoopEvent event,
                     KovaEventLoopEventCallback callback, void* context) {
    check_owner(loop);
    kova_check(object && callback && !find_item(*loop, object));
    auto& item = *new KovaEventLoopItem{loop, event, object, &contract, callback, context};
    loop->items.push_back(item);

    const CriticalSection critical;
    kova_check(!slot_of(item));
    slot_of(item) = &item;
    if(!is_edge(item) && level_holds(item)) make_ready(item);
}

void kova_event_loop_unsubscribe(KovaEventLoop* loop, KovaEventLoopObject* object) {
    check_owner(loop);
    KovaEventLoopItem* const item = find_item(*loop, object);
    kova_check(item);
    detach(*loop, *item);
    if(item != loop->current_item) delete item;
}

bool kova_event_loop_is_subscribed(KovaEventLoop* loop, KovaEventLoopObject* object) {
    check_owner(loop);
    return find_item(*loop, object) != nullptr;
}

void kova_event_loop_link_notify(KovaEventLoopLink* link, KovaEventLoopEvent event) {
    kova_assert(link);
    if(!(event & KovaEventLoopEventMask)) kova_crash();

    // An event may name both kinds; each watcher hears of its own.
    const kova::CriticalSection critical;
    if(event & KovaEventLoopEventIn && link->item_in) make_ready(*link->item_in);
    if(event & KovaEventLoopEventOut && link->item_out) make_ready(*link->item_out);
}

void kova::event_loop::serve_ready_item(KovaEventLoop& loop) {
    KovaEventLoopItem* const item = take_ready_item(loop);
    if(!item) return;

    if(item->event & KovaEventLoopEventFlagOnce) detach(loop, *item);
    if(is_edge(*item) || level_holds(*item)) {
        loop.current_item = item;
        item->callback(item->object, item->callback_context);
        loop.current_item = nullptr;
    }

    prepare_next_pass(loop, *item);
    if(!item->owner) delete item;
}
