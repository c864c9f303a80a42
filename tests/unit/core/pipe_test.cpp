/*
 * Exercises a two-way pipe between threads, looking at both blocking transfers and event loop
 * callbacks. One thread usually plays the far side while the test body plays the near one, and
 * freeing a side is what breaks the pipe for the other. After a break a transfer returns the count
 * it managed, so the tests compare counts and pipe state. Timing and thread priorities matter,
 * because they decide which side acts first.
 */
#include "lib/containers/pipe.h"

#include <numeric>

#include "lib/kova/core/kernel.h"
#include "lib/kova/core/memmgr.h"
#include "lib/print/wrappers.h"
#include "tests/unit/harness/harness.h"

namespace {

std::string receive(PipeSide* side, size_t length) {
    std::string text(length, '\0');
    // A transfer cut short by a break returns fewer bytes than asked for, so the text shrinks to
    // what really arrived.
    text.resize(pipe_receive(side, text.data(), length));
    return text;
}

TEST(Pipe, CarriesMoreThanItHoldsInBothDirectionsAndLeaksNothing) {
    const size_t free_before = memmgr_get_free_heap();
    // The first settings describe the buffer that Alice reads and Bob fills, the second the
    // opposite one. That is why Alice sees 16 free bytes and Bob sees 4.
    const PipeSideBundle pipe =
        pipe_alloc_ex({.capacity = 4, .trigger_level = 1}, {.capacity = 16, .trigger_level = 1});
    EXPECT_EQ(pipe_spaces_available(pipe.alices_side), 16U);
    EXPECT_EQ(pipe_spaces_available(pipe.bobs_side), 4U);

    std::string message(200, '\0');
    // The bytes run from 0 to 199, so a lost or swapped byte shows, and zeros and values above 127
    // must pass unchanged.
    std::iota(message.begin(), message.end(), '\0');
    {
        // 200 bytes exceed both buffers, so a send can finish only while the other side is
        // reading. Without a second thread the first send would wait with no one to drain it.
        const harness::Thread echo([&] {
            const kova::Owned<PipeSide> bob{pipe.bobs_side};
            const std::string heard = receive(bob.get(), message.size());
            EXPECT_EQ(pipe_send(bob.get(), heard.data(), heard.size()), heard.size());
        });
        const kova::Owned<PipeSide> alice{pipe.alices_side};
        EXPECT_EQ(pipe_send(alice.get(), message.data(), message.size()), message.size());
        EXPECT_EQ(receive(alice.get(), message.size()), message);
    }
    // Both sides were owned inside the block above, so the heap is measured after they are freed.
    EXPECT_EQ(memmgr_get_free_heap(), free_before);
}

TEST(Pipe, ABreakEndsWaitingTransfersWithWhatHasMoved) {
    const PipeSideBundle pipe = pipe_alloc(4, 1);
    const harness::Thread bob([&] {
        EXPECT_EQ(pipe_send(pipe.bobs_side, "bye", 3), 3U);
        kova_delay_tick(250);
        pipe_free(pipe.bobs_side);
    });
    EXPECT_EQ(pipe_state(pipe.alices_side), PipeStateOpen);

    const uint32_t start = kova_get_tick();
    EXPECT_EQ(receive(pipe.alices_side, 10), "bye");
    // Bob leaves after about 250 ticks, yet the receive is expected to end at about 300: a waiting
    // transfer notices the break with a delay.
    EXPECT_NEAR(kova_get_tick() - start, 300, 2);
    EXPECT_EQ(pipe_state(pipe.alices_side), PipeStateBroken);
    // With no reader left, the send fills the 4 free bytes and returns instead of waiting for room
    // for the other two.
    EXPECT_EQ(pipe_send(pipe.alices_side, "hello?", 6), 4U);
}

TEST(Pipe, ServesAsAThreadsStandardInputAndOutput) {
    const PipeSideBundle pipe = pipe_alloc(16, 1);
    const harness::Thread shouter([&] {
        pipe_install_as_stdio(pipe.bobs_side);
        // The loop ends when the far side is freed, since a broken and drained pipe reads as EOF.
        for(int byte = __wrap_getchar(); byte != EOF; byte = __wrap_getchar()) {
            __wrap_putchar(std::toupper(byte));
        }
    });
    // The newline matters: thread output is buffered by line, so it is what pushes the answer into
    // the pipe.
    EXPECT_EQ(pipe_send(pipe.alices_side, "hey\n", 4), 4U);
    EXPECT_EQ(receive(pipe.alices_side, 4), "HEY\n");
    pipe_free(pipe.alices_side);
}

TEST(Pipe, AnEventLoopHearsOfDataOfRoomAndOfTheBreakOnEitherSide) {
    // Static because the callbacks are plain function pointers, which a lambda with captures
    // cannot become.
    static std::string trace;
    const auto on_data = [](PipeSide* side, void*) {
        // Asking for exactly what is available keeps the callback from blocking the loop. It then
        // removes itself, so the later bytes of "unheard" never enter the trace.
        trace += receive(side, pipe_bytes_available(side));
        pipe_set_data_arrived_callback(side, nullptr);
    };
    const auto on_room = [](PipeSide*, void*) { trace += " room"; };
    const auto on_break = [](PipeSide*, void* loop) {
        trace += " broken";
        kova_event_loop_stop(static_cast<KovaEventLoop*>(loop));
    };

    // The second round exchanges the sides, so both ends prove that they can drive an event loop.
    for(const bool swapped : {false, true}) {
        PipeSideBundle pipe = pipe_alloc(8, 1);
        if(swapped) std::swap(pipe.alices_side, pipe.bobs_side);
        const kova::Owned<KovaEventLoop> loop{kova_event_loop_alloc()};
        const kova::Owned<PipeSide> side{pipe.alices_side};
        pipe_attach_to_event_loop(side.get(), loop.get());
        pipe_set_callback_context(side.get(), loop.get());
        pipe_set_data_arrived_callback(side.get(), on_data);
        pipe_set_space_freed_callback(side.get(), on_room, KovaEventLoopEventFlagEdge);
        pipe_set_broken_callback(side.get(), on_break, KovaEventLoopEventFlagOnce);
        // This byte occupies the outgoing buffer, so that the peer's one-byte receive later frees
        // space and causes "room".
        EXPECT_EQ(pipe_send(side.get(), "?", 1), 1U);

        const auto talk = [&] {
            const kova::Owned<PipeSide> other{pipe.bobs_side};
            EXPECT_EQ(pipe_send(other.get(), "data", 4), 4U);
            // Only what fits moves before the other side leaves.
            (void)pipe_send(other.get(), "unheard", 7);
            receive(other.get(), 1);
        };
        // Low priority lets the loop handle an event before the peer takes its next step, which
        // keeps the trace in order: data, then room, then the break when the peer's side is freed.
        const harness::Thread peer(talk, KovaThreadPriorityLow);
        trace.clear();
        kova_event_loop_run(loop.get());
        EXPECT_EQ(trace, "data room broken");
        // The side is destroyed before the loop, in reverse order of declaration, so the tie
        // between them is undone while both exist.
        pipe_detach_from_event_loop(side.get());
    }
}

} // namespace
