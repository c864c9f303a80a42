#include "tests/fuzz/terminal.h"

#include "tests/fuzz/board.h"

namespace fuzz {
namespace {

constexpr uint8_t kSpawn = 0x00, kDisconnect = 0x40, kData = 0x80;
constexpr size_t kLongestText = 63;

/// The output without the status bytes, which may lie in the middle of a word.
Bytes output() {
    Bytes shown;
    for(View rest = received(IntercomChannelIdCli); !rest.empty();) {
        const Bytes piece = take(rest, take(rest) & kLongestText);
        shown.insert(shown.end(), piece.begin(), piece.end());
    }
    return shown;
}

} // namespace

void type(View keys) {
    while(!keys.empty()) {
        const size_t size = std::min(keys.size(), kLongestText);
        send_frame(IntercomChannelIdCli, join({little_endian(kData | size, 1), take(keys, size)}));
    }
}

void expect_new_session() {
    expect_answer("the shell", [] {
        send_frame(IntercomChannelIdCli, Bytes{kDisconnect});
        run(10ms);
        received(IntercomChannelIdCli).clear();
        send_frame(IntercomChannelIdCli, Bytes{kSpawn});
        return run_until([] { return contains(output(), text(">: ")); }, 1s);
    });
}

} // namespace fuzz
