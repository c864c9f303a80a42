/// How the heap tells the per-thread accounting what it does. Call these with the scheduler locked.
#pragma once

#include <cstddef>

void memmgr_heap_init_trace();

/// `size` includes the block's header.
void traceMALLOC(void* memory, size_t size);
void traceFREE(void* memory);
