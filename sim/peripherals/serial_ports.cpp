/*
 * Wires three UART models to their clocks, interrupts, DMA channels and pins, and connects two of
 * them to the console. Bytes that leave a port pass a check of the pins and gather in a Listener
 * until report() emits them as one event. The `link` command sends bytes the other way. Whatever
 * can alter the conditions of a port happens during the life of a Change, which updates all ports
 * before and after it.
 */
#include "sim/peripherals/serial_ports.h"

#include <utility>

#include "platform/soc/registers/clock.h"
#include "platform/soc/registers/irq.h"
#include "platform/soc/registers/uart.h"
#include "sim/console.h"
#include "sim/peripherals/pins.h"
#include "sim/peripherals/uart.h"

namespace sim::serial_ports {
namespace {

using soc::Block;

constexpr pins::Signal kLinkRts{Block::HpGpio, 53, 2};
constexpr pins::Signal kLinkTx{Block::HpGpio, 54, 2};
constexpr pins::Signal kLinkRx{Block::HpGpio, 55, 2};
constexpr pins::Signal kLinkCts{Block::HpGpio, 56, 2};
constexpr pins::Signal kLogTx{Block::HpGpio, 9, 9};
constexpr pins::Signal kLogTxRoute{Block::UlpGpio, 3, 3};

/// Gathers the bytes that leave a port into long events.
class Listener {
public:
    // The name is kept as a view, so it must outlive the listener, as a string literal does.
    explicit Listener(std::string_view event) : event_(event) {}

    void hear(std::span<const uint8_t> bytes) {
        heard_.insert(heard_.end(), bytes.begin(), bytes.end());
    }

    bool is_full() const { return heard_.size() >= kEventSize; }

    void report() {
        // The buffer is emptied before emit() runs, so a report made in the meantime cannot send
        // the same bytes again.
        if(!heard_.empty()) emit(event_, std::exchange(heard_, {}));
    }

private:
    // A threshold and not a limit: it is tested when a Change ends, so an event can be longer.
    static constexpr size_t kEventSize = 4096;

    std::string_view event_;
    Bytes heard_;
};

Listener host("link");
Listener log_terminal("log");
bool host_takes_bytes = true;

constexpr dma::Request rx_request(uint8_t channel, Block port) {
    return {channel, soc::uart::kData.in(port), dma::Direction::FromPeripheral};
}

constexpr dma::Request tx_request(uint8_t channel, Block port) {
    return {channel, soc::uart::kData.in(port), dma::Direction::ToPeripheral};
}

void transmit_to_host(std::span<const uint8_t> bytes) {
    // The port sends whether or not the pin is connected. Without the pin its bytes are lost here.
    if(pins::is_connected(kLinkTx)) host.hear(bytes);
}

void transmit_to_log(std::span<const uint8_t> bytes) {
    // The log takes two hops, so both the route on the ULP side and the function of the HP pin
    // must be set.
    if(pins::is_routed(kLogTxRoute) && pins::is_connected(kLogTx)) log_terminal.hear(bytes);
}

// The pin and flow-control conditions are functions, so they give the state at the time of the
// call and not that at construction.
Uart usart0({
    .block = Block::Usart0,
    .clock_selector = soc::clock::kUsart0Selector,
    .irq = soc::irq::kUsart0,
    .rx_dma = rx_request(24, Block::Usart0),
    .tx_dma = tx_request(25, Block::Usart0),
    .transmitted = transmit_to_host,
    .clear_to_send = [] { return host_takes_bytes && pins::is_connected(kLinkCts); },
    .has_sender = [] { return pins::is_connected(kLinkRts) && pins::is_connected(kLinkRx); },
});

// Nothing is attached to this one.
Uart uart1({
    .block = Block::Uart1,
    .clock_selector = soc::clock::kUart1Selector,
    .irq = soc::irq::kUart1,
    .rx_dma = rx_request(26, Block::Uart1),
    .tx_dma = tx_request(27, Block::Uart1),
    .transmitted = [](std::span<const uint8_t>) {},
});

// No DMA requests are given for this port, so those members keep their defaults.
Uart ulp_uart({
    .block = Block::UlpUart,
    .clock_selector = soc::clock::kUlpUartSelector,
    .irq = soc::irq::kUlpUart,
    .transmitted = transmit_to_log,
});

Uart& port_of(soc::Register reg) {
    if(reg.block() == Block::Usart0) return usart0;
    return reg.block() == Block::Uart1 ? uart1 : ulp_uart;
}

void update_ports() {
    usart0.update();
    uart1.update();
    ulp_uart.update();
}

void report() {
    // Brings in the bytes that have left the ports by now, so that the events include them.
    update_ports();
    log_terminal.report();
    host.report();
}

Reply link(Arguments& arguments) {
    const std::optional bytes = arguments.hex();
    if(!bytes || !arguments.done()) return Reply::usage();
    // Created after the arguments are checked, so a wrong command touches no port, and before the
    // bytes are handed over, so the port has caught up by then.
    const Change change;
    usart0.send_to_port(*bytes);
    return Reply::ok();
}

Reply cts(Arguments& arguments) {
    const std::optional word = arguments.word();
    if((word != "hold" && word != "free") || !arguments.done()) return Reply::usage();
    const Change change;
    // The Change above has already updated the ports under the old setting, so the new one does
    // not affect bytes that were due earlier.
    host_takes_bytes = word == "free";
    return Reply::ok();
}

const BeforeOutput kReport(report);
const Command kLink("link HEX", link);
const Command kCts("cts hold|free", cts);

} // namespace

uint32_t read(soc::Register reg) {
    return port_of(reg).read(reg);
}

void write(soc::Register reg, uint32_t value) {
    port_of(reg).write(reg, value);
}

Change::Change() {
    update_ports();
}

Change::~Change() {
    update_ports();
    // Emits early once a listener is full, which keeps a long stream from piling up. Shorter runs
    // wait for the next report.
    if(host.is_full() || log_terminal.is_full()) report();
}

} // namespace sim::serial_ports
