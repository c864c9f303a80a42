/// Byte streams for one writer and one reader at a time. Either may be an interrupt, which never
/// waits. An event loop can watch one.
#pragma once

#include "lib/kova/core/base.h"
#include "lib/kova/core/owned.h"

struct KovaStreamBuffer;

/// Holds exactly `size` bytes. A waiting reader is woken once `trigger_level` bytes have gathered.
KovaStreamBuffer* kova_stream_buffer_alloc(size_t size, size_t trigger_level);

/// No event loop may still be watching it.
void kova_stream_buffer_free(KovaStreamBuffer* stream);

template <>
struct kova::Free<KovaStreamBuffer> : kova::FreeWith<kova_stream_buffer_free> {};

/// Waits until everything fits or the time is up, then writes what fits and returns that count.
[[nodiscard]] size_t kova_stream_buffer_send(KovaStreamBuffer* stream, const void* data,
                                             size_t length, KovaWait timeout);

/// Takes up to `length` bytes and returns the count. It waits only if the stream is empty.
[[nodiscard]] size_t kova_stream_buffer_receive(KovaStreamBuffer* stream, void* data, size_t length,
                                                KovaWait timeout);

size_t kova_stream_buffer_bytes_available(const KovaStreamBuffer* stream);
size_t kova_stream_buffer_spaces_available(const KovaStreamBuffer* stream);

/// Drops every byte. Fails with `KovaStatusError` while a thread waits on the stream.
[[nodiscard]] KovaStatus kova_stream_buffer_reset(KovaStreamBuffer* stream);
