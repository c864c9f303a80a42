#include "lib/cli/args.h"

#include <algorithm>

#include "lib/toolbox_k71/hex.h"
#include "lib/toolbox_k71/strint.h"

namespace {

void remove_word(KovaString* args, size_t length) {
    kova_string_right(args, length);
    kova_string_trim(args, kCliWhitespace);
}

} // namespace

size_t args_get_first_word_length(const KovaString* args) {
    return std::min(kova_string_search_char(args, ' '), kova_string_size(args));
}

bool args_read_int_and_trim(KovaString* args, int32_t* value) {
    const size_t length = args_get_first_word_length(args);
    if(length == 0) return false;
    if(strint_to_int32(kova_string_get_cstr(args), nullptr, value, 10) != StrintParseNoError) {
        return false;
    }
    remove_word(args, length);
    return true;
}

bool args_read_string_and_trim(KovaString* args, KovaString* word) {
    const size_t length = args_get_first_word_length(args);
    if(length == 0) return false;
    kova_string_set_n(word, args, 0, length);
    remove_word(args, length);
    return true;
}

bool args_read_hex_bytes(const KovaString* args, uint8_t* bytes, size_t count) {
    if(args_get_first_word_length(args) != 2 * count) return false;
    return count == 0 || hex_string_to_bytes(args, bytes, count, nullptr);
}
