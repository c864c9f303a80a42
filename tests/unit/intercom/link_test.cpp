// What services see of the link. What the host sees is in tests/system/test_link.py.

#include <cstring>
#include <numeric>

#include "applications/services/intercom/intercom.h"
#include "applications/services/intercom/intercom_watchdog.h"
#include "lib/kova/core/kernel.h"
#include "lib/kova/core/record.h"
#include "lib/toolbox_k71/wire.h"
#include "sim/console.h"
#include "tests/unit/harness/harness.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr IntercomChannelId kChannel = IntercomChannelIdDebug;

void host_writes(std::span<const uint8_t> bytes) {
    harness::command("link " + sim::to_hex(bytes));
}

// Sends a whole frame however short the data is, with zeros after it. The data must fit into the
// frame's data area, as the copy does not check.
void host_sends(IntercomChannelId channel_id, const Bytes& data) {
    IntercomFrame frame{channel_id, static_cast<uint16_t>(data.size()), {}, 0};
    std::ranges::copy(data, frame.data);
    frame.check = intercom_frame_get_checksum(&frame);
    host_writes(wire::bytes_of(frame));
}

// Tells the device that the host is ready on kChannel. Until then intercom_tx sends nothing, as
// OneTimeLimitCoversTheAnnouncementAndEveryFrame shows. The pause lets the frame arrive and be
// handled.
void host_announces() {
    host_sends(IntercomChannelIdMeta, {IntercomMetaTypeChannelReady, kChannel});
    kova_delay_ms(20);
}

// The host's half of a synchronisation: two leader bytes, each after a pause, and then time for
// the device to settle.
void host_answers_handshake() {
    for(const uint8_t leader : {0x55, 0xAA}) {
        kova_delay_ms(50);
        host_writes(wire::bytes_of(leader));
    }
    kova_delay_ms(150);
}

/// The data of the frames that have left on the test's channel since the last call.
std::vector<Bytes> host_receives() {
    kova_delay_ms(20);
    const std::string sent = harness::take_bytes("link");
    const Bytes bytes(sent.begin(), sent.end());

    std::vector<Bytes> received;
    for(std::span rest{bytes}; !rest.empty();) {
        // A frame begins with its channel number, so a byte that is no valid channel must be a
        // leader from a handshake. It is skipped alone, while a frame is skipped whole; a wrong
        // step would misread all that follows.
        const bool is_leader = rest[0] >= IntercomChannelIdMax;
        if(!is_leader) {
            const IntercomFrame frame = wire::read_prefix<IntercomFrame>(rest).value();
            EXPECT_TRUE(intercom_frame_is_valid(&frame));
            if(frame.channel_id == kChannel) {
                received.emplace_back(frame.data, frame.data + frame.data_size);
            }
        }
        rest = rest.subspan(is_leader ? 1 : sizeof(IntercomFrame));
    }
    return received;
}

// Runs the real link and watchdog services, with the test playing the host. Each test starts in
// step and with its channel open, but not announced.
class IntercomLink : public testing::Test {
protected:
    void SetUp() override {
        kova_thread_start(kova_thread_alloc_service("Dog", 2048, intercom_watchdog_srv, nullptr));
        kova_thread_start(kova_thread_alloc_service("Link", 2048, intercom_srv, nullptr));
        intercom = static_cast<Intercom*>(kova_record_open(RECORD_INTERCOM));
        // Subscribed before the handshake, so the first entry in `events` is the "in step" of
        // SetUp itself.
        kova_pubsub_subscribe(intercom_get_pubsub(intercom), note_event, this);
        host_answers_handshake();
        channel = intercom_channel_open(intercom, kChannel, receive, this);
    }

    static void note_event(const void* message, void* context) {
        const auto* event = static_cast<const IntercomEvent*>(message);
        static_cast<IntercomLink*>(context)->events.emplace_back(
            event->type == IntercomEventTypeError ? event->message
            : event->is_in_sync                   ? "in step"
                                                  : "out of step");
    }

    static void receive(const void*, size_t, void* context) {
        static_cast<IntercomLink*>(context)->on_receive();
    }

    Intercom* intercom = nullptr;
    IntercomChannel* channel = nullptr;
    std::vector<std::string> events;
    // Must be set before the host sends on kChannel, because calling an empty std::function
    // throws.
    std::function<void()> on_receive;
};

TEST_F(IntercomLink, LongDataIsSplitIntoFullFrames) {
    host_announces();
    // Each list holds the expected frame sizes, and their sum is the length sent. The last one is
    // 3000 = 1019 + 1019 + 962.
    for(const std::vector<size_t>& sizes :
        {std::vector<size_t>{1}, {1019}, {1019, 1}, {1019, 1019, 962}}) {
        Bytes data(std::reduce(sizes.begin(), sizes.end()));
        // The bytes wrap at 256, and 1019 is not a multiple of that: the second frame starts with
        // 251, so frames that are swapped or repeated show.
        std::iota(data.begin(), data.end(), 0);
        EXPECT_EQ(intercom_tx(channel, data.data(), data.size(), KovaWaitForever), data.size());

        std::vector<Bytes> expected;
        auto next = data.begin();
        for(const size_t size : sizes) {
            expected.emplace_back(next, next + size);
            next += size;
        }
        EXPECT_EQ(host_receives(), expected);
    }
}

