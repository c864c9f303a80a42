/// The first micro-DMA controller: one transfer at a time on each of its 32 channels.
///
/// A channel has one user at a time. A channel number of 32 or more stops the system.
#pragma once

#include <cstdint>

/// The channels that are wired to a peripheral. Any number below the maximum may be used.
enum KovaHalDmaChannel : uint8_t {
    KovaHalDmaChannelSrcUsart0 = 24,
    KovaHalDmaChannelDstUsart0 = 25,
    KovaHalDmaChannelSrcUart1 = 26,
    KovaHalDmaChannelDstUart1 = 27,
    KovaHalDmaChannelMax = 32,
};

enum KovaHalDmaTransferType : uint8_t {
    KovaHalDmaTransferTypeStop,
    KovaHalDmaTransferTypeSimple,
    KovaHalDmaTransferTypeAuto,
    KovaHalDmaTransferTypePingPong,
    KovaHalDmaTransferTypeMemScatterGather,
    KovaHalDmaTransferTypeMemAltScatterGather,
    KovaHalDmaTransferTypePeriScatterGather,
};

enum KovaHalDmaDataWidth : uint8_t {
    KovaHalDmaDataWidth8,
    KovaHalDmaDataWidth16,
    KovaHalDmaDataWidth32,
};

enum KovaHalDmaAddressIncrement : uint8_t {
    KovaHalDmaAddressIncrement8,
    KovaHalDmaAddressIncrement16,
    KovaHalDmaAddressIncrement32,
    KovaHalDmaAddressIncrementNone,
};

/// The most elements that one transfer can move.
inline constexpr uint32_t kKovaHalDmaMaxCount = 1024;

struct KovaHalDmaTransfer {
    uintptr_t src_address;
    uintptr_t dst_address;
    uint32_t count; ///< Elements, from 1 to `kKovaHalDmaMaxCount`.
    KovaHalDmaTransferType type;
    KovaHalDmaDataWidth src_width;
    KovaHalDmaAddressIncrement src_increment;
    KovaHalDmaDataWidth dst_width;
    KovaHalDmaAddressIncrement dst_increment;
};

/// Runs in the DMA interrupt, where only the interrupt-safe kernel calls are allowed.
using KovaHalDmaCallback = void (*)(void* context);

/// Clocks and enables the controller and its completion interrupt.
void kova_hal_dma_init_early();

/// Sets what is called when a transfer on the channel completes. The callback may be null.
void kova_hal_dma_set_callback(KovaHalDmaChannel channel, KovaHalDmaCallback callback,
                               void* context);

/// Starts a transfer, in place of any that is still running on the channel.
void kova_hal_dma_init_channel(KovaHalDmaChannel channel, const KovaHalDmaTransfer* transfer);

/// Abandons the channel's transfer. Its callback is not called.
void kova_hal_dma_deinit_channel(KovaHalDmaChannel channel);
