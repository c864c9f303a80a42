/*
 * Checks who may use a serial port and how the log shares one with its owner. Acquiring a port
 * hands out its only handle until release() returns it. The log merely borrows a port: it doesn't
 * make the port busy, falls silent while someone owns it, and resumes at its own rate afterwards.
 */
#include <string>

#include "lib/kova/core/kernel.h"
#include "lib/kova/core/log.h"
#include "targets/k71/kova_hal/kova_hal_serial_control.h"
#include "targets/k71/kova_hal/kova_hal_serial_control_i.h"
#include "tests/unit/hal/board.h"

namespace {

constexpr uint32_t kLogBaud = 230'400;

/// Logs a text and returns what comes out of the log port.
std::string through_log_port(const std::string& text) {
    kova_log_puts(text.c_str());
    // At 230,400 baud this is time for about 46 characters of ten bits, enough to drain what is
    // left when the log call returns.
    kova_delay_ms(2);
    return harness::take_bytes("log");
}

bool is_busy(KovaHalSerialId id) {
    bool busy = false;
    kova_hal_serial_control_request(KovaHalSerialControlMessageTypeIsBusy, &id, &busy);
    return busy;
}

void release(KovaHalSerialHandle* handle) {
    // The request takes the address of the handle pointer, not the handle itself.
    kova_hal_serial_control_request(KovaHalSerialControlMessageTypeRelease, &handle, nullptr);
}

TEST(SerialControl, PortHasOneOwnerAtATime) {
    KovaHalSerialHandle* handle = kova_hal_serial_control_acquire(KovaHalSerialIdUart1);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->id, KovaHalSerialIdUart1);
    // A second caller gets a null pointer at once instead of waiting.
    EXPECT_EQ(kova_hal_serial_control_acquire(KovaHalSerialIdUart1), nullptr);
    EXPECT_TRUE(is_busy(KovaHalSerialIdUart1));
    EXPECT_FALSE(is_busy(KovaHalSerialIdUsart0));

    kova_hal_serial_init(handle, 115'200);
    release(handle);
    EXPECT_EQ(kova_hal_serial_control_acquire(KovaHalSerialIdUart1), handle);
    kova_hal_serial_init(handle, 115'200);
}

TEST(SerialControl, LogLeavesItsPortAtTheConfiguredRate) {
    EXPECT_EQ(through_log_port("lost"), "");

    for(const uint32_t baud : {kLogBaud, 4'000'000U}) {
        kova_hal_serial_control_set_logging_config(KovaHalSerialIdUlpuart, baud);
        EXPECT_FALSE(is_busy(KovaHalSerialIdUlpuart));

        // The call returns with 16 bytes in the FIFO and one on the wire.
        const std::string text(117, '.');
        const double start = board::now_us();
        kova_log_puts(text.c_str());
        EXPECT_NEAR(board::now_us() - start, 100 * 10e6 / baud, 5);
        EXPECT_EQ(through_log_port("\n"), text + "\n");
    }

    // Choosing no port switches the log off.
    kova_hal_serial_control_set_logging_config(KovaHalSerialIdMax, kLogBaud);
    EXPECT_EQ(through_log_port("lost"), "");
}

TEST(SerialControl, LogGivesWayToThePortsOwner) {
    kova_hal_serial_control_set_logging_config(KovaHalSerialIdUlpuart, kLogBaud);
    KovaHalSerialHandle* handle = kova_hal_serial_control_acquire(KovaHalSerialIdUlpuart);
    kova_hal_serial_init(handle, 9'600);
    EXPECT_EQ(through_log_port("lost"), "");

    // Configuring the log while the port is owned must not take the port from its owner.
    kova_hal_serial_control_set_logging_config(KovaHalSerialIdUlpuart, kLogBaud);
    EXPECT_EQ(through_log_port("lost"), "");

    release(handle);
    // At the owner's 9,600 baud these 23 characters would need about 24 ms and miss the 2 ms wait,
    // so the rate must have been restored.
    EXPECT_EQ(through_log_port("back at the log's rate\n"), "back at the log's rate\n");
}

TEST(SerialControl, MisuseStopsTheSystem) {
    // The control is already running by now, and a second start is refused.
    EXPECT_CRASH(kova_hal_serial_control_init(), "kova_check failed");
    EXPECT_CRASH(kova_hal_serial_control_acquire(KovaHalSerialIdMax), "kova_check failed");
    EXPECT_CRASH(kova_hal_serial_control_set_logging_config(KovaHalSerialIdUlpuart, 4'000'001),
                 "kova_check failed");

    // Names a real port but is not the handle that acquiring it would give.
    KovaHalSerialHandle unowned{KovaHalSerialIdUart1, false};
    EXPECT_CRASH(release(&unowned), "kova_assert failed");
}

} // namespace
