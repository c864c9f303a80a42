#pragma once

#include <array>
#include <optional>

#include "platform/matter/access/privilege.h"
#include "platform/matter/core/error.h"
#include "platform/matter/core/ids.h"
#include "platform/matter/tlv/writer.h"
#include "platform/matter/transport/session.h"

namespace chip::Access {

/// Gives a fabric that has just been added its first entry: Administer on the whole node for
/// `subject`, a node id or a CASE tag. Any other subject gives kInvalidArgument.
CHIP_ERROR AddAdministrator(FabricIndex fabric, NodeId subject);

/// Whether AddAdministrator would take this subject.
bool IsValidCaseSubject(NodeId subject);

} // namespace chip::Access
