#pragma once

#include "platform/matter/core/error.h"

namespace chip::app {

/// Loads the access control lists, restores the attributes and starts to serve the interaction
/// model. The server calls it once, when the fabrics and groups are loaded and it has given its
/// own clusters to Model().Add(); those of this folder are added here.
CHIP_ERROR StartDataModel();

} // namespace chip::app
