/*
 * Lends out the boot record as a read-only view of a state file's contents.
 */
#include "sim/radio/identity.h"

#include "sim/state_file.h"

namespace sim::radio {
namespace {

StateFile boot_record_file{"boot_record.bin", kBootRecordSize, 0};

} // namespace

std::span<const uint8_t> boot_record() {
    return boot_record_file.contents();
}

} // namespace sim::radio
