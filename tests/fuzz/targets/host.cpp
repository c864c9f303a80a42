// The host's channels, from the moment when the link is up and no service has been told anything.

#include "tests/fuzz/ble.h"
#include "tests/fuzz/board.h"
#include "tests/fuzz/target.h"
#include "tests/fuzz/terminal.h"

namespace fuzz {
namespace {

constexpr size_t kWifiRequestSize = 100, kLightsCommandSize = 12, kMatterFrameSize = 538;

template <IntercomChannelId kChannel>
void as_is(View bytes) {
    send_frame(kChannel, bytes);
}

template <IntercomChannelId kChannel, size_t kSize>
void padded(View bytes) {
    send_frame(kChannel, sized(bytes, kSize));
}

/// The channel, then the data.
void frame(View bytes) {
    const auto channel = take<IntercomChannelId>(bytes);
    send_frame(channel, bytes);
}

/// The type, the slot, then the data.
void tls(View bytes) {
    const Bytes type = little_endian(take(bytes), 4), slot = little_endian(take(bytes), 4);
    send_frame(IntercomChannelIdTlsCrypto,
               join({type, little_endian(bytes.size(), 4), slot, bytes}));
}

/// The command, two bytes of the address, then the data.
void backup(View bytes) {
    const Bytes command = little_endian(take(bytes), 4);
    const Bytes address = little_endian(take<uint16_t>(bytes), 4);
    send_frame(IntercomChannelIdCryptoBackup,
               join({command, address, little_endian(bytes.size(), 4), bytes}));
}

/// Takes no bytes for some milliseconds, too few for the device to give up on the host.
void stall(View bytes) {
    command("cts hold");
    run(take(bytes) * 1ms);
    command("cts free");
    run(2ms);
}

void check() {
    constexpr uint8_t kTlsCertificate = 2, kBackupInit = 2, kWifiInit = 0;
    expect_answer("the signing server", [] {
        return is_answered(IntercomChannelIdTlsCrypto, sized(Bytes{kTlsCertificate}, 12));
    });
    expect_answer("the backup server", [] {
        return is_answered(IntercomChannelIdCryptoBackup, sized(Bytes{kBackupInit}, 12));
    });
    expect_answer("the Wi-Fi service", [] {
        return is_answered(IntercomChannelIdWifiControl, sized(Bytes{kWifiInit}, kWifiRequestSize));
    });
    expect_ble_status();
    expect_new_session();
}

const Target kHost({
    .name = "host",
    .start = "synchronised",
    .verbs = {{"frame", frame},
              {"wifi", padded<IntercomChannelIdWifiControl, kWifiRequestSize>},
              {"ethernet", as_is<IntercomChannelIdWifiData>},
              {"lights", padded<IntercomChannelIdStatusLights, kLightsCommandSize>},
              {"cli", as_is<IntercomChannelIdCli>},
              {"ble", send_ble},
              {"phone", phone_acts},
              {"backup", backup},
              {"tls", tls},
              {"matter", padded<IntercomChannelIdMatter, kMatterFrameSize>},
              {"stall", stall},
              {"resynchronise", [](View) { resynchronise(); }}},
    .check = check,
    .stops = {"rx_callback==NULL, other side sent data", "Invalid WifiSecurityMode value",
              "Unknown frame", "Unknown command", "Crash CLI command invoked"},
});

} // namespace
} // namespace fuzz
