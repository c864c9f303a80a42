#pragma once

#include <array>
#include <cstddef>

#include "platform/matter/system/clock.h"
#include "platform/matter/system/layer.h"

namespace chip::System {

struct TimerNode {
    Clock::Timestamp wakeTime = 0;
    Layer* layer = nullptr; ///< Null while the node is free.
    TimerCallback callback = nullptr;
    void* context = nullptr;
    TimerNode* next = nullptr;
};

class TimerPool {
public:
    static constexpr size_t kCapacity = 32;

    /// Null if every node is taken.
    TimerNode* Create(Layer& layer, Clock::Timestamp wakeTime, TimerCallback callback,
                      void* context);
    void Release(TimerNode& node);

    /// Releases the node and then calls it back, so that the callback can have the node again.
    void Invoke(TimerNode& node);

private:
    std::array<TimerNode, kCapacity> mNodes{};
};

/// Timers in the order in which they come due; those due together, in the order of their adding.
class TimerList {
public:
    void Add(TimerNode& node);

    /// Takes the timer out of the list. Null if there is none.
    TimerNode* Remove(TimerCallback callback, void* context);

    /// Takes the earliest timer out of the list if it is due before `threshold`.
    TimerNode* PopIfEarlier(Clock::Timestamp threshold);

    const TimerNode* Earliest() const { return mHead; }

    /// In milliseconds; 0 for a timer that is due or absent.
    uint32_t GetRemainingTime(TimerCallback callback, void* context);

private:
    /// The link that points at the timer, or the null one at the end of the list.
    TimerNode*& LinkTo(TimerCallback callback, void* context);

    TimerNode* mHead = nullptr;
};

/// The milliseconds until the timer is due, or 0 if it is.
uint32_t TimeUntil(const TimerNode& node);

} // namespace chip::System
