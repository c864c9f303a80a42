/// The DMA controller. It serves basic transfers of bytes between memory and a data register.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/soc/registers/register.h"

namespace sim::dma {

uint32_t read(soc::Register reg);
void write(soc::Register reg, uintptr_t value);

enum class Direction : uint8_t {
    ToPeripheral,
    FromPeripheral,
};

/// The line by which a peripheral asks for service, and what it asks for.
struct Request {
    uint8_t channel;
    soc::Register data;
    Direction direction;
};

/// The memory that the channel has yet to send or to fill. It is empty unless the channel is
/// running a transfer that fits the request.
std::span<uint8_t> pending(const Request& request);

/// Counts that much of the pending memory as moved. With the last byte the channel completes.
void advance(const Request& request, size_t count);

} // namespace sim::dma
