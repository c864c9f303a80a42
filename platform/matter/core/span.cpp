/*
 * Compares and copies spans, checking the room before the first byte is written.
 */
#include "platform/matter/core/span.h"

#include <algorithm>

namespace chip {

bool Equal(ByteSpan a, ByteSpan b) {
    return std::ranges::equal(a, b);
}

CHIP_ERROR CopySpanToMutableSpan(ByteSpan source, MutableByteSpan& destination) {
    if(source.size() > destination.size()) return Error::kBufferTooSmall;
    std::ranges::copy(source, destination.begin());
    destination = destination.first(source.size());
    return Error::kNone;
}

CHIP_ERROR CopyText(CharSpan text, MutableCharSpan destination) {
    // Equality is refused as well, because the terminator needs a place: a text of 4 characters
    // takes a destination of at least 5.
    if(text.size() >= destination.size()) return Error::kBufferTooSmall;
    std::ranges::copy(text, destination.begin());
    destination[text.size()] = '\0';
    return Error::kNone;
}

} // namespace chip
