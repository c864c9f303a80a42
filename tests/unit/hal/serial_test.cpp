// USART0 and the DMA controller behind it, against the host's end of the line.

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "lib/kova/core/kernel.h"
#include "platform/soc/cpu/nvic.h"
#include "platform/soc/registers/irq.h"
#include "platform/soc/registers/uart.h"
#include "sim/console.h"
#include "targets/k71/kova_hal/kova_hal_dma.h"
#include "targets/k71/kova_hal/kova_hal_serial_control.h"
#include "tests/unit/hal/board.h"

namespace {

using namespace soc::uart;

// The fastest rate the port takes; BaudRateBecomesAFractionalDivisor refuses a rate that is one
// baud higher.
constexpr uint32_t kBaud = 11'250'000;
// Microseconds on the wire for one byte: ten bit times, made of a start bit, eight data bits and a
// stop bit. At kBaud that is 10,000,000 / 11,250,000, about 0.89.
constexpr double kByteUs = 10e6 / kBaud;
// The longest DMA transfer in these tests; MisuseStopsTheSystem expects one byte more to be
// refused.
constexpr size_t kFrame = 1024;

uint8_t* bytes(std::string& text) {
    return reinterpret_cast<uint8_t*>(text.data());
}

// Each test gets a port with RTS/CTS on and callbacks that only note the time. The fixture is the
// callbacks' context, so a test reads completions from the sizes of sent_at_ and received_at_.
class Serial : public testing::Test {
protected:
    Serial() {
        kova_hal_serial_init(port_, kBaud);
        kova_hal_serial_set_hw_flow_control(port_, KovaHalSerialHwFlowControlRtsCts);
        kova_hal_serial_set_callback(port_, on_tx, on_rx, this);
    }

    // Passing the generator by reference lets its state advance. A copy would leave random_ as it
    // was, and two calls in a row would return the same bytes.
    std::string noise(size_t size) {
        std::string text(size, '\0');
        std::ranges::generate(text, std::ref(random_));
        return text;
    }

    // The text is taken by value because bytes() needs a string that it may hand out as mutable.
    static void host_sends(std::string text) {
        board::command("link " + sim::to_hex({bytes(text), text.size()}));
    }

    /// Everything that the host has queued, read by polling.
    std::string drain() {
        std::string text;
        // Two microseconds are longer than the 0.89 that a byte takes at kBaud, so a byte still on
        // the wire arrives before the next look. The loop ends at the first pause with nothing in
        // the FIFO.
        for(kova_delay_us(2); kova_hal_serial_rx_available(port_); kova_delay_us(2)) {
            text += static_cast<char>(kova_hal_serial_rx(port_));
        }
        return text;
    }

    KovaHalSerialHandle* port_ = kova_hal_serial_control_acquire(KovaHalSerialIdUsart0);
    /// When each callback was called, in microseconds.
    std::vector<double> sent_at_;
    std::vector<double> received_at_;
    std::minstd_rand random_;

private:
    static void on_tx(KovaHalSerialHandle*, KovaHalSerialTxEvent event, void* self) {
        EXPECT_EQ(event, KovaHalSerialTxEventComplete);
        static_cast<Serial*>(self)->sent_at_.push_back(board::now_us());
    }

