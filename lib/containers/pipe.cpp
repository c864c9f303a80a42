#include "lib/containers/pipe.h"

#include "lib/kova/core/check.h"
#include "lib/kova/core/mutex.h"
#include "lib/kova/core/semaphore.h"
#include "lib/kova/core/stream_buffer.h"
#include "lib/kova/core/thread.h"

/// Belongs to both sides, and goes with the last.
struct PipeShared {
    PipeShared(PipeSideReceiveSettings alice, PipeSideReceiveSettings bob)
        : to_bob(kova_stream_buffer_alloc(bob.capacity, bob.trigger_level)),
          to_alice(kova_stream_buffer_alloc(alice.capacity, alice.trigger_level)) {}

    kova::Owned<KovaStreamBuffer> to_bob;
    kova::Owned<KovaStreamBuffer> to_alice;

    // The pipe is open while these hold their tokens. They are semaphores so that a loop can watch
    // for the break, and there is one for each side because only one loop can watch each.
    kova::Owned<KovaSemaphore> instance_count{kova_semaphore_alloc(1, 1)};
    kova::Owned<KovaSemaphore> bobs_instance_count{kova_semaphore_alloc(1, 1)};

    kova::Owned<KovaMutex> state_transition{kova_mutex_alloc(KovaMutexTypeNormal)};
    int sides_alive = 2;
};

struct PipeSide {
    PipeRole role;
    PipeShared* shared;
    KovaStreamBuffer* sending;
    KovaStreamBuffer* receiving;

    KovaEventLoop* event_loop = nullptr;
    void* callback_context = nullptr;
    PipeSideCallback on_data_arrived = nullptr;
    PipeSideCallback on_space_freed = nullptr;
    PipeSideCallback on_pipe_broken = nullptr;

    KovaWait state_check_period = 100; ///< How often a stalled transfer looks for a break.
};

namespace {

KovaSemaphore* token_of(const PipeSide& side) {
    const PipeShared& shared = *side.shared;
    return (side.role == PipeRoleAlice ? shared.instance_count : shared.bobs_instance_count).get();
}

// Breaks the pipe, and returns whether the caller's side was the last.
bool leave(PipeShared& shared) {
    const kova::LockGuard lock{shared.state_transition};
    // The first side to leave takes both tokens, and the second finds none.
    (void)kova_semaphore_acquire(shared.instance_count.get(), 0);
    (void)kova_semaphore_acquire(shared.bobs_instance_count.get(), 0);
    return --shared.sides_alive == 0;
}

// Repeats `move`, a stream buffer's send or receive, until all has moved or the pipe is broken.
size_t transfer(const PipeSide& side, auto move, KovaStreamBuffer* stream, auto* bytes,
                size_t length) {
    size_t done = 0;
    while(done < length) {
        // Looking first leaves one more move for the other side's last words.
        const bool broken = pipe_state(&side) == PipeStateBroken;
        done += move(stream, bytes + done, length - done, broken ? 0 : side.state_check_period);
        if(broken) break;
    }
    return done;
}

void pipe_stdout_cb(const char* data, size_t size, void* context) {
    // Output for a broken pipe goes nowhere; its owner hears of the break.
    (void)pipe_send(static_cast<PipeSide*>(context), data, size);
}

size_t pipe_stdin_cb(char* buffer, size_t size, KovaWait /*timeout*/, void* context) {
    return pipe_receive(static_cast<PipeSide*>(context), buffer, size);
}

template <PipeSideCallback PipeSide::*kCallback>
void forward(KovaEventLoopObject* /*object*/, void* context) {
    auto* const side = static_cast<PipeSide*>(context);
    kova_check(side);
    if(side->*kCallback) (side->*kCallback)(side, side->callback_context);
}

void stop_watching(const PipeSide& side, KovaEventLoopObject* object) {
    if(kova_event_loop_is_subscribed(side.event_loop, object)) {
        kova_event_loop_unsubscribe(side.event_loop, object);
    }
}

void check_can_watch(const PipeSide* side, KovaEventLoopEvent flags) {
    kova_check(side && side->event_loop);
    kova_check((flags & KovaEventLoopEventMask) == 0);
}

} // namespace

