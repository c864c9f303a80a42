/*
 * Builds the escaped copy byte by byte. Escaping the backslash too keeps the result unambiguous: a
 * received ESC shows as \x1b, while those four characters received literally show as \x5cx1b.
 */
#include "applications/system/radio_lab/air_text.h"

namespace lab {

kova::Owned<KovaString> escaped(std::string_view text) {
    kova::Owned<KovaString> shown{kova_string_alloc()};
    for(const char c : text) {
        // Where char is signed, a byte such as 0xe9 would be negative and print as ffffffe9
        // without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if(byte >= ' ' && byte <= '~' && byte != '\\') {
            kova_string_push_back(shown.get(), c);
        } else {
            kova_string_cat_printf(shown.get(), "\\x%02x", byte);
        }
    }
    return shown;
}

} // namespace lab
