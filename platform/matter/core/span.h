#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "platform/matter/core/error.h"

namespace chip {

using ByteSpan = std::span<const uint8_t>;
using CharSpan = std::string_view;

/// Passed by reference, these go in as the room available and come out shrunk to what was written.
using MutableByteSpan = std::span<uint8_t>;
using MutableCharSpan = std::span<char>;

inline ByteSpan AsBytes(CharSpan text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

inline CharSpan AsText(ByteSpan bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

/// The bytes that make up a plain object, in the processor's (little-endian) order.
template <typename T>
requires std::is_trivially_copyable_v<T> ByteSpan BytesOf(const T& object) {
    return {reinterpret_cast<const uint8_t*>(&object), sizeof(T)};
}

template <typename T>
requires std::is_trivially_copyable_v<T> MutableByteSpan MutableBytesOf(T& object) {
    return {reinterpret_cast<uint8_t*>(&object), sizeof(T)};
}

/// Compares length and content. Not for secrets, since it stops at the first difference.
bool Equal(ByteSpan a, ByteSpan b);

/// Copies `source` and shrinks `destination` to it, or gives kBufferTooSmall and changes nothing.
CHIP_ERROR CopySpanToMutableSpan(ByteSpan source, MutableByteSpan& destination);

/// Copies `text` with a terminator, or gives kBufferTooSmall and changes nothing.
CHIP_ERROR CopyText(CharSpan text, MutableCharSpan destination);

} // namespace chip
