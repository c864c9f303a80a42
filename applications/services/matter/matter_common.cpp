#include <algorithm>
#include <cstring>

#include "applications/services/matter/matter_common_i.h"
#include "lib/kova/core/check.h"

void matter_hyphenate_manual_code(char* buffer, size_t size) {
    kova_check(size >= kMatterManualCodeSize);
    size_t length = strnlen(buffer, size);
    kova_check(length == 0 || length == 11 || length == 21);

    size_t group = 4;
    for(size_t hyphen = group; hyphen < length; hyphen += 1 + group) {
        ++length;
        std::copy_backward(buffer + hyphen, buffer + length, buffer + length + 1);
        buffer[hyphen] = '-';
        group = group == 4 ? 3 : 4;
    }
}
