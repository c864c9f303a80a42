/// The radio processor's common flash, of which the first 20 KB are open to this processor.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/radio/sl_status.h"

sl_status_t sl_si91x_command_to_read_common_flash(uint32_t offset, size_t length, uint8_t* buffer);

/// Programs `data`, which can only clear bits. With `erase_sectors` it takes no data, and erases
/// the range instead, which must be whole sectors of 4 KB.
sl_status_t sl_si91x_command_to_write_common_flash(uint32_t offset, const uint8_t* data,
                                                   uint16_t length, bool erase_sectors);
