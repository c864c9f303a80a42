#include "lib/formatters/sl_rps/sl_rps.h"

#include "lib/kova/core/check.h"

void sl_rps_format_nwp_version(KovaString* out, const SlRpsNwpVersion* version) {
    kova_check(out && version);
    kova_string_printf(out, "%x%x.%u.%u.%u.%u.%u.%u", version->chip_id, version->rom_id,
                       version->major, version->minor, version->security, version->patch,
                       version->customer_id, version->build);
}
