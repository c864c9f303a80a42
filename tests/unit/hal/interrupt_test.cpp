/*
 * Raises interrupts by setting them pending and checks who is called, when, and what is reported
 * if nobody should be. Handlers are installed in slots through the HAL, while the tests trigger
 * them directly through the interrupt controller. An occupied slot refuses a second handler, so
 * tests that reuse a slot empty it after each round. Where a critical section is open, it shows
 * which priorities are held back and which break through.
 */
#include <functional>
#include <utility>

#include "lib/kova/core/event_flag.h"
#include "lib/kova/core/kernel.h"
#include "lib/kova/core/message_queue.h"
#include "lib/kova/core/semaphore.h"
#include "lib/kova/core/stream_buffer.h"
#include "platform/soc/cpu/nvic.h"
#include "targets/k71/kova_hal/kova_hal_cortex.h"
#include "targets/k71/kova_hal/kova_hal_interrupt.h"
#include "tests/unit/harness/harness.h"

// Declared by hand so that the test can call it directly; the C linkage has to match its
// definition.
extern "C" void assertEFM(const char* file, int line);

namespace {

constexpr cpu::Irq kTimer0 = 2;

using harness::count;

TEST(Interrupt, SlotServesOnlyRequestsMadeWhileItIsInstalled) {
    const std::pair<KovaHalInterruptId, cpu::Irq> slots[] = {
        {KovaHalInterruptIdTimer0, 2}, {KovaHalInterruptIdTimer1, 3}, {KovaHalInterruptIdTimer2, 4},
        {KovaHalInterruptIdTimer3, 5}, {KovaHalInterruptIdQEI, 49},
    };
    for(const auto& [slot, irq] : slots) {
        int calls = 0;
        // Requested before a handler exists. Installing one must discard this old request rather
        // than serve it at once.
        cpu::set_pending(irq);
        kova_hal_interrupt_set_isr(slot, count, &calls);
        EXPECT_EQ(calls, 0);

        cpu::set_pending(irq);
        EXPECT_EQ(calls, 1);

        // Done twice to show that emptying an empty slot is allowed.
        kova_hal_interrupt_set_isr(slot, nullptr, nullptr);
        kova_hal_interrupt_set_isr(slot, nullptr, nullptr);
        cpu::set_pending(irq);
        EXPECT_EQ(calls, 1);
    }
}

TEST(Interrupt, OnlyKamiSamaBreaksIntoACriticalSection) {
    // On this core a lower number is more urgent. The critical section masks 7 and 13 but lets 4
    // through.
    const std::pair<KovaHalInterruptPriority, int> priorities[] = {
        {KovaHalInterruptPriorityLowest, 13},
        {KovaHalInterruptPriorityHighest, 7},
        {KovaHalInterruptPriorityKamiSama, 4},
    };
    for(const auto& [priority, number] : priorities) {
        int calls = 0;
        kova_hal_interrupt_set_isr_ex(KovaHalInterruptIdTimer0, priority, count, &calls);
        EXPECT_EQ(cpu::interrupt_priority(kTimer0), number);
        {
            const kova::CriticalSection critical;
            cpu::set_pending(kTimer0);
            EXPECT_EQ(calls, priority == KovaHalInterruptPriorityKamiSama ? 1 : 0);
        }
        // A masked request is only delayed: it is served when the critical section ends, so the
        // total is 1 for every priority.
        EXPECT_EQ(calls, 1);
        kova_hal_interrupt_set_isr(KovaHalInterruptIdTimer0, nullptr, nullptr);
    }
}

// It breaks into the kernel's own lock, so every call that an interrupt may make refuses it, even
// where it would do no harm.
TEST(Interrupt, KamiSamaMayNotCallTheKernel) {
    const kova::Owned<KovaSemaphore> semaphore{kova_semaphore_alloc(1, 0)};
    kova::Queue<int> queue(1);
    const kova::Owned<KovaStreamBuffer> stream{kova_stream_buffer_alloc(4, 1)};
    const kova::Owned<KovaEventFlag> group{kova_event_flag_alloc()};
    const KovaThreadId self = kova_thread_get_current_id();
    const std::function<void()> calls[] = {
        // None of them returns.
        [&] { (void)kova_semaphore_release(semaphore.get()); },
        [&] { (void)queue.put(1, 0); },
        [&] { (void)kova_stream_buffer_send(stream.get(), "x", 1, 0); },
        [&] { kova_event_flag_set(group.get(), 0x1); },
        [&] { kova_thread_flags_set(self, 0x1); },
        [] { kova_get_tick(); },
    };
    for(const std::function<void()>& call : calls) {
        // The slot takes a plain function pointer and a void pointer, so the address of the
        // std::function travels as the context. The const removed for that is put back inside the
        // handler.
        kova_hal_interrupt_set_isr_ex(
            KovaHalInterruptIdTimer0, KovaHalInterruptPriorityKamiSama,
            [](void* body) { (*static_cast<const std::function<void()>*>(body))(); },
            const_cast<std::function<void()>*>(&call));
        EXPECT_CRASH(
            {
                const kova::CriticalSection critical;
                cpu::set_pending(kTimer0);
            },
            "\\[ISR TIMER0] FreeRTOS Assert");
        kova_hal_interrupt_set_isr(KovaHalInterruptIdTimer0, nullptr, nullptr);
    }
}

TEST(Interrupt, MisusedSlotStopsTheSystem) {
    kova_hal_interrupt_set_isr(KovaHalInterruptIdTimer1, count, nullptr);
    EXPECT_CRASH(kova_hal_interrupt_set_isr(KovaHalInterruptIdTimer1, count, nullptr),
                 "kova_check failed");
    EXPECT_CRASH(kova_hal_interrupt_set_isr(KovaHalInterruptIdMax, count, nullptr),
                 "kova_check failed");
    // The value 4 is not an accepted priority.
    EXPECT_CRASH(kova_hal_interrupt_set_isr_ex(KovaHalInterruptIdTimer0,
                                               KovaHalInterruptPriority{4}, count, nullptr),
                 "kova_check failed");
}

TEST(Interrupt, TimeInHandlersAddsUp) {
    const uint32_t before = kova_hal_interrupt_get_time_in_isr_total();
    kova_hal_cortex_delay_us(100);
    harness::in_interrupt([] { kova_hal_cortex_delay_us(200); });
    // Only the 200 us inside the handler count, which is 36,000 cycles at 180 per microsecond,
    // with 900 allowed either way. Adding the 100 us spent outside would give 54,000. The unsigned
    // difference stays right if the total wraps.
    EXPECT_NEAR(kova_hal_interrupt_get_time_in_isr_total() - before, 200 * 180, 5 * 180);
}

TEST(Interrupt, VectorsThatMustNeverFireAreReportedByName) {
    // Enabling comes first, so that the request is taken as soon as it is made.
    const auto raise = [](cpu::Irq irq) {
        cpu::enable_interrupt(irq);
        cpu::set_pending(irq);
    };
    const std::pair<cpu::Irq, const char*> vectors[] = {
        {2, R"(\[ISR TIMER0\] kova_check failed)"},
        {10, R"(\[ISR UDMA1\] Fatal Error)"},
        {31, R"(\[ISR GPDMA\] Fatal Error)"},
        {19, R"(\[ISR ULP_EGPIO_GROUP\] Not implemented)"},
        {51, R"(\[ISR EGPIO_GROUP_1\] Not implemented)"},
    };
    for(const auto& [irq, report] : vectors) {
        EXPECT_CRASH(raise(irq), report);
    }
    // Stands outside EXPECT_CRASH because this one must return quietly.
    raise(6);

    // Numbers without a name give a null pointer, including 255 at the top of the type. The plus
    // sign makes the message print a number rather than a character.
    for(const uint8_t unnamed : {0, 1, 7, 16, 46, 91, 255}) {
        EXPECT_EQ(kova_hal_interrupt_get_name(unnamed), nullptr) << +unnamed;
    }
}

TEST(Interrupt, SdkAssertionEndsInACrash) {
    EXPECT_CRASH(assertEFM("pool.c", 1), "AssertEFM");
}

} // namespace
