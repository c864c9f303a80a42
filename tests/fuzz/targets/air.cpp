// Frames from the air, for the bridge and the IP stack, and queries for the mDNS responder.
// Each verb but `frame` starts with a route.

#include "tests/fuzz/board.h"
#include "tests/fuzz/neighbour.h"
#include "tests/fuzz/script.h"
#include "tests/fuzz/target.h"

namespace fuzz {
namespace {

constexpr uint16_t kOtherPort = 40000, kCheckPort = 40001;

void frame(View bytes) {
    command("air", bytes);
    run(1ms);
}

/// The next header, then the payload.
void packet(View bytes) {
    const Route route = take_route(bytes);
    const uint8_t protocol = take(bytes);
    send_packet(route, protocol, bytes);
    run(1ms);
}

/// As `packet`, faster than the device can take them.
void flood(View bytes) {
    const Route route = take_route(bytes);
    const uint8_t protocol = take(bytes);
    for(int count = 0; count < 24; ++count) {
        send_packet(route, protocol, bytes);
    }
    run(1ms);
}

template <uint16_t kFromPort>
void query(View bytes) {
    const Route route = take_route(bytes);
    send_datagram(route, kFromPort, kMdnsPort, bytes);
    run(2ms);
}

/// Only an answer that comes through the whole stack will do.
void check() {
    const Bytes question =
        bytes_of(R"(0001 0000 0001 0000 0000 0000 07 "_matter" 04 "_tcp" 05 "local" 00 000c 0001)");
    expect_answer("the mDNS responder", [&] {
        send_datagram({}, kCheckPort, kMdnsPort, question);
        return run_until([] { return !receive_datagrams(kCheckPort).empty(); }, 1s);
    });
}

const Target kAir({
    .name = "air",
    .start = "online",
    .verbs = {{"frame", frame}, {"packet", packet}, {"flood", flood}},
    .check = check,
});

const Target kMdns({
    .name = "mdns",
    .start = "window",
    .verbs = {{"query", query<kMdnsPort>}, {"plain-query", query<kOtherPort>}},
    .check = check,
});

} // namespace
} // namespace fuzz
