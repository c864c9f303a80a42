#pragma once

#include "platform/matter/core/span.h"

namespace chip {

/// The ways in which a commissioner can find the node.
enum class RendezvousFlags : uint8_t {
    kOnNetwork = 4,
};

/// These write the node's codes for the standard commissioning flow, with a terminator, from what
/// the providers hold. A passcode or discriminator that Matter forbids gives kInvalidArgument. No
/// failure writes anything.
CHIP_ERROR GetQRCode(MutableCharSpan code, RendezvousFlags rendezvous);
CHIP_ERROR GetManualPairingCode(MutableCharSpan code, RendezvousFlags rendezvous);

} // namespace chip
