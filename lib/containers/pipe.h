/// A two-way byte channel between two parties, Alice and Bob, each in a thread of its own.
///
/// Each side is freed by its holder. The side that remains then sees the pipe as broken: it can
/// still read what was sent, and its transfers no longer wait for ever.
#pragma once

#include "lib/kova/core/event_loop.h"

struct PipeSide;

enum PipeRole : uint8_t {
    PipeRoleAlice,
    PipeRoleBob,
};

enum PipeState : uint8_t {
    PipeStateOpen,
    PipeStateBroken,
};

/// The stream buffer that one side reads from.
struct PipeSideReceiveSettings {
    size_t capacity;
    size_t trigger_level;
};

struct PipeSideBundle {
    PipeSide* alices_side;
    PipeSide* bobs_side;
};

using PipeSideCallback = void (*)(PipeSide* side, void* context);

PipeSideBundle pipe_alloc(size_t capacity, size_t trigger_level);
PipeSideBundle pipe_alloc_ex(PipeSideReceiveSettings alice, PipeSideReceiveSettings bob);

/// Frees one side, which must not be attached to an event loop.
void pipe_free(PipeSide* side);

template <>
struct kova::Free<PipeSide> : kova::FreeWith<pipe_free> {};

PipeState pipe_state(const PipeSide* side);

/// These wait until all `length` bytes have moved. A smaller result means that the pipe is broken.
[[nodiscard]] size_t pipe_send(PipeSide* side, const void* data, size_t length);
[[nodiscard]] size_t pipe_receive(PipeSide* side, void* buffer, size_t length);

/// How much can be received, and sent, without waiting.
size_t pipe_bytes_available(const PipeSide* side);
size_t pipe_spaces_available(const PipeSide* side);

/// Makes the side the calling thread's standard input and output.
void pipe_install_as_stdio(PipeSide* side);

/// From here on, everything is for the thread that owns the loop.
void pipe_attach_to_event_loop(PipeSide* side, KovaEventLoop* loop);

/// Also ends the three callbacks.
void pipe_detach_from_event_loop(PipeSide* side);

void pipe_set_callback_context(PipeSide* side, void* context);

/// These need an attached side. `flags` may hold the loop's Edge and Once flags, and a null
/// callback ends the subscription.
void pipe_set_data_arrived_callback(PipeSide* side, PipeSideCallback callback,
                                    KovaEventLoopEvent flags = {});
void pipe_set_space_freed_callback(PipeSide* side, PipeSideCallback callback,
                                   KovaEventLoopEvent flags = {});
void pipe_set_broken_callback(PipeSide* side, PipeSideCallback callback,
                              KovaEventLoopEvent flags = {});
