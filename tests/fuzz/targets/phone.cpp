// Phones, of which the one numbered 1 is bonded. The host sends only sound messages here, though
// at any time, so nothing may stop the device.

#include "tests/fuzz/ble.h"
#include "tests/fuzz/board.h"
#include "tests/fuzz/target.h"

namespace fuzz {
namespace {

constexpr uint8_t kSystem = 1, kService = 2, kRequest = 1, kResponse = 2;
constexpr uint8_t kEnable = 2, kDisable = 3, kForgetPairing = 6, kUpdate = 3;
constexpr uint8_t kServices = 5;

template <uint8_t kCommand>
void system_command(View) {
    send_ble(Bytes{kSystem, kRequest, kCommand});
}

/// The service, the index, then the new value.
void update(View bytes) {
    const uint8_t service = take(bytes) % kServices, index = take(bytes) % 3;
    bytes = at_most(bytes, UINT8_MAX);
    send_ble(join({Bytes{kService, kRequest, kUpdate, service, 1, index},
                   little_endian(bytes.size(), 1), bytes}));
}

/// The service and the index of a value that a phone may have written.
void confirm(View bytes) {
    const uint8_t service = take(bytes) % kServices, index = take(bytes) % 3;
    send_ble(Bytes{kService, kResponse, kUpdate, service, 1, index});
}

/// Whatever the phones have done, the device must be open to a new one once they have gone.
void check() {
    expect_ble_status();
    for(const char* phone : {"0", "1", "2"}) {
        command("phone " + std::string(phone) + " disconnect");
    }
    expect_answer("the advertiser", [] {
        system_command<kEnable>({});
        return run_until([] { return command("adv") != "ok off"; }, 1s);
    });
}

const Target kPhone({
    .name = "phone",
    .start = "online",
    .verbs = {{"phone", phone_acts},
              {"update", update},
              {"confirm", confirm},
              {"enable", system_command<kEnable>},
              {"disable", system_command<kDisable>},
              {"forget", system_command<kForgetPairing>}},
    .check = check,
});

} // namespace
} // namespace fuzz
