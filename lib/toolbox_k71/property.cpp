/*
 * Joins the key's parts, formats the value and passes both to the callback, reusing the caller's
 * two strings for each pair.
 */
#include "lib/toolbox_k71/property.h"

#include <cstdarg>

#include "lib/kova/core/check.h"

void property_value_out(PropertyValueContext* context, const char* format, unsigned part_count,
                        ...) {
    kova_check(context);
    va_list arguments;
    va_start(arguments, part_count);

    kova_string_reset(context->key);
    for(unsigned part = 0; part < part_count; ++part) {
        if(part > 0) kova_string_push_back(context->key, context->sep);
        kova_string_cat_str(context->key, va_arg(arguments, const char*));
    }

    // The loop has consumed exactly the key's parts, so the list now stands at the value. A wrong
    // part_count would misread everything after it.
    if(format) kova_string_vprintf(context->value, format, arguments);
    const char* const value =
        format ? kova_string_get_cstr(context->value) : va_arg(arguments, const char*);
    va_end(arguments);

    context->out(kova_string_get_cstr(context->key), value, context->last, context->context);
}
