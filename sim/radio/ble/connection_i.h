/// What the files that make up the connection share.
#pragma once

#include "sim/console.h"
#include "sim/radio/ble/connection.h"

namespace sim::radio::ble {

/// What the phone has asked of the firmware.
enum class Request : uint8_t {
    None,
    Write,
    Pairing,
    Key,
};

struct Connection {
    Central* phone;
    RsiAddress address;
    uint16_t mtu = kRsiBleDefaultMtu;
    bool encrypted = false;
    Request request = Request::None;

    /// The write that waits for its answer.
    uint16_t written_handle = 0;
    Bytes written_value;
    bool indicating = false;

    /// The key that the phone expects, or that a pairing is about to hand out.
    LongTermKey key = {};
};

extern std::optional<Connection> connection;

template <typename Record>
void post(RsiBleEvent event, const Record& record, uint16_t status = 0) {
    post_record(Source::Bluetooth, uint32_t{status} << 16 | static_cast<uint16_t>(event), record);
}

/// Notes a request, and starts the phone's wait for its answer.
void begin_request(Request request);

/// Ends that wait. Returns false if the phone is not waiting for that kind of answer.
bool take_request(Request request);

/// Calls `step` after a while, unless the connection ends first. One step can wait at a time.
void after(Duration delay, void (*step)());

/// Has the phone confirm an indication, a moment from now.
void schedule_confirmation();

enum class Reason : uint16_t {
    RemoteUser = 0x4E13,
    LocalHost = 0x4E16,
    WrongKey = 0x4E3D,
};

/// Ends the connection and tells both sides.
void drop(Reason reason);

} // namespace sim::radio::ble
