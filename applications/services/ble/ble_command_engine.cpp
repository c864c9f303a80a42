#include "applications/services/ble/ble_command_engine.h"

#include "lib/kova/core/check.h"

bool ble_command_engine_run(const BleCommandEngine* engine, BleIntercomFrameGeneric* frame,
                            Ble* ble) {
    kova_assert(engine && frame && ble);
    const BleIntercomFrameHeader& header = frame->header;
    kova_assert(header.command != 0 && header.command < engine->commands.size());

    const BleCommandItem& item = engine->commands[header.command];
    if(header.frame_type == BleIntercomFrameTypeRequest && item.request) {
        return item.request(frame, ble);
    }
    if(header.frame_type == BleIntercomFrameTypeResponse && item.response) {
        return item.response(frame, ble);
    }
    kova_crash("Unknown frame");
}
