/// Hands key and value pairs, such as the device information, to a callback.
#pragma once

#include "lib/kova/core/string.h"

/// The texts are valid only during the call. `last` marks the final pair.
using PropertyValueCallback = void (*)(const char* key, const char* value, bool last,
                                       void* context);

struct PropertyValueContext {
    KovaString* key;   ///< Scratch space, owned by the caller.
    KovaString* value; ///< Scratch space, owned by the caller.
    PropertyValueCallback out;
    char sep; ///< Goes between the parts of a key.
    bool last;
    void* context;
};

/// Emits one pair. After `part_count` come that many parts of the key, and then the arguments of
/// `format`, or the value's text if `format` is null:
///
///     property_value_out(&context, "%u", 2, "radio", "channel", channel);
///     property_value_out(&context, nullptr, 2, "radio", "region", "world");
void property_value_out(PropertyValueContext* context, const char* format, unsigned part_count,
                        ...);
