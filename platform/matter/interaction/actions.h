#pragma once

#include "platform/matter/interaction/messages.h"

/// Writes and commands. Each function answers the request itself, unless it returns another status
/// than success, which means that nothing has been done.
namespace chip::app {

/// Both kinds of request have these two flags.
inline constexpr TLV::Tag kSuppressResponseFlag = 0;
inline constexpr TLV::Tag kTimedRequestFlag = 1;

/// The flag of a write request after which another follows in the same exchange.
inline constexpr TLV::Tag kMoreWritesFlag = 3;

/// `openList` is the attribute that this exchange was last allowed to write, and is kept up to
/// date. Items may be added to it with no further check: an administrator who rewrites the access
/// control list begins by emptying it.
Status HandleWrite(Exchange& exchange, TLV::Element request, const Attribute*& openList);

Status HandleInvoke(Exchange& exchange, TLV::Element request, bool timed);

} // namespace chip::app
