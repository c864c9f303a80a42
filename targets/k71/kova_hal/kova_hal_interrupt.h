/// The priority scheme, the interrupt slots that drivers attach to, and the names of exceptions.
///
/// Every handler runs on the one 512-byte main stack.
#pragma once

#include <cstdint>

enum KovaHalInterruptId : uint8_t {
    KovaHalInterruptIdTimer0,
    KovaHalInterruptIdTimer1,
    KovaHalInterruptIdTimer2,
    KovaHalInterruptIdTimer3,
    KovaHalInterruptIdQEI,
    KovaHalInterruptIdMax,
};

/// Handlers from Lowest to Highest may use the interrupt-safe kernel calls.
enum KovaHalInterruptPriority : int8_t {
    KovaHalInterruptPriorityLowest = -3,
    KovaHalInterruptPriorityLower = -2,
    KovaHalInterruptPriorityLow = -1,
    KovaHalInterruptPriorityNormal = 0,
    KovaHalInterruptPriorityHigh = 1,
    KovaHalInterruptPriorityHigher = 2,
    KovaHalInterruptPriorityHighest = 3,
    /// Runs even inside critical sections, and so must never call the kernel.
    KovaHalInterruptPriorityKamiSama = 6,
};

using KovaHalInterruptISR = void (*)(void* context);

/// Sets the priorities of the kernel's exceptions and gives each kind of fault its own handler.
void kova_hal_interrupt_init();

/// As `kova_hal_interrupt_set_isr_ex`, at normal priority.
void kova_hal_interrupt_set_isr(KovaHalInterruptId index, KovaHalInterruptISR isr, void* context);

/// Installs a handler in a free slot and enables its interrupt, or frees the slot if `isr` is null.
/// Installing into an occupied slot stops the system. Two callers must not change one slot at once.
void kova_hal_interrupt_set_isr_ex(KovaHalInterruptId index, KovaHalInterruptPriority priority,
                                   KovaHalInterruptISR isr, void* context);

/// The processor cycles spent in slot handlers and in the tick since boot. The count wraps.
uint32_t kova_hal_interrupt_get_time_in_isr_total();

/// The name of an exception (chip interrupt n is exception n + 16), or null if it has none.
const char* kova_hal_interrupt_get_name(uint8_t exception_number);
