/// The application core's hardware random-number generator.
#pragma once

#include <cstdint>

void kova_hal_random_init();

/// Fills the buffer with true random bytes. Any thread may call it; callers take turns.
void kova_hal_random_fill_buf(uint8_t* buf, uint32_t len);
