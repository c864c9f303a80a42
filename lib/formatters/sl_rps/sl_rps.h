/// The text form of the radio processor's firmware version.
#pragma once

#include <cstdint>

#include "lib/kova/core/string.h"

struct SlRpsNwpVersion {
    uint8_t major;
    uint8_t minor;
    uint8_t patch;
    uint8_t build;
    uint8_t security;
    uint8_t rom_id;
    uint8_t chip_id;
    uint8_t customer_id;
};

/// Replaces the text of `out`.
void sl_rps_format_nwp_version(KovaString* out, const SlRpsNwpVersion* version);
