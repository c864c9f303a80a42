/// The requests that the thread "SerialControlDriver" serves.
#pragma once

#include <cstdint>

#include "targets/k71/kova_hal/kova_hal_serial.h"

enum KovaHalSerialControlMessageType : uint8_t {
    /// Ends the loop once its queue is empty. A service may not end, so that stops the system.
    KovaHalSerialControlMessageTypeStop,
    /// From a `KovaHalSerialId` to a `KovaHalSerialHandle*`.
    KovaHalSerialControlMessageTypeAcquire,
    /// Takes the `KovaHalSerialHandle*` of an open port, and closes and frees that.
    KovaHalSerialControlMessageTypeRelease,
    /// From a `KovaHalSerialId` to a `bool`.
    KovaHalSerialControlMessageTypeIsBusy,
    /// Takes a `KovaHalSerialControlMessageInputLogging`.
    KovaHalSerialControlMessageTypeLogging,
};

struct KovaHalSerialControlMessageInputLogging {
    KovaHalSerialId id;
    uint32_t baud_rate;
};

/// Has the thread serve one request, and waits for that. The pointers are to the types above.
void kova_hal_serial_control_request(KovaHalSerialControlMessageType type, const void* input,
                                     void* output);
