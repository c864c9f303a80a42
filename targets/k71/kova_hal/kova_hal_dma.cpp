/*
 * Runs transfers on the DMA controller's channels and reports their completion through callbacks.
 * kova_hal_dma_init_early must come first, as it turns on the bus clock and hands the controller
 * the descriptor table. Starting a channel fills its entry in that table and enables it; when it
 * finishes, the interrupt handler finds its done bit and calls what was registered for it. A
 * callback should therefore be set before its channel is started.
 */
#include "targets/k71/kova_hal/kova_hal_dma.h"

#include <array>
#include <bit>

#include "lib/kova/core/check.h"
#include "lib/kova/core/kernel.h"
#include "platform/soc/cpu/cpu.h"
#include "platform/soc/registers/dma.h"
#include "platform/soc/registers/irq.h"
#include "targets/k71/kova_hal/kova_hal_bus.h"
#include "targets/k71/kova_hal/kova_hal_interrupt_i.h"

using namespace soc::dma;

namespace {

using KovaHalDmaChannelConfig = ChannelConfig;
using KovaHalDmaDescriptor = Descriptor;

struct KovaHalDmaChannelData {
    KovaHalDmaCallback callback;
    void* context;
};

// The controller reads this table from memory by itself, through the base address given to it,
// which is why placement and alignment matter. The channel number is the index.
[[gnu::section(".dma_descriptors"),
  gnu::aligned(kDescriptorAlignment)]] constinit std::array<KovaHalDmaDescriptor, kDescriptorCount>
    kova_hal_dma_descriptor{};

std::array<KovaHalDmaChannelData, KovaHalDmaChannelMax> kova_hal_dma_channel;

void kova_hal_dma_udma_init() {
    // The table is cleared and its address written before the controller is enabled, so it never
    // runs on an unset base.
    kova_hal_dma_descriptor.fill({});
    kDescriptorBase.write(reinterpret_cast<uintptr_t>(kova_hal_dma_descriptor.data()));
    kControl.set(kSingleRequestEnable);
    kControl.set(kControllerEnable);
    kova_hal_interrupt_enable(soc::irq::kDma0, kNormalPriority);
}

// The descriptor wants the address of the last element, not the first. The width is a power of
// two: 16 elements of width 2, four bytes each, from 0x1000 end at 0x1000 + (15 << 2) = 0x103C. A
// fixed address, such as a peripheral register, stays as it is.
constexpr uintptr_t last_element(uintptr_t first, uint32_t count, KovaHalDmaDataWidth width,
                                 KovaHalDmaAddressIncrement increment) {
    return increment == KovaHalDmaAddressIncrementNone ? first : first + ((count - 1) << width);
}

KovaHalDmaDescriptor describe(const KovaHalDmaTransfer& transfer) {
    const KovaHalDmaChannelConfig config{
        .transfer_type = transfer.type,
        .transfer_count = transfer.count - 1,
        .src_width = transfer.src_width,
        .src_increment = transfer.src_increment,
        .dst_width = transfer.dst_width,
        .dst_increment = transfer.dst_increment,
    };
    return {
        .src_end_addr = last_element(transfer.src_address, transfer.count, transfer.src_width,
                                     transfer.src_increment),
        .dst_end_addr = last_element(transfer.dst_address, transfer.count, transfer.dst_width,
                                     transfer.dst_increment),
        .config = config,
        .unused = 0,
    };
}

} // namespace

void kova_hal_dma_init_early() {
    kova_hal_bus_enable(KovaHalBusUDMA_HCLK);
    kova_hal_dma_udma_init();
}

void kova_hal_dma_set_callback(KovaHalDmaChannel channel, KovaHalDmaCallback callback,
                               void* context) {
    kova_check(channel < KovaHalDmaChannelMax);
    kova_hal_dma_channel[channel] = {callback, context};
}

void kova_hal_dma_init_channel(KovaHalDmaChannel channel, const KovaHalDmaTransfer* transfer) {
    kova_check(channel < KovaHalDmaChannelMax);
    kova_check(transfer);
    const uint32_t mask = soc::bit(channel);

    // The channel is stopped first, so that the controller does not work from a descriptor that is
    // half rewritten.
    kChannelDisable.write(mask);
    kSelectPrimary.write(mask);

    kova_hal_dma_descriptor[channel] = describe(*transfer);
    // The descriptor must have reached memory before the channel is enabled below, or the
    // controller could fetch the old one.
    cpu::data_memory_barrier();

    kMiscConfig.write(kChipDmaEnable);
    kChannelEnable.write(mask);
    kMaskSet.write(mask);
}

void kova_hal_dma_deinit_channel(KovaHalDmaChannel channel) {
    kova_check(channel < KovaHalDmaChannelMax);
    const uint32_t mask = soc::bit(channel);

    const kova::CriticalSection critical;
    kMaskClear.write(mask);
    kChannelDisable.write(mask);
    // Drops a completion that is already pending, so that the handler does not call back for a
    // channel that was shut down. The registered callback itself stays for the next start.
    kDone.write(mask);
    kova_hal_dma_descriptor[channel].config.transfer_type = KovaHalDmaTransferTypeStop;
}

void kova_hal_dma_handler() {
    // A channel that completes meanwhile keeps the interrupt raised, and is served next time.
    for(uint32_t done = kDone.read(); done != 0; done &= done - 1) {
        // Lowest channel first: with done bits 0b1010, channel 1 is served, the loop clears that
        // bit, and channel 3 follows.
        const int channel = std::countr_zero(done);
        const auto& [callback, context] = kova_hal_dma_channel[channel];
        if(callback) callback(context);
        // Acknowledged even without a callback, since a done bit left set would keep the interrupt
        // raised.
        kDone.write(soc::bit(channel));
    }
}
