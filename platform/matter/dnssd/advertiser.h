#pragma once

#include <cstdint>

#include "platform/matter/core/error.h"

/// Makes the node known by DNS-SD over multicast DNS. Call with the stack lock held.
namespace chip::Dnssd {

/// The values are those of the "CM" text record.
enum class CommissioningMode : uint8_t {
    kClosed = 0,
    kBasic = 1,
    kEnhanced = 2,
};

/// Starts the responder for a node that listens on `port`, once the fabrics are loaded. From then
/// on there is an operational service for each fabric in the table, and every kDnssdRestartNeeded
/// event makes the responder look at the interface and announce everything afresh.
CHIP_ERROR StartAdvertising(uint16_t port);

/// Offers the commissionable service under a new random name, or withdraws it.
void SetCommissioningMode(CommissioningMode mode, uint16_t discriminator = 0);

} // namespace chip::Dnssd
