/// The rotary encoder. A turn is reported at its first count and then every 10 ms while it lasts.
#pragma once

#include <cstdint>

/// Gets the counts since the previous report, never zero. It runs in the encoder's interrupt, where
/// only the interrupt-safe kernel calls are allowed.
using KovaHalQeiDeltaPosCallback = void (*)(int16_t delta, void* context);

/// Sets up the pins, the decoder and its interrupt. Call it once.
void kova_hal_qei_init();

/// The callback must not be null.
void kova_hal_qei_set_delta_pos_callback(KovaHalQeiDeltaPosCallback callback, void* context);
