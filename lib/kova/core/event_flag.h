/// Groups of 24 flags that any number of threads can wait on. Results are flag words, or a
/// `KovaFlag` error.
#pragma once

#include "lib/kova/core/base.h"
#include "lib/kova/core/owned.h"

struct KovaEventFlag;

KovaEventFlag* kova_event_flag_alloc();
void kova_event_flag_free(KovaEventFlag* group);

template <>
struct kova::Free<KovaEventFlag> : kova::FreeWith<kova_event_flag_free> {};

/// Returns the group's flags afterwards. From an interrupt the kernel's timer task makes the
/// change a moment later, and the result is `flags`.
uint32_t kova_event_flag_set(KovaEventFlag* group, uint32_t flags);

/// Returns the group's flags before. From an interrupt the change is deferred in the same way.
uint32_t kova_event_flag_clear(KovaEventFlag* group, uint32_t flags);

/// Waits for any or all of `flags`, and clears them unless `KovaFlagNoClear` is among the options.
/// Returns the group's flags as they were before that. Not for interrupts.
uint32_t kova_event_flag_wait(KovaEventFlag* group, uint32_t flags, uint32_t options,
                              KovaWait timeout);
