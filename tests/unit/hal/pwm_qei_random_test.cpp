/*
 * Exercises the light, the rotary encoder and the random generator against the simulated board.
 * The light is read back with the "led" command, and the encoder is moved with "turn" while its
 * callback collects the reported deltas. Random data is made repeatable with a seed where exact
 * bytes matter.
 */
#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>

#include "lib/kova/core/kernel.h"
#include "targets/k71/kova_hal/kova_hal_pwm.h"
#include "targets/k71/kova_hal/kova_hal_qei.h"
#include "targets/k71/kova_hal/kova_hal_random.h"
#include "tests/unit/hal/board.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

TEST(Pwm, LightIsDarkUnlessStartedAndChangesBetweenPeriods) {
    // The colour is kept although the light is off. Each channel becomes value * 60000 / 256,
    // rounded down: 255 gives 59765, 128 gives 30000 and 1 gives 234.
    kova_hal_pwm_set_rgb(255, 0, 128);
    EXPECT_EQ(harness::command("led"), "ok off");
    kova_hal_pwm_start();
    EXPECT_EQ(harness::command("led"), "ok 59765 0 30000");

    kova_hal_pwm_set_rgb(1, 64, 0);
    // The old colour still shows after 300 us and the new one after 340, so the change waits for a
    // period to end in between.
    kova_delay_us(300);
    EXPECT_EQ(harness::command("led"), "ok 59765 0 30000");
    kova_delay_us(40);
    EXPECT_EQ(harness::command("led"), "ok 234 15000 0");

    kova_hal_pwm_stop();
    EXPECT_EQ(harness::command("led"), "ok off");
    kova_hal_pwm_start();
    EXPECT_EQ(harness::command("led"), "ok 234 15000 0");
}

// Collects encoder reports for a test. The constructor passes the fixture itself as the callback's
// context, and reports_within() waits and then empties the list, so each call sees only reports
// that are new since the last.
class Encoder : public testing::Test {
protected:
    Encoder() {
        kova_hal_qei_init();
        kova_hal_qei_set_delta_pos_callback(
            [](int16_t delta, void* self) {
                static_cast<Encoder*>(self)->deltas_.push_back(delta);
            },
            this);
    }

    static void turn(int counts) { board::command("turn " + std::to_string(counts)); }

    std::vector<int> reports_within(uint32_t milliseconds) {
        kova_delay_us(milliseconds * 1000);
        return std::exchange(deltas_, {});
    }

private:
    std::vector<int> deltas_;
};

TEST_F(Encoder, ReportsTheFirstCountAtOnceAndThenOncePerWindow) {
    // The second and third round show that it comes to rest ready for either direction.
    for(const int sign : {1, -1, 1}) {
        turn(sign);
        EXPECT_THAT(reports_within(0), ElementsAre(sign));

        // Both turns fall into the window opened by the first report. They are added up and come
        // as one report of 5, between 9 and 11 ms later.
        turn(2 * sign);
        turn(3 * sign);
        EXPECT_THAT(reports_within(9), IsEmpty());
        EXPECT_THAT(reports_within(2), ElementsAre(5 * sign));
        // A further quiet window must pass before the next round's first count is reported at once
        // again.
        EXPECT_THAT(reports_within(10), IsEmpty());
    }
}

TEST_F(Encoder, FollowsTheCounterAcrossItsWrap) {
    // The position runs -1, 2, 3, -2, 32765, 65532, 32764, crossing zero both ways and using the
    // largest steps an int16_t holds. Only the first turn starts from rest and needs no window.
    for(const int counts : {-1, 3, 1, -5, 32767, 32767, -32768}) {
        turn(counts);
        EXPECT_THAT(reports_within(counts == -1 ? 1 : 10), ElementsAre(counts));
    }

    // The window of the last report is still running, so the turns cancel out and nothing is
    // reported.
    turn(4);
    turn(-4);
    EXPECT_THAT(reports_within(30), IsEmpty());
}

TEST_F(Encoder, NeedsACallback) {
    EXPECT_CRASH(kova_hal_qei_set_delta_pos_callback(nullptr, nullptr),
                 "KovaHalQei callback pointer NULL");
}

TEST(Random, FillsExactlyTheBytesAskedFor) {
    using Buffer = std::array<uint8_t, 12>;
    const auto draw = [](uint32_t length) {
        Buffer buffer{};
        board::command("seed 7");
        kova_hal_random_fill_buf(buffer.data(), length);
        return buffer;
    };
    const Buffer whole = draw(12);
    // With no zero in the full draw, a zero in a shorter one can only be a byte that was left
    // alone.
    ASSERT_EQ(std::ranges::count(whole, 0), 0);

    for(const uint32_t length : {0, 1, 4, 5, 11}) {
        Buffer expected{};
        std::copy_n(whole.begin(), length, expected.begin());
        EXPECT_EQ(draw(length), expected);
    }
}

TEST(Random, CallerThatBreaksInDoesNotStopTheGeneratorUnderAnother) {
    // Long enough to be under way when the other thread wakes. A stopped generator gives zeros.
    std::vector<uint8_t> bytes(64 * 1024);
    bool filled = false;
    bool broke_in = false;
    {
        const harness::Thread other(
            [&] {
                kova_delay_tick(1);
                // Proves that this thread really ran in the middle of the long fill.
                broke_in = !filled;
                uint8_t byte = 0;
                kova_hal_random_fill_buf(&byte, 1);
            },
            KovaThreadPriorityHigh);
        kova_hal_random_fill_buf(bytes.data(), bytes.size());
        filled = true;
    }
    EXPECT_TRUE(broke_in);
    // 65,536 random bytes hold about 256 zeros, so 400 leaves room for chance but not for a
    // stopped generator.
    EXPECT_LT(std::ranges::count(bytes, 0), 400);
}

} // namespace
