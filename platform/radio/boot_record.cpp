/*
 * Hands out the boot record of the simulated radio as a view of fixed size.
 */
#include "platform/radio/boot_record.h"

#include "sim/radio/identity.h"
#include "sim/world.h"

namespace radio {

static_assert(kBootRecordSize == sim::radio::kBootRecordSize);

std::span<const uint8_t, kBootRecordSize> mapped_boot_record() {
    return sim::call(sim::radio::boot_record).first<kBootRecordSize>();
}

} // namespace radio
