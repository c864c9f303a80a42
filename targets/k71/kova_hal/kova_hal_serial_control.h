/// Decides who owns each serial port, and which port carries the log.
///
/// One thread makes every change, and callers wait for it: none of this works in an interrupt.
#pragma once

#include <cstdint>

#include "targets/k71/kova_hal/kova_hal_serial.h"

/// Starts the thread. Call it once.
void kova_hal_serial_control_init();

/// Takes a port for exclusive use, or returns null if it has an owner. The port comes closed, for
/// the owner to open with `kova_hal_serial_init`. If it carried the log, the log loses its output.
KovaHalSerialHandle* kova_hal_serial_control_acquire(KovaHalSerialId id);

/// Routes the log to a port, whenever that port has no owner, at 9,600 to 4,000,000 baud.
/// `KovaHalSerialIdMax` means no port. Before `kova_hal_serial_control_init` it does nothing.
void kova_hal_serial_control_set_logging_config(KovaHalSerialId id, uint32_t baud_rate);
