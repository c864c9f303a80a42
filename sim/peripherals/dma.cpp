/*
 * Holds the controller's registers but moves no data itself. A peripheral model asks pending() for
 * the memory that its request covers, copies the bytes, and reports them through advance().
 * Progress is kept in the descriptors, which lie in the firmware's own memory. The last byte
 * disables the channel and sets its done bit, which raises the interrupt if the channel is
 * unmasked.
 */
#include "sim/peripherals/dma.h"

#include "platform/soc/registers/dma.h"
#include "platform/soc/registers/irq.h"
#include "sim/core.h"
#include "sim/peripherals/clock_tree.h"

namespace sim::dma {
namespace {

using namespace soc::dma;

// Null until the firmware writes the base register. is_running() tests it before pending() looks
// at a descriptor.
Descriptor* descriptors = nullptr;
uint32_t control = 0;
uint32_t misc_config = 0;

// A bit for each channel.
uint32_t enabled = 0;
uint32_t unmasked = 0;
uint32_t done = 0;

bool is_running(unsigned channel) {
    return (enabled & soc::bit(channel)) && descriptors &&
           control == (kControllerEnable | kSingleRequestEnable) && misc_config == kChipDmaEnable &&
           clock_tree::is_clocked(soc::Block::Dma);
}

void update_interrupt() {
    // The line follows the state, so this must run after each change to `done` or `unmasked`.
    // Clearing the last unmasked done bit lowers it.
    set_interrupt(soc::irq::kDma0, (done & unmasked) != 0);
}

} // namespace

uint32_t read(soc::Register reg) {
    switch(reg.id()) {
    case kControl.id():
        return control;
    case kChannelEnable.id():
        return enabled;
    case kDone.id():
        return done;
    default:
        return 0;
    }
}

void write(soc::Register reg, uintptr_t value) {
    const auto word = static_cast<uint32_t>(value);
    switch(reg.id()) {
    case kDescriptorBase.id():
        // Rounds down to the alignment. If that were 0x400, a written 0x1234 would become 0x1000.
        descriptors = reinterpret_cast<Descriptor*>(value - value % kDescriptorAlignment);
        break;
    case kControl.id():
        control = word;
        break;
    case kMiscConfig.id():
        misc_config = word;
        break;
    case kChannelEnable.id():
        enabled |= word;
        break;
    case kChannelDisable.id():
        enabled &= ~word;
        break;
    case kMaskSet.id():
        unmasked |= word;
        break;
    case kMaskClear.id():
        unmasked &= ~word;
        break;
    case kDone.id():
        done &= ~word;
        break;
    }
    update_interrupt();
}

std::span<uint8_t> pending(const Request& request) {
    if(!is_running(request.channel)) return {};

    const Descriptor& descriptor = descriptors[request.channel];
    const ChannelConfig config = descriptor.config;
    const bool sending = request.direction == Direction::ToPeripheral;
    const bool fits =
        config.transfer_type == kTypeBasic && config.src_width == kOneByte &&
        config.dst_width == kOneByte &&
        config.src_increment == (sending ? kOneByte : kNoIncrement) &&
        config.dst_increment == (sending ? kNoIncrement : kOneByte) &&
        (sending ? descriptor.dst_end_addr : descriptor.src_end_addr) == request.data.address();
    if(!fits) return {};

    const uintptr_t last = sending ? descriptor.src_end_addr : descriptor.dst_end_addr;
    // The end addresses name the last byte, and the count is one less than the bytes left. With
    // the last byte at 0x1009 and a count of 9, the span starts at 0x1000 and holds 10 bytes.
    return {reinterpret_cast<uint8_t*>(last - config.transfer_count),
            config.transfer_count + size_t{1}};
}

void advance(const Request& request, size_t count) {
    // The descriptors are not checked here, so call this only after pending() gave memory for the
    // same request, and with no more than its size.
    ChannelConfig& config = descriptors[request.channel].config;
    // With a count of 9, which means 10 bytes left, moving 4 stores 5, which means 6 left. Moving
    // all 10 exceeds the count and completes the channel.
    if(count <= config.transfer_count) {
        config.transfer_count -= count;
        return;
    }
    config.transfer_count = 0;
    // With this type pending() finds no fit, so enabling the channel again without a new
    // configuration moves nothing.
    config.transfer_type = kTypeStop;
    enabled &= ~soc::bit(request.channel);
    done |= soc::bit(request.channel);
    update_interrupt();
}

} // namespace sim::dma
