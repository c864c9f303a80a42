/*
 * Passes reads, writes and erasures on to the simulated common flash through radio::command, after
 * refusing missing buffers; whatever the flash turns down comes back as kBadParameter.
 */
#include "platform/radio/sl_si91x_flash.h"

#include "platform/radio/driver.h"
#include "sim/flash.h"

namespace {

sl_status_t status_of(bool accepted) {
    return accepted ? kSlStatusOk : sim::radio::kBadParameter;
}

} // namespace

sl_status_t sl_si91x_command_to_read_common_flash(uint32_t offset, size_t length, uint8_t* buffer) {
    if(!buffer) return kSlStatusInvalidParameter;
    return radio::command(__func__, [&] {
        return status_of(sim::common_flash().read(offset, {buffer, length}));
    });
}

sl_status_t sl_si91x_command_to_write_common_flash(uint32_t offset, const uint8_t* data,
                                                   uint16_t length, bool erase_sectors) {
    // Null data is accepted for an erasure, which ignores it. One call either erases or programs,
    // so rewriting a sector takes two.
    if(!data && !erase_sectors) return kSlStatusInvalidParameter;
    return radio::command(__func__, [&] {
        sim::Flash& flash = sim::common_flash();
        return status_of(erase_sectors ? flash.erase(offset, length)
                                       : flash.program(offset, {data, length}));
    });
}
