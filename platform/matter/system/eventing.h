#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "platform/matter/core/error.h"

namespace chip::System {

/// A small lambda as plain bytes, so that it can travel through the event queue.
class LambdaBridge {
public:
    template <typename Lambda>
    static LambdaBridge Of(const Lambda& lambda) {
        static_assert(std::is_trivially_copyable_v<Lambda>);
        static_assert(sizeof(Lambda) <= sizeof(mCaptures));
        static_assert(alignof(Lambda) <= alignof(uint64_t));
        LambdaBridge bridge{};
        bridge.mCall = [](const void* captures) { (*static_cast<const Lambda*>(captures))(); };
        std::memcpy(bridge.mCaptures.data(), &lambda, sizeof(Lambda));
        return bridge;
    }

    void operator()() const { mCall(mCaptures.data()); }

private:
    void (*mCall)(const void* captures);
    alignas(uint64_t) std::array<std::byte, 24> mCaptures;
};

/// What the lower layers need of the event loop. The device layer defines these.
namespace PlatformEventing {

/// Runs the lambda in the event loop. Any thread may call it.
CHIP_ERROR ScheduleLambda(const LambdaBridge& lambda);

/// Arms the one timer of the event loop.
CHIP_ERROR StartTimer(uint32_t delayMs);

/// Stops the system unless the calling thread holds the stack lock.
void AssertStackLocked();

} // namespace PlatformEventing
} // namespace chip::System
