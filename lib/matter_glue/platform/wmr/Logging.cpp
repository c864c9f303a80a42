// Passes the Matter stack's log lines on to the system's log.

#include "platform/matter/core/logging.h"

#include "lib/kova/core/log.h"
#include "lib/kova/core/string.h"

namespace chip::Logging::Platform {
namespace {

constexpr char TAG[] = "Matter";

KovaLogLevel LevelOf(Category category) {
    switch(category) {
    case Category::kError:
        return KovaLogLevelError;
    case Category::kDetail:
        return KovaLogLevelDebug;
    default:
        return KovaLogLevelInfo;
    }
}

} // namespace

void LogV(const char* module, Category category, const char* format, va_list arguments) {
    const kova::Owned<KovaString> text{kova_string_alloc()};
    // The backspace takes back the blank that ends the line's head, so the two tags stand together.
    kova_string_printf(text.get(), "\b[%s] ", module);
    kova_string_cat_vprintf(text.get(), format, arguments);
    kova_log_print_format(LevelOf(category), TAG, "%s", kova_string_get_cstr(text.get()));
}

} // namespace chip::Logging::Platform
