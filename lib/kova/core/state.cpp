#include "lib/kova/core/state.h"

#include <cstring>

#include "lib/kova/core/check.h"
#include "lib/kova/core/mutex.h"
#include "lib/kova/core/trailing_storage_i.h"

struct KovaState {
    explicit KovaState(std::span<std::byte> storage) : item(storage) {}

    kova::Owned<KovaMutex> mutex{kova_mutex_alloc(KovaMutexTypeNormal)};
    std::span<std::byte> item;
};

namespace {

constexpr KovaWait kLockTimeoutMs = 5000;

void kova_state_lock(KovaState* state) {
    kova_check(state);
    kova_check(kova_mutex_acquire(state->mutex.get(), kLockTimeoutMs) == KovaStatusOk);
}

void kova_state_unlock(KovaState* state) {
    kova_check(state);
    kova_check(kova_mutex_release(state->mutex.get()) == KovaStatusOk);
}

} // namespace

KovaState* kova_state_alloc(size_t item_size) {
    kova_check(item_size > 0);
    return kova::new_with_storage<KovaState>(item_size);
}

void* kova_state_acquire(KovaState* state) {
    kova_state_lock(state);
    return state->item.data();
}

void kova_state_release(KovaState* state) {
    kova_state_unlock(state);
}

void kova_state_get(KovaState* state, void* out) {
    kova_check(state && out);
    const kova::LockGuard lock{state->mutex.get(), kLockTimeoutMs};
    std::memcpy(out, state->item.data(), state->item.size());
}
