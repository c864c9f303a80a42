#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>

#include "platform/soc/registers/register.h"
#include "sim/clock.h"
#include "sim/console.h"
#include "sim/peripherals/dma.h"
#include "sim/peripherals/serial_line.h"

namespace sim {

/// One serial port, with its two FIFOs and the bytes on its wires.
///
/// A timer for each byte would be far too slow. The port works out in one step all that has
/// happened since it last looked, and sets a timer only for the moments that the processor could
/// notice.
class Uart {
public:
    /// How the port is built into the chip and the board.
    struct Wiring {
        soc::Block block;
        soc::Register clock_selector;
        uint8_t irq;
        std::optional<dma::Request> rx_dma = {};
        std::optional<dma::Request> tx_dma = {};
        /// Takes the bytes that have left the port.
        void (*transmitted)(std::span<const uint8_t> bytes);
        /// Whether the port sees CTS asserted.
        bool (*clear_to_send)() = [] { return false; };
        /// Whether RTS reaches a sender whose bytes reach the port.
        bool (*has_sender)() = [] { return false; };
    };

    explicit Uart(const Wiring& wiring) : wiring_(wiring) {}

    uint32_t read(soc::Register reg);

    /// Call `update` before and after.
    void write(soc::Register reg, uint32_t value);

    /// Queues bytes at the sender, which waits for RTS before each. Call `update` before and after.
    void send_to_port(std::span<const uint8_t> bytes);

    /// Catches up with the present, and plans what comes next.
    void update();

private:
    Duration byte_time() const;
    bool is_running() const;
    bool may_transmit() const;
    bool may_receive() const;
    bool wants_rx_interrupt() const;
    size_t tx_fifo_level() const;

    void update_transmitter();
    void update_receiver();
    void fill_from_dma(size_t level);
    void drain_to_dma();
    void plan();

    uint32_t read_fifo_status();
    uint8_t read_data();
    void write_divisor(soc::Field part, uint32_t value);
    void write_fifo_control(uint32_t value);

    const Wiring wiring_;

    uint32_t divisor_ = 0; ///< In 64ths.
    uint32_t line_control_ = 0;
    uint32_t modem_control_ = 0;
    uint32_t interrupt_enable_ = 0;
    bool fifos_on_ = false;

    /// The byte on the wire, if there is one, and then the transmit FIFO.
    Bytes tx_;
    SerialLine tx_line_;

    /// The receive FIFO, and then what the sender still holds.
    std::deque<uint8_t> rx_;
    size_t rx_fifo_level_ = 0;
    SerialLine rx_line_;

    Timer timer_{[this] { update(); }};
};

} // namespace sim
