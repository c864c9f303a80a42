/// The first micro-DMA controller. In the registers that have a bit for each channel, writing a
/// zero changes nothing.
#pragma once

#include <cstdint>

#include "platform/soc/registers/register.h"

namespace soc::dma {

inline constexpr unsigned kChannelCount = 32;

/// A descriptor's control word, from bit 0 up.
struct ChannelConfig {
    uint32_t transfer_type : 3;
    uint32_t next_burst : 1 = 0;
    uint32_t transfer_count : 10; ///< One less than the elements that are left.
    uint32_t arbitr_size : 4 = 0;
    uint32_t src_protect : 3 = 0;
    uint32_t dst_protect : 3 = 0;
    uint32_t src_width : 2;
    uint32_t src_increment : 2;
    uint32_t dst_width : 2;
    uint32_t dst_increment : 2;
};
static_assert(sizeof(ChannelConfig) == 4);

inline constexpr uint32_t kTypeStop = 0;
inline constexpr uint32_t kTypeBasic = 1;
/// As a width or an increment.
inline constexpr uint32_t kOneByte = 0;
inline constexpr uint32_t kNoIncrement = 3;

/// What the controller reads from memory to run a channel. It counts `config` down as it goes.
struct Descriptor {
    uintptr_t src_end_addr; ///< The last source element.
    uintptr_t dst_end_addr; ///< The last destination element.
    ChannelConfig config;
    uint32_t unused;
};
static_assert(sizeof(Descriptor) == 2 * sizeof(uintptr_t) + 8, "16 bytes on the chip");

/// The block holds a primary descriptor for each channel, then an alternate one for each.
inline constexpr unsigned kDescriptorCount = 2 * kChannelCount;
inline constexpr unsigned kDescriptorAlignment = 1024;
inline constexpr Register kDescriptorBase{Block::Dma, 0};

inline constexpr Register kControl{Block::Dma, 1};
inline constexpr uint32_t kControllerEnable = bit(0);
inline constexpr uint32_t kSingleRequestEnable = bit(1);

/// The chip's own switch for DMA, outside the controller.
inline constexpr Register kMiscConfig{Block::Dma, 2};
inline constexpr uint32_t kChipDmaEnable = bit(0);

/// A channel disables itself when its transfer is done.
inline constexpr Register kChannelEnable{Block::Dma, 3};
inline constexpr Register kChannelDisable{Block::Dma, 4};
inline constexpr Register kSelectPrimary{Block::Dma, 5};

/// The channels whose completion raises the interrupt.
inline constexpr Register kMaskSet{Block::Dma, 6};
inline constexpr Register kMaskClear{Block::Dma, 7};

/// The completion flags. Writing a one clears a flag.
inline constexpr Register kDone{Block::Dma, 8};

} // namespace soc::dma
