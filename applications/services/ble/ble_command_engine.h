/// Finds the handler of a frame in a table that its command indexes.
#pragma once

#include "applications/services/ble/ble.h"
#include "applications/services/ble/ble_intercom.h"

/// A request's handler turns the frame into the reply and sends it. Both kinds return success.
using BleRequestCommandHandler = bool (*)(BleIntercomFrameGeneric* frame, Ble* ble);
using BleResponseCommandHandler = BleRequestCommandHandler;

struct BleCommandItem {
    BleRequestCommandHandler request;
    BleResponseCommandHandler response;
};

/// The table must outlive the engine.
struct BleCommandEngine {
    std::span<const BleCommandItem> commands;
};

/// The command must have a row. If that has no handler for the frame's type, the system stops.
[[nodiscard]] bool ble_command_engine_run(const BleCommandEngine* engine,
                                          BleIntercomFrameGeneric* frame, Ble* ble);
