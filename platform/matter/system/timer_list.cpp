/*
 * Keeps timers in a linked list threaded through a fixed pool of nodes, so nothing is allocated. A
 * node comes from Create, is linked by Add, leaves by Remove or PopIfEarlier, and goes back
 * through Release or Invoke. Neither class takes a lock.
 */
#include "platform/matter/system/timer_list.h"

#include <algorithm>
#include <utility>

namespace chip::System {
namespace {

// Taking the link by reference makes the head and a middle node the same case. The removed node
// keeps its old `next` until Add or Release overwrites it.
TimerNode* Unlink(TimerNode*& link) {
    return link == nullptr ? nullptr : std::exchange(link, link->next);
}

} // namespace

TimerNode* TimerPool::Create(Layer& layer, Clock::Timestamp wakeTime, TimerCallback callback,
                             void* context) {
    const auto node = std::ranges::find(mNodes, nullptr, &TimerNode::layer);
    if(node == mNodes.end()) return nullptr;
    *node = {.wakeTime = wakeTime, .layer = &layer, .callback = callback, .context = context};
    return &*node;
}

void TimerPool::Release(TimerNode& node) {
    node = {};
}

void TimerPool::Invoke(TimerNode& node) {
    // Release wipes the callback and context, so they are copied first.
    const TimerNode due = node;
    Release(node);
    due.callback(due.layer, due.context);
}

void TimerList::Add(TimerNode& node) {
    TimerNode** link = &mHead;
    // With 100 and 200 queued, a new 100 goes between them.
    while(*link != nullptr && (*link)->wakeTime <= node.wakeTime) {
        link = &(*link)->next;
    }
    node.next = std::exchange(*link, &node);
}

TimerNode* TimerList::Remove(TimerCallback callback, void* context) {
    return Unlink(LinkTo(callback, context));
}

TimerNode* TimerList::PopIfEarlier(Clock::Timestamp threshold) {
    // Strictly earlier: a timer due at 500 stays for threshold 500 and leaves for 501.
    return mHead != nullptr && mHead->wakeTime < threshold ? Unlink(mHead) : nullptr;
}

uint32_t TimerList::GetRemainingTime(TimerCallback callback, void* context) {
    const TimerNode* node = LinkTo(callback, context);
    return node == nullptr ? 0 : TimeUntil(*node);
}

TimerNode*& TimerList::LinkTo(TimerCallback callback, void* context) {
    TimerNode** link = &mHead;
    while(*link != nullptr && ((*link)->callback != callback || (*link)->context != context)) {
        link = &(*link)->next;
    }
    return *link;
}

uint32_t TimeUntil(const TimerNode& node) {
    // One reading serves both the test and the subtraction, which therefore cannot wrap below
    // zero.
    const Clock::Timestamp now = Now();
    return node.wakeTime > now ? static_cast<uint32_t>(node.wakeTime - now) : 0;
}

} // namespace chip::System
