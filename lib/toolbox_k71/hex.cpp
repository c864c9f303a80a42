/*
 * Builds bytes from text in three layers: a digit to a nibble, two nibbles to a byte, and pairs to
 * an array.
 */
#include "lib/toolbox_k71/hex.h"

#include <algorithm>

#include "lib/kova/core/check.h"
#include "lib/toolbox_k71/digit_i.h"

bool hex_char_to_hex_nibble(char digit, uint8_t* nibble) {
    kova_check(nibble);
    const std::optional value = toolbox::digit_value(digit, 16);
    if(value) *nibble = *value;
    return value.has_value();
}

bool hex_char_to_uint8(char high, char low, uint8_t* byte) {
    kova_check(byte);
    uint8_t high_nibble = 0;
    uint8_t low_nibble = 0;
    if(!hex_char_to_hex_nibble(high, &high_nibble) || !hex_char_to_hex_nibble(low, &low_nibble)) {
        // Both digits go to locals first, so a bad second one, as in "7g", leaves the byte
        // untouched.
        return false;
    }
    *byte = static_cast<uint8_t>(high_nibble << 4 | low_nibble);
    return true;
}

bool hex_string_to_bytes(const KovaString* text, uint8_t* bytes, size_t max_count,
                         size_t* written) {
    kova_check(text && bytes);
    const std::string_view digits = kova::view(text);
    const size_t wanted = std::min(digits.size() / 2, max_count);

    size_t count = 0;
    while(count < wanted &&
          hex_char_to_uint8(digits[2 * count], digits[2 * count + 1], &bytes[count])) {
        ++count;
    }
    if(written) *written = count;
    // For "12G4" with room for four, wanted is 2 but count stops at 1: the result is false, with
    // 0x12 already stored.
    return count > 0 && count == wanted;
}
