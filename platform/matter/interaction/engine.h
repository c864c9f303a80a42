#pragma once

#include "platform/matter/core/error.h"

namespace chip::app {

/// Initialises the event log and the data model, whose clusters must all have been added, and
/// starts to answer the interaction model's requests.
CHIP_ERROR StartInteractionModel();

} // namespace chip::app
