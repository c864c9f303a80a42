/// A value that one thread updates in place and others copy out whole. Cells last for ever, and
/// holding one for five seconds while another thread waits stops the system. Not for interrupts.
#pragma once

#include <cstddef>

struct KovaState;

/// The item starts out zero-filled.
KovaState* kova_state_alloc(size_t item_size);

/// Locks the cell and returns its item, to be changed until `kova_state_release`.
void* kova_state_acquire(KovaState* state);
void kova_state_release(KovaState* state);

/// Copies the item to `out`.
void kova_state_get(KovaState* state, void* out);
