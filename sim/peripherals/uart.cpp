/*
 * Models the port lazily: `update` settles the bytes whose time on the wire has passed, moves
 * others between the queues and DMA, sets the interrupt and picks the next moment to wake. Reading
 * a register calls `update` first, so the processor sees the present state. The functions that
 * write registers or queue bytes do not, which is why their callers must. Both directions draw on
 * one pair of queues and lines, and the FIFO levels follow from these.
 */
#include "sim/peripherals/uart.h"

#include <algorithm>

#include "platform/soc/registers/uart.h"
#include "sim/core.h"
#include "sim/peripherals/clock_tree.h"

namespace sim {
namespace {

using namespace soc::uart;

// A port without a DMA channel looks like one whose channel has nothing to move. The callers
// return on a count of zero before they dereference the request, so an absent one is never
// touched.
std::span<uint8_t> pending(const std::optional<dma::Request>& request) {
    return request ? dma::pending(*request) : std::span<uint8_t>{};
}

} // namespace

uint32_t Uart::read(soc::Register reg) {
    update();
    switch(reg.id()) {
    case kData.id():
        return read_data();
    case kDivisorLow.id():
        return kLowPart.of(divisor_);
    case kDivisorHigh.id():
        return kHighPart.of(divisor_);
    case kDivisorFraction.id():
        return kFractionPart.of(divisor_);
    case kModemControl.id():
        return modem_control_;
    case kFifoStatus.id():
        return read_fifo_status();
    case kInterruptIdentity.id():
        return wants_rx_interrupt() ? kRxDataPending : kNothingPending;
    default:
        return 0;
    }
}

void Uart::write(soc::Register reg, uint32_t value) {
    switch(reg.id()) {
    case kData.id():
        // A byte written while the FIFO is full or switched off is dropped.
        if(fifos_on_ && tx_fifo_level() < kFifoSize) tx_.push_back(static_cast<uint8_t>(value));
        break;
    case kDivisorLow.id():
        return write_divisor(kLowPart, value);
    case kDivisorHigh.id():
        return write_divisor(kHighPart, value);
    case kDivisorFraction.id():
        return write_divisor(kFractionPart, value);
    case kLineControl.id():
        line_control_ = value;
        break;
    case kFifoControl.id():
        return write_fifo_control(value);
    case kModemControl.id():
        modem_control_ = value;
        break;
    case kInterruptEnable.id():
        interrupt_enable_ = value;
        break;
    }
}

void Uart::send_to_port(std::span<const uint8_t> bytes) {
    rx_.insert(rx_.end(), bytes.begin(), bytes.end());
}

// The order matters. The interrupt depends on the FIFO level that the receiver leaves, and `plan`
// needs both lines and both transfers as they now stand.
void Uart::update() {
    update_transmitter();
    update_receiver();
    set_interrupt(wiring_.irq, wants_rx_interrupt());
    plan();
}

// Call it only while `is_running` holds, since a stopped clock would divide by zero. Half of
// `hertz` is added to round to the nearest: a divisor of 139 (2 and 11/64) at 40 MHz gives 8687.5,
// which becomes 8688.
Duration Uart::byte_time() const {
    // Ten bits, each of 16 times the divisor in clock cycles.
    constexpr int64_t kNanocyclesPer64th = int64_t{1'000'000'000} * 10 * 16 / 64;
    const int64_t hertz = clock_tree::frequency(wiring_.clock_selector);
    return Duration((divisor_ * kNanocyclesPer64th + hertz / 2) / hertz);
}

bool Uart::is_running() const {
    // The divisor needs a whole part of at least 1; a fraction alone does not run the port.
    return fifos_on_ && line_control_ == kFraming8N1 && divisor_ >= kLowPart(1) &&
           clock_tree::is_clocked(wiring_.block) &&
           clock_tree::frequency(wiring_.clock_selector) != 0;
}

bool Uart::may_transmit() const {
    return is_running() && (!(modem_control_ & kAutoFlowControl) || wiring_.clear_to_send());
}

bool Uart::may_receive() const {
    // The match is exact: any other modem control bit, or a missing one, stops reception.
    return is_running() && modem_control_ == (kAutoFlowControl | kRts) && wiring_.has_sender();
}

bool Uart::wants_rx_interrupt() const {
    return (interrupt_enable_ & kEnableRxData) && rx_fifo_level_ > 0;
}

size_t Uart::tx_fifo_level() const {
    // `tx_` also holds the byte on the wire, which no longer takes a place in the FIFO.
    return tx_.size() - (tx_line_.busy() ? 1 : 0);
}

void Uart::update_transmitter() {
    if(tx_line_.due()) {
        // While the port may send, everything queued or pending in DMA could have left by now.
        // Otherwise only the byte already on the wire is finished.
        const size_t count =
            tx_line_.finish(may_transmit() ? tx_.size() + pending(wiring_.tx_dma).size() : 1);
        // More bytes may have left than `tx_` held, so the rest is fetched before it is handed on.
        fill_from_dma(count);
        wiring_.transmitted(std::span(tx_).first(count));
        tx_.erase(tx_.begin(), tx_.begin() + count);
    }
    fill_from_dma(kFifoSize);
    if(!tx_line_.busy() && !tx_.empty() && may_transmit()) tx_line_.start(byte_time());
    // Once a byte is on the wire, the FIFO has one more place to fill.
    if(tx_line_.busy()) fill_from_dma(kFifoSize + 1);
}

void Uart::update_receiver() {
    if(rx_line_.due()) {
        // Bytes beyond the FIFO's free places can have arrived only if DMA takes them. Arrival
        // moves no data: raising the level shifts the border between the FIFO and the sender's
        // bytes within `rx_`.
        const size_t room = pending(wiring_.rx_dma).size() + kFifoSize - rx_fifo_level_;
        rx_fifo_level_ +=
            rx_line_.finish(may_receive() ? std::min(room, rx_.size() - rx_fifo_level_) : 1);
    }
    drain_to_dma();
    // RTS is asserted while the FIFO has room.
    if(!rx_line_.busy() && rx_fifo_level_ < std::min(kFifoSize, rx_.size()) && may_receive()) {
        rx_line_.start(byte_time());
    }
}

void Uart::fill_from_dma(size_t level) {
    if(!fifos_on_ || tx_.size() >= level) return;
    const std::span source = pending(wiring_.tx_dma);
    const size_t count = std::min(source.size(), level - tx_.size());
    if(count == 0) return;
    tx_.insert(tx_.end(), source.begin(), source.begin() + count);
    dma::advance(*wiring_.tx_dma, count);
}

void Uart::drain_to_dma() {
    if(rx_fifo_level_ == 0) return;
    const std::span target = pending(wiring_.rx_dma);
    const size_t count = std::min(target.size(), rx_fifo_level_);
    if(count == 0) return;
    std::copy(rx_.begin(), rx_.begin() + count, target.begin());
    rx_.erase(rx_.begin(), rx_.begin() + count);
    rx_fifo_level_ -= count;
    dma::advance(*wiring_.rx_dma, count);
}

void Uart::plan() {
    Duration next = Duration::max();
    if(tx_line_.busy()) {
        const size_t left = pending(wiring_.tx_dma).size();
        // While DMA has bytes left the FIFO is kept full, so each byte that leaves draws one in.
        // After `left` of them the transfer is complete.
        if(left > 0) next = tx_line_.time_of(left);
    }
    if(rx_line_.busy()) {
        // A transfer that the sender leaves unfinished must still show in memory.
        const size_t wanted =
            interrupt_enable_ & kEnableRxData ? 1 : pending(wiring_.rx_dma).size();
        // If the transfer wants 100 bytes but the sender holds 30, the timer is set for the
        // thirtieth.
        const size_t left = std::min(wanted, rx_.size() - rx_fifo_level_);
        if(left > 0) next = std::min(next, rx_line_.time_of(left));
    }

    if(next == Duration::max()) {
        timer_.stop();
    } else if(!timer_.running() || timer_.deadline() != next) {
        timer_.start_at(next);
    }
}

uint32_t Uart::read_fifo_status() {
    // Whoever finds the FIFO full spins until a byte has left. Skip that rather than emulate it.
    if(tx_line_.busy() && tx_fifo_level() == kFifoSize) {
        // The step ends at the next event if that comes sooner, so no event is passed over. The
        // FIFO may then still read as full, and the caller asks again.
        advance(std::min(tx_line_.time_of(1) - now(), time_to_next_event()));
        update();
    }
    return (tx_fifo_level() < kFifoSize ? kTxNotFull : 0) | (tx_fifo_level() == 0 ? kTxEmpty : 0) |
           (rx_fifo_level_ > 0 ? kRxNotEmpty : 0);
}

uint8_t Uart::read_data() {
    if(rx_fifo_level_ == 0) return 0;
    const uint8_t byte = rx_.front();
    rx_.pop_front();
    --rx_fifo_level_;
    // The byte taken out leaves room, so a sender held back by a full FIFO can go on at once.
    update();
    return byte;
}

void Uart::write_divisor(soc::Field part, uint32_t value) {
    // The divisor changes only while the latch is open, and each write replaces just its own part.
    if(line_control_ & kLatchOpen) divisor_ = (divisor_ & ~part.mask()) | part(value);
}

void Uart::write_fifo_control(uint32_t value) {
    fifos_on_ = value & kFifoEnable;
    // This keeps the byte on the wire, if there is one, and drops the FIFO behind it.
    if(!fifos_on_ || value & kFlushTx) tx_.resize(tx_.size() - tx_fifo_level());
    if(!fifos_on_ || value & kFlushRx) {
        // Only what has arrived is dropped. The sender keeps the bytes it has not sent yet.
        rx_.erase(rx_.begin(), rx_.begin() + rx_fifo_level_);
        rx_fifo_level_ = 0;
    }
}

} // namespace sim
