#pragma once

namespace chip {

/// Makes the interfaces listen on the addresses of exactly those groups that have a member here.
/// Call it when the groups change, and when an interface may have appeared.
void UpdateGroupAddresses();

} // namespace chip