TEST_F(IntercomLink, OneTimeLimitCoversTheAnnouncementAndEveryFrame) {
    const Bytes data(3000);
    // The host has not announced the channel yet, so nothing is sent, with or without waiting.
    EXPECT_EQ(intercom_tx(channel, data.data(), data.size(), 0), 0U);
    EXPECT_EQ(intercom_tx(channel, data.data(), data.size(), 100), 0U);
    EXPECT_TRUE(host_receives().empty());

    // Held CTS blocks the device's output but not the host's, so the announcement still gets in
    // after 60 ms. The remaining 40 ms are enough to hand over one frame. If the limit began anew
    // for the frames, the call would take longer than 100 ms.
    harness::command("cts hold");
    harness::Thread host([] {
        kova_delay_ms(60);
        host_announces();
    });
    const uint32_t start = kova_get_tick();
    EXPECT_EQ(intercom_tx(channel, data.data(), data.size(), 100), kIntercomFrameDataSize);
    EXPECT_NEAR(kova_get_tick() - start, 100, 1);
}

// The host asks for synchronisation twice and answers only the first time. The expected events
// start with the one from SetUp. An answered request adds just "in step", while the unanswered one
// brings "out of step" and, within the 7 seconds, two errors.
TEST_F(IntercomLink, HubTellsOfEachSynchronisationAndThenOfTheError) {
    harness::command("pulse");
    host_answers_handshake();
    EXPECT_TRUE(intercom_is_in_sync(intercom));

    harness::command("pulse");
    kova_delay_ms(7000);
    EXPECT_FALSE(intercom_is_in_sync(intercom));
    const std::string error = "Externally requested sync failed";
    EXPECT_EQ(events,
              (std::vector<std::string>{"in step", "in step", "out of step", error, error}));
}

TEST_F(IntercomLink, CallbackMayStillReplyAfterTheHostHasAskedToSynchronise) {
    host_announces();
    // The request to synchronise comes while the callback is still running, and its reply of 3000
    // bytes must go out all the same, as three frames. The second "in step" shows that the
    // synchronisation took place too.
    on_receive = [this] {
        harness::command("pulse");
        kova_delay_ms(10);
        const Bytes reply(3000);
        EXPECT_EQ(intercom_tx(channel, reply.data(), reply.size(), KovaWaitForever), reply.size());
    };
    host_sends(kChannel, {});
    host_answers_handshake();
    kova_delay_ms(2000);
    EXPECT_EQ(host_receives().size(), 3U);
    EXPECT_EQ(events, (std::vector<std::string>{"in step", "in step"}));
}

TEST_F(IntercomLink, WatchdogGivesEachCallbackItsOwn900Milliseconds) {
    on_receive = [] { kova_delay_ms(880); };
    // The three frames queue up, and their callbacks take 2640 ms together. That is far over 900,
    // so the test passes only if the time starts anew for each.
    for(int i = 0; i < 3; i++) {
        host_sends(kChannel, {});
    }
    kova_delay_ms(5000);

    on_receive = [] { kova_delay_ms(920); };
    host_sends(kChannel, {});
    // The wait runs in the child process, where the callback of 920 ms overruns the limit.
    EXPECT_CRASH(kova_delay_ms(2000), "CRASH.*Stop condition reached");
}

/// How many looks at the time fit into a tick: each costs the same moment of device time.
int looks_at_the_time_in_a_tick() {
    // Waiting for a tick to begin makes the count cover a whole one.
    kova_delay_tick(1);
    int looks = 0;
    for(const uint32_t tick = kova_get_tick(); kova_get_tick() == tick;) {
        looks++;
    }
    return looks;
}

TEST_F(IntercomLink, WatchdogArmedAgainJustAsItLooksIsNotOverdue) {
    auto* watchdog = static_cast<IntercomWatchdog*>(kova_record_open(RECORD_INTERCOM_WATCHDOG));
    // Each try has the watchdog look at a later moment of the tick, until in one of them the tick
    // moves on in the middle of the look, and the next frame is armed before the look goes on.
    const int looks = looks_at_the_time_in_a_tick();
    // The delays from 0 to `looks` calls sweep the arming across a full tick.
    for(int delay = 0; delay <= looks; delay++) {
        kova_delay_tick(1);
        for(int i = 0; i < delay; i++) {
            kova_get_tick();
        }
        intercom_watchdog_arm(watchdog);
        kova_delay_tick(1);
        intercom_watchdog_arm(watchdog);
        intercom_watchdog_disarm(watchdog);
        // Nothing is armed during this wait, which is longer than the limit. There is no
        // expectation to check: a watchdog that wrongly found a frame overdue would stop the
        // system and with it the test.
        kova_delay_ms(950);
    }
}

} // namespace
