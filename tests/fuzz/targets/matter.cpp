// Matter messages: from a stranger, who has no session, and after decryption, from an administrator
// or from a commissioner who has got as far as the node's signing request.

#include <map>

#include "tests/fuzz/board.h"
#include "tests/fuzz/matter_session.h"
#include "tests/fuzz/neighbour.h"
#include "tests/fuzz/script.h"
#include "tests/fuzz/target.h"

namespace fuzz {
namespace {

constexpr uint16_t kRawPort = 55401;
constexpr uint8_t kWrite = 0x06, kInvoke = 0x08, kSigma3 = 0x32;

MatterSession stranger = MatterSession::stranger();
MatterSession* speaker = &stranger;

void speak_as(std::string_view name) {
    static std::map<std::string_view, MatterSession> sessions;
    speaker = &sessions.try_emplace(name, MatterSession::staged(name)).first->second;
}

/// A route, then a whole datagram.
void datagram(View bytes) {
    const Route route = take_route(bytes);
    send_datagram(route, kRawPort, kMatterPort, bytes);
    run(2ms);
}

void new_stranger(View bytes) {
    stranger = MatterSession::stranger();
    stranger.begin(MatterSession::kSecureChannel, bytes);
}

/// Encrypts its bytes as the third message of the handshake that $sigma1 begins, if it comes first.
void sigma3(View bytes) {
    const Bytes sealed = encrypt(value("sigma3_key"), text("NCASE_Sigma3N"), {}, bytes);
    stranger.reply(join({Bytes{kSigma3}, bytes_of("15 3101"), little_endian(sealed.size(), 2),
                         sealed, bytes_of("18")}));
}

/// The endpoint, the cluster, the command, then the members of its fields.
Bytes invoke_request(View bytes, bool timed) {
    const Bytes path = take(bytes, 3);
    return join({Bytes{kInvoke}, bytes_of(timed ? "15 2800 2901" : "15 2800 2801"),
                 bytes_of("3602 15 3700"),
                 Bytes{0x24, 0, path[0], 0x24, 1, path[1], 0x24, 2, path[2]}, bytes_of("18 3501"),
                 bytes, bytes_of("18 18 18 24ff0c 18")});
}

void interact(View bytes) {
    speaker->begin(MatterSession::kInteractionModel, bytes);
}

void timed_invoke(View bytes) {
    interact(bytes_of("0a 15 2500 8813 24ff0c 18"));
    speaker->reply(invoke_request(bytes, true));
}

/// The endpoint, the cluster, two bytes of the attribute, then the value under the tag 2.
void write(View bytes) {
    const Bytes path = take(bytes, 4);
    interact(join({Bytes{kWrite}, bytes_of("15 2800 2801 3602 15 3701"),
                   Bytes{0x24, 2, path[0], 0x24, 3, path[1], 0x25, 4, path[2], path[3]},
                   bytes_of("18"), bytes, bytes_of("18 18 24ff0c 18")}));
}

/// Sends the exchange header and the payload to the stage's group.
void group(View bytes) {
    static uint32_t counter = 0;
    View description = value("group");
    Route route;
    std::ranges::copy(take(description, route.destination.size()), route.destination.begin());
    const Bytes key = take(description, 16);
    const Bytes start = take(description, 4);
    const Bytes header = join({start, little_endian(++counter, 4), description});
    const Bytes sealed = encrypt(key, nonce_of(header, take<uint64_t>(description)), header, bytes);
    send_datagram(route, kRawPort, kMatterPort, join({header, sealed}));
    run(5ms);
}

void reply(View bytes) {
    speaker->reply(bytes);
}

void body(View bytes) {
    speaker->send(bytes);
}

/// Whatever has become of the fabrics, the node acknowledges a stranger's message.
void check() {
    expect_answer("the Matter node", [] {
        new_stranger(Bytes{0xFF});
        if(!stranger.has_heard()) run(1s);
        return stranger.has_heard();
    });
}

std::vector<Verb> secure_verbs(std::initializer_list<Verb> own) {
    std::vector<Verb> verbs = {
        {"interact", interact},
        {"invoke", [](View bytes) { interact(invoke_request(bytes, false)); }},
        {"timed-invoke", timed_invoke},
        {"write", write},
        {"reply", reply},
        {"body", body},
        {"group", group},
        {"admin", [](View) { speak_as("admin"); }},
    };
    verbs.insert(verbs.end(), own);
    return verbs;
}

const Target kStranger({
    .name = "matter_stranger",
    .start = "window",
    .verbs = {{"datagram", datagram},
              {"begin", new_stranger},
              {"reply", reply},
              {"body", body},
              {"sigma3", sigma3}},
    .check = check,
});

const Target kAdmin({
    .name = "matter_admin",
    .start = "online",
    .set_up = [] { speak_as("admin"); },
    .verbs = secure_verbs({{"guest", [](View) { speak_as("guest"); }}}),
    .check = check,
});

const Target kCommissioner({
    .name = "matter_commissioner",
    .start = "commissioning",
    .set_up = [] { speak_as("commissioner"); },
    .verbs = secure_verbs({{"commissioner", [](View) { speak_as("commissioner"); }}}),
    .check = check,
});

} // namespace
} // namespace fuzz
