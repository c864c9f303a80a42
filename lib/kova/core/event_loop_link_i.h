/// How a kernel object and the event loops that watch it find each other.
#pragma once

#include "lib/kova/core/check.h"
#include "lib/kova/core/event_loop.h"

struct KovaEventLoopItem;

/// Every kernel object embeds one, and so cannot be freed while a loop watches it.
struct KovaEventLoopLink {
    ~KovaEventLoopLink() { kova_check(!item_in && !item_out); }

    KovaEventLoopItem* item_in = nullptr;
    KovaEventLoopItem* item_out = nullptr;
};

/// Tells the loop that watches for In or for Out, if there is one. Safe in any context.
void kova_event_loop_link_notify(KovaEventLoopLink* link, KovaEventLoopEvent event);

/// What a loop needs to know of a type of object in order to watch it.
struct KovaEventLoopContract {
    KovaEventLoopLink* (*get_link)(KovaEventLoopObject* object);
    bool (*get_level)(KovaEventLoopObject* object, KovaEventLoopEvent event);
};

namespace kova {

/// The contract of a type that has an `event_loop_link`, given its functions that count what there
/// is to take and what room there is.
template <typename T, auto get_count, auto get_space>
inline constexpr KovaEventLoopContract kContractOf{
    .get_link =
        [](KovaEventLoopObject* object) {
            kova_assert(object);
            return &static_cast<T*>(object)->event_loop_link;
        },
    .get_level =
        [](KovaEventLoopObject* object, KovaEventLoopEvent event) {
            kova_assert(object);
            if(event == KovaEventLoopEventIn) return get_count(static_cast<T*>(object)) > 0;
            if(event == KovaEventLoopEventOut) return get_space(static_cast<T*>(object)) > 0;
            kova_crash();
        },
};

void subscribe(KovaEventLoop* loop, KovaEventLoopObject* object,
               const KovaEventLoopContract& contract, KovaEventLoopEvent event,
               KovaEventLoopEventCallback callback, void* context);

} // namespace kova
