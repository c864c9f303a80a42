/*
 * Parses and checks the arguments of the laboratory commands, printing the reason whenever
 * something is refused. An empty optional means that the complaint has already been shown, so
 * callers only add their usage text or stop.
 */
#include "applications/system/radio_lab/arguments.h"

#include <cstdio>

#include "lib/cli/args.h"

namespace lab {

bool check_idle(uint8_t state) {
    if(state == 0) return true;
    printf("\033[31minvalid state %d; expected to be in state %d\r\n\033[0m", state, 0);
    return false;
}

std::optional<int32_t> read_number(KovaString* args, int32_t min, int32_t max) {
    int32_t value = 0;
    if(!args_read_int_and_trim(args, &value)) {
        printf("\033[31mexpected numeric argument\r\n\033[0m");
        return std::nullopt;
    }
    if(value < min || value > max) {
        printf("\033[31margument out of bounds; expected >= %ld, <= %ld\r\n\033[0m", min, max);
        return std::nullopt;
    }
    return value;
}

std::optional<int32_t> read_setting(uint8_t state, KovaString* args, int32_t min, int32_t max) {
    // The state is checked first, so while a test is running the argument is neither read nor
    // judged.
    return check_idle(state) ? read_number(args, min, max) : std::nullopt;
}

std::optional<uint16_t> read_option(KovaString* args, std::span<const Option> options) {
    const kova::Owned<KovaString> word{kova_string_alloc()};
    if(args_read_string_and_trim(args, word.get())) {
        for(const Option& option : options) {
            // The whole name has to match, including case; the first match wins.
            if(kova::view(word.get()) == option.str_val) return option.int_val;
        }
        printf("\033[31munrecognized variant\r\n\033[0m");
    } else {
        printf("\033[31mexpected string argument\r\n\033[0m");
    }

    // Reached both for a missing word and for an unknown one, so either mistake lists the valid
    // names.
    puts("available variants:\r");
    for(const Option& option : options) {
        printf("  %s", option.str_val);
    }
    puts("\r");
    return std::nullopt;
}

} // namespace lab
