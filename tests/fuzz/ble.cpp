/*
 * Turns fuzz input into Bluetooth LE traffic from both sides: framed messages on the host's
 * channel, and text commands that drive the simulated phones. Each sender takes its choices from
 * the front of the input, uses what remains as data, and then lets a few milliseconds run.
 */
#include "tests/fuzz/ble.h"

#include "sim/console.h"
#include "tests/fuzz/board.h"

namespace fuzz {
namespace {

constexpr size_t kPhones = 3;

constexpr std::string_view kActions[] = {"connect",  "pair",      "encrypt", "disconnect",
                                         "services", "tune",      "stall",   "mtu",
                                         "read",     "subscribe", "write"};

// The input chooses by position, so inserting or moving an entry changes what existing inputs do.
constexpr std::string_view kCharacteristics[] = {
    "6E400002-B5A3-F393-E0A9-E50E24DCCA9E",
    "6E400003-B5A3-F393-E0A9-E50E24DCCA9E",
    "6E400004-B5A3-F393-E0A9-E50E24DCCA9E",
    "0000FFE2-0000-1000-8000-00805F9B34FB",
    "0000FFE1-0000-1000-8000-00805F9B34FB",
    "AF569D01-716A-452D-BE64-66E465766C29",
    "2A19",
    "2BED",
    "2A25",
    "2A26",
    "2A27",
    "2A00",
    "2902",
};

Bytes message(View bytes) {
    // The two takes must stay in this order and come before `bytes.size()`, which counts only the
    // data left. Five input bytes thus give a length of 1.
    constexpr uint8_t kSuccess = 1;
    const Bytes start = sized(take(bytes, 3), 4), service = little_endian(take(bytes), 2);
    return join({start, service, Bytes{kSuccess, 0}, little_endian(bytes.size(), 4), bytes});
}

} // namespace

void send_ble(View bytes) {
    send_frame(IntercomChannelIdBle, message(bytes));
    run(5ms);
}

void phone_acts(View bytes) {
    const uint8_t choice = take(bytes);
    // Values 11 to 15 wrap round to the first five actions. For example, 0x2B means phone 2 and 11
    // % 11 = 0, connect.
    const std::string_view action = kActions[choice % 16 % std::size(kActions)];
    std::string line =
        "phone " + sim::to_decimal(choice / 16 % kPhones) + " " + std::string(action);
    if(action == "mtu") line += " " + sim::to_decimal(take<uint16_t>(bytes));
    if(action == "read" || action == "subscribe" || action == "write") {
        line += " " + std::string(kCharacteristics[take(bytes) % std::size(kCharacteristics)]);
    }
    command(line, action == "write" ? bytes : View());
    run(10ms);
}

void expect_ble_status() {
    constexpr uint8_t kSystem = 1, kRequest = 1, kResponse = 2, kGetStatus = 4;
    expect_answer("the BLE service", [] {
        return is_answered(IntercomChannelIdBle, message(Bytes{kSystem, kRequest, kGetStatus})) &&
               contains(received(IntercomChannelIdBle), Bytes{kSystem, kResponse, kGetStatus});
    });
}

} // namespace fuzz
