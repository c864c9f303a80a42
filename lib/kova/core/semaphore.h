/// Binary and counting semaphores, which an event loop can watch. All but allocating and freeing
/// is safe in interrupts.
#pragma once

#include "lib/kova/core/base.h"
#include "lib/kova/core/owned.h"

struct KovaSemaphore;

KovaSemaphore* kova_semaphore_alloc(uint32_t max_count, uint32_t initial_count);

/// No event loop may still be watching it.
void kova_semaphore_free(KovaSemaphore* semaphore);

template <>
struct kova::Free<KovaSemaphore> : kova::FreeWith<kova_semaphore_free> {};

/// Fails with ErrorResource (time-out 0) or ErrorTimeout. In an interrupt any time-out but zero is
/// an ErrorParameter.
[[nodiscard]] KovaStatus kova_semaphore_acquire(KovaSemaphore* semaphore, KovaWait timeout);

/// Fails with ErrorResource when the count is at its maximum.
[[nodiscard]] KovaStatus kova_semaphore_release(KovaSemaphore* semaphore);

uint32_t kova_semaphore_get_count(const KovaSemaphore* semaphore);

/// How far the count is below its maximum.
uint32_t kova_semaphore_get_space(const KovaSemaphore* semaphore);
