/// The handshake from which both sides count the bytes of their frames.
#pragma once

#include "targets/k71/kova_hal/kova_hal_gpio.h"
#include "targets/k71/kova_hal/kova_hal_serial.h"

/// Asks the host for a handshake, with a short low pulse on the shared line.
void intercom_sync_request(const GpioPin* line);

/// Runs the handshake, for two seconds at most. Nothing else may use the port meanwhile.
bool intercom_sync_serial(KovaHalSerialHandle* serial);