PipeSideBundle pipe_alloc(size_t capacity, size_t trigger_level) {
    return pipe_alloc_ex({capacity, trigger_level}, {capacity, trigger_level});
}

PipeSideBundle pipe_alloc_ex(PipeSideReceiveSettings alice, PipeSideReceiveSettings bob) {
    auto* const shared = new PipeShared(alice, bob);
    KovaStreamBuffer* const to_bob = shared->to_bob.get();
    KovaStreamBuffer* const to_alice = shared->to_alice.get();
    return {
        .alices_side = new PipeSide{PipeRoleAlice, shared, to_bob, to_alice},
        .bobs_side = new PipeSide{PipeRoleBob, shared, to_alice, to_bob},
    };
}

void pipe_free(PipeSide* side) {
    kova_check(side && !side->event_loop);
    if(leave(*side->shared)) delete side->shared;
    delete side;
}

PipeState pipe_state(const PipeSide* side) {
    kova_check(side);
    const bool open = kova_semaphore_get_count(side->shared->instance_count.get()) == 1;
    return open ? PipeStateOpen : PipeStateBroken;
}

size_t pipe_send(PipeSide* side, const void* data, size_t length) {
    kova_check(side);
    return transfer(*side, kova_stream_buffer_send, side->sending,
                    static_cast<const std::byte*>(data), length);
}

size_t pipe_receive(PipeSide* side, void* buffer, size_t length) {
    kova_check(side);
    return transfer(*side, kova_stream_buffer_receive, side->receiving,
                    static_cast<std::byte*>(buffer), length);
}

size_t pipe_bytes_available(const PipeSide* side) {
    kova_check(side);
    return kova_stream_buffer_bytes_available(side->receiving);
}

size_t pipe_spaces_available(const PipeSide* side) {
    kova_check(side);
    return kova_stream_buffer_spaces_available(side->sending);
}

void pipe_install_as_stdio(PipeSide* side) {
    kova_check(side);
    kova_thread_set_stdout_callback(pipe_stdout_cb, side);
    kova_thread_set_stdin_callback(pipe_stdin_cb, side);
}

void pipe_attach_to_event_loop(PipeSide* side, KovaEventLoop* loop) {
    kova_check(side && loop && !side->event_loop);
    side->event_loop = loop;
}

void pipe_detach_from_event_loop(PipeSide* side) {
    kova_check(side && side->event_loop);
    stop_watching(*side, side->receiving);
    stop_watching(*side, side->sending);
    stop_watching(*side, token_of(*side));
    side->event_loop = nullptr;
}

void pipe_set_callback_context(PipeSide* side, void* context) {
    kova_check(side);
    side->callback_context = context;
}

void pipe_set_data_arrived_callback(PipeSide* side, PipeSideCallback callback,
                                    KovaEventLoopEvent flags) {
    check_can_watch(side, flags);
    stop_watching(*side, side->receiving);
    side->on_data_arrived = callback;
    if(!callback) return;
    kova_event_loop_subscribe_stream_buffer(side->event_loop, side->receiving,
                                            KovaEventLoopEventIn | flags,
                                            forward<&PipeSide::on_data_arrived>, side);
}

void pipe_set_space_freed_callback(PipeSide* side, PipeSideCallback callback,
                                   KovaEventLoopEvent flags) {
    check_can_watch(side, flags);
    stop_watching(*side, side->sending);
    side->on_space_freed = callback;
    if(!callback) return;
    kova_event_loop_subscribe_stream_buffer(side->event_loop, side->sending,
                                            KovaEventLoopEventOut | flags,
                                            forward<&PipeSide::on_space_freed>, side);
}

void pipe_set_broken_callback(PipeSide* side, PipeSideCallback callback, KovaEventLoopEvent flags) {
    check_can_watch(side, flags);
    stop_watching(*side, token_of(*side));
    side->on_pipe_broken = callback;
    if(!callback) return;
    kova_event_loop_subscribe_semaphore(side->event_loop, token_of(*side),
                                        KovaEventLoopEventOut | flags,
                                        forward<&PipeSide::on_pipe_broken>, side);
}