    static void on_rx(KovaHalSerialHandle*, KovaHalSerialRxEvent event, void* self) {
        EXPECT_EQ(event, KovaHalSerialRxEventData);
        static_cast<Serial*>(self)->received_at_.push_back(board::now_us());
    }
};

TEST_F(Serial, BaudRateBecomesAFractionalDivisor) {
    const std::tuple<uint32_t, uint32_t, uint32_t> rates[] = {
        {11'250'000, 1, 0}, {230'400, 48, 53}, {9'600, 1171, 56}};
    // The divisor is 11,250,000 / baud, with the fraction in 64ths. For 230,400 that is 48.828125:
    // integer 48, and 0.828125 * 64 = 53.
    for(const auto& [baud, integer, fraction] : rates) {
        EXPECT_TRUE(kova_hal_serial_is_baud_rate_supported(port_, baud));
        kova_hal_serial_set_baud_rate(port_, baud);
        EXPECT_EQ(kDivisorHigh.read() << 8 | kDivisorLow.read(), integer);
        EXPECT_EQ(kDivisorFraction.read(), fraction);
    }
    // Both ends of the range are tested one baud outside: 9,600 and 11,250,000 themselves passed
    // above.
    EXPECT_FALSE(kova_hal_serial_is_baud_rate_supported(port_, 9'599));
    EXPECT_FALSE(kova_hal_serial_is_baud_rate_supported(port_, 11'250'001));
}

TEST_F(Serial, DmaMovesAFrameEachWayAtOnceInTheTimeOfTheWire) {
    std::string out = noise(kFrame);
    std::string in(kFrame, '\0');
    const std::string frame = noise(kFrame);

    // Reception is armed before the host sends, so that the transfer takes the frame from its
    // first byte. Both directions then overlap, and the 2 ms wait covers the 910 microseconds that
    // 1024 bytes need.
    kova_hal_serial_dma_rx_start(port_, bytes(in), kFrame);
    host_sends(frame);
    const double rx_start = board::now_us();
    kova_hal_serial_dma_tx(port_, bytes(out), kFrame);
    const double tx_start = board::now_us();
    kova_delay_ms(2);

    EXPECT_EQ(in, frame);
    EXPECT_EQ(harness::take_bytes("link"), out);
    ASSERT_EQ(received_at_.size(), 1U);
    EXPECT_NEAR(received_at_[0] - rx_start, kFrame * kByteUs, 1.5);
    // Transmission is complete once the rest fits into the FIFO and onto the wire.
    ASSERT_EQ(sent_at_.size(), 1U);
    // With a FIFO of 16 bytes, 1024 - 16 - 1 = 1007 bytes have left when the last one enters the
    // FIFO, which is after about 895 microseconds.
    EXPECT_NEAR(sent_at_[0] - tx_start, (kFrame - kFifoSize - 1) * kByteUs, 1.5);
}

// Random steps interleave host output, CTS, and DMA in both directions. Counters track how much of
// each stream has been handed over, so the pieces join without gaps, and at the end both streams
// must have arrived whole.
TEST_F(Serial, NothingIsLostOrReorderedHoweverBothSidesStall) {
    const std::string to_device = noise(40'000);
    std::string to_host = noise(40'000);
    std::string received(to_device.size(), '\0');
    size_t offered = 0, expected = 0, sent = 0, rx_transfers = 0, tx_transfers = 0;

    const auto piece = [this](size_t left) {
        // Half of the pieces may be as long as a frame. The others stay within 32 bytes, so that
        // transfers shorter than the FIFO come up often too.
        const size_t longest = random_() % 2 ? kFrame : 2 * kFifoSize;
        // The result is at least 1, because callers ask only while something is left. A length of
        // 0 would stop the system in kova_hal_serial_dma_rx_start.
        return std::min<size_t>(left, 1 + random_() % longest);
    };
    for(int round = 0; round < 3000; ++round) {
        const unsigned action = random_() % 5;
        if(action == 0) {
            // From round 2000 on CTS is only ever freed, which leaves the last 1000 rounds to
            // finish what was held up.
            board::command(random_() % 3 == 0 && round < 2000 ? "cts hold" : "cts free");
        } else if(action == 1 && offered < to_device.size()) {
            const size_t size = piece(to_device.size() - offered);
            host_sends(to_device.substr(offered, size));
            // A new transfer starts only when every earlier one has called back, so there is at
            // most one in flight in each direction.
            offered += size;
        } else if(action == 2 && expected < received.size() &&
                  received_at_.size() == rx_transfers) {
            const size_t size = piece(received.size() - expected);
            kova_hal_serial_dma_rx_start(port_, bytes(received) + expected, size);
            expected += size;
            ++rx_transfers;
        } else if(action == 3 && sent < to_host.size() && sent_at_.size() == tx_transfers) {
            const size_t size = piece(to_host.size() - sent);
            kova_hal_serial_dma_tx(port_, bytes(to_host) + sent, size);
            sent += size;
            ++tx_transfers;
        }
        kova_delay_us(random_() % 60);
    }

    // Comparing inside EXPECT_TRUE keeps a failure from printing 40,000 random bytes.
    EXPECT_TRUE(received == to_device);
    EXPECT_TRUE(harness::take_bytes("link") == to_host);
    EXPECT_EQ(received_at_.size(), rx_transfers);
    EXPECT_EQ(sent_at_.size(), tx_transfers);
}

// The FIFO takes 16 of the 40 bytes and the other 24 must wait for CTS. The time-outs of 2 ms and
// 1 ms both run out in full, which gives the 3000 microseconds.
TEST_F(Serial, HeldCtsFillsTheFifoAndRunsPolledCallsIntoTheirDeadline) {
    std::string text = noise(40);
    // With a time-out of 0 nothing is written, even though the FIFO is empty.
    EXPECT_EQ(kova_hal_serial_tx(port_, bytes(text), text.size(), 0), 0U);

    board::command("cts hold");
    const double start = board::now_us();
    EXPECT_EQ(kova_hal_serial_tx(port_, bytes(text), text.size(), 2), kFifoSize);
    EXPECT_FALSE(kova_hal_serial_tx_wait_complete(port_, 1));
    EXPECT_NEAR(board::now_us() - start, 3000, 5);
    EXPECT_EQ(harness::take_bytes("link"), "");

    board::command("cts free");
    EXPECT_EQ(kova_hal_serial_tx(port_, bytes(text) + kFifoSize, 24, KovaWaitForever), 24U);
    EXPECT_TRUE(kova_hal_serial_tx_wait_complete(port_, 1));
    kova_delay_us(1);
    EXPECT_EQ(harness::take_bytes("link"), text);
}

// Flow control works on both directions. Without it the device sends in spite of the held CTS,
// while the host keeps "in" queued until RTS/CTS is on again.
TEST_F(Serial, WithoutFlowControlCtsIsIgnoredAndTheHostWaits) {
    kova_hal_serial_set_hw_flow_control(port_, KovaHalSerialHwFlowControlNone);
    board::command("cts hold");
    host_sends("in");
    std::string out = "out";
    kova_hal_serial_dma_tx(port_, bytes(out), out.size());
    kova_delay_ms(1);
    EXPECT_EQ(harness::take_bytes("link"), out);
    EXPECT_EQ(drain(), "");

    kova_hal_serial_set_hw_flow_control(port_, KovaHalSerialHwFlowControlRtsCts);
    EXPECT_EQ(drain(), "in");
}

TEST_F(Serial, ClearDiscardsOnlyWhatTheFifosHold) {
    // Five bytes more than the receive FIFO holds: 16 fill it and the last 5 stay queued at the
    // host.
    std::string text = noise(kFifoSize + 5);
    // Held CTS keeps the three bytes written next in the transmit FIFO, where the clear must find
    // them.
    board::command("cts hold");
    EXPECT_EQ(kova_hal_serial_tx(port_, bytes(text), 3, KovaWaitForever), 3U);
    host_sends(text);
    kova_delay_ms(1);

    kova_hal_serial_clear(port_, KovaHalSerialDirectionTxRx);
    board::command("cts free");
    EXPECT_EQ(drain(), text.substr(kFifoSize));
    EXPECT_EQ(harness::take_bytes("link"), "");
}

// DMA writes each byte as it comes, so a stopped transfer leaves "ab" in the buffer. Bytes that
// arrive afterwards are left to polling and must not touch the buffer.
TEST_F(Serial, StoppedReceptionNeverCallsBack) {
    std::string in = "....";
    kova_hal_serial_dma_rx_start(port_, bytes(in), in.size());
    host_sends("ab");
    kova_delay_ms(1);
    EXPECT_EQ(in, "ab..");

    kova_hal_serial_dma_rx_stop(port_);
    host_sends("cd");
    EXPECT_EQ(drain(), "cd");
    EXPECT_EQ(in, "ab..");

    // Not even if the transfer completed while its interrupt was masked.
    {
        const kova::CriticalSection critical;
        kova_hal_serial_dma_rx_start(port_, bytes(in), in.size());
        host_sends("efgh");
        // Four bytes need about 3.6 microseconds, so the transfer is over before the stop. Its
        // interrupt is still pending then, and must not reach the callback once the critical
        // section ends.
        kova_delay_us(10);
        kova_hal_serial_dma_rx_stop(port_);
    }
    EXPECT_EQ(in, "efgh");
    EXPECT_TRUE(received_at_.empty());
}

TEST_F(Serial, ChannelsThatCompleteTogetherAreServedInAscendingOrder) {
    std::string byte = "x";
    {
        // Both one-byte transfers finish while interrupts are masked, so one interrupt finds both
        // done. Transmission was started first, yet the receive callback must come first: the
        // channel decides, not the order of the calls.
        const kova::CriticalSection critical;
        kova_hal_serial_dma_tx(port_, bytes(byte), 1);
        kova_hal_serial_dma_rx_start(port_, bytes(byte), 1);
        host_sends("y");
        kova_delay_us(10);
    }
    ASSERT_EQ(received_at_.size(), 1U);
    ASSERT_EQ(sent_at_.size(), 1U);
    EXPECT_LT(received_at_[0], sent_at_[0]);
}

TEST_F(Serial, PortInterruptReportsEachByte) {
    std::string received;
    const auto collect = [](KovaHalSerialHandle* port, KovaHalSerialRxEvent event, void* text) {
        EXPECT_EQ(event, KovaHalSerialRxEventData);
        *static_cast<std::string*>(text) += static_cast<char>(kova_hal_serial_rx(port));
    };
    // This replaces the fixture's callbacks before the interrupt is enabled, since on_rx would
    // leave the byte unread. The lambda captures nothing, as a plain function pointer requires,
    // and gets the string as its context.
    kova_hal_serial_set_callback(port_, nullptr, collect, &received);
    kInterruptEnable.write(kEnableRxData);
    cpu::enable_interrupt(soc::irq::kUsart0);

    const std::string text = noise(100);
    host_sends(text);
    kova_delay_ms(1);
    EXPECT_EQ(received, text);
}

// EXPECT_CRASH runs each statement in a child process, so no crash affects the next line. The port
// is already initialised by the fixture, which makes a second init an error. The last time-out,
// 4,294,968 ms, is 704 microseconds more than 32 bits can hold.
TEST_F(Serial, MisuseStopsTheSystem) {
    std::string text(kFrame + 1, 'x');
    KovaHalSerialHandle unknown{KovaHalSerialIdMax, true};
    KovaHalSerialHandle without_dma{KovaHalSerialIdUlpuart, true};

    EXPECT_CRASH(kova_hal_serial_init(port_, kBaud), "kova_check failed");
    EXPECT_CRASH(kova_hal_serial_init(&unknown, kBaud), "Invalid serial id");
    EXPECT_CRASH(kova_hal_serial_dma_tx(port_, bytes(text), kFrame + 1), "kova_check failed");
    EXPECT_CRASH(kova_hal_serial_dma_rx_start(port_, bytes(text), 0), "kova_check failed");
    EXPECT_CRASH(kova_hal_serial_dma_tx(&without_dma, bytes(text), 1), "kova_check failed");
    EXPECT_CRASH(kova_hal_dma_set_callback(KovaHalDmaChannelMax, nullptr, nullptr),
                 "kova_check failed");
    // In microseconds this time-out would wrap around to a short one.
    EXPECT_CRASH((void)kova_hal_serial_tx(port_, bytes(text), 1, 4'294'968), "kova_check failed");
}

} // namespace
