/*
 * Hands each register access to the model that owns the register's block. A block whose gates are
 * off reads as zero and loses its writes, as the check comes before the dispatch. Writes also run
 * inside a serial_ports::Change, so the ports are brought up to date under the old state and again
 * under the new one.
 */
#include "sim/peripherals/bus.h"

#include "sim/peripherals/clock_tree.h"
#include "sim/peripherals/dma.h"
#include "sim/peripherals/encoder.h"
#include "sim/peripherals/pins.h"
#include "sim/peripherals/pwm.h"
#include "sim/peripherals/rng.h"
#include "sim/peripherals/serial_ports.h"

namespace sim {

using soc::Block;

uint32_t read_register(soc::Register reg) {
    if(!clock_tree::is_clocked(reg.block())) return 0;

    switch(reg.block()) {
    case Block::Clock:
        return clock_tree::read(reg);
    case Block::Usart0:
    case Block::Uart1:
    case Block::UlpUart:
        return serial_ports::read(reg);
    case Block::Dma:
        return dma::read(reg);
    case Block::HpGpio:
    case Block::UlpGpio:
    case Block::UulpGpio:
        return pins::read(reg);
    case Block::Pwm:
        return pwm::read(reg);
    case Block::Qei:
        return encoder::read(reg);
    case Block::Rng:
        return rng::read(reg);
    }
    return 0;
}

void write_register(soc::Register reg, uintptr_t value) {
    if(!clock_tree::is_clocked(reg.block())) return;
    const auto word = static_cast<uint32_t>(value);

    // A change to the clocks, the pins or the DMA controller can start or stop a serial port.
    const serial_ports::Change change;
    // The cases return straight from the switch, and the destructor of `change` then runs after
    // the model has taken the write.
    switch(reg.block()) {
    case Block::Clock:
        return clock_tree::write(reg, word);
    case Block::Usart0:
    case Block::Uart1:
    case Block::UlpUart:
        return serial_ports::write(reg, word);
    case Block::Dma:
        // The DMA model gets the value at full width, because one of its registers holds a
        // pointer, which is wider than 32 bits on a 64-bit host.
        return dma::write(reg, value);
    case Block::HpGpio:
    case Block::UlpGpio:
    case Block::UulpGpio:
        return pins::write(reg, word);
    case Block::Pwm:
        return pwm::write(reg, word);
    case Block::Qei:
        return encoder::write(reg, word);
    case Block::Rng:
        return rng::write(reg, word);
    }
}

} // namespace sim
