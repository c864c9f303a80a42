/// Taking fuzzed bytes apart and putting messages together. Nothing here can fail.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace fuzz {

using Bytes = std::vector<uint8_t>;
using View = std::span<const uint8_t>;

inline Bytes join(std::initializer_list<View> parts) {
    Bytes whole;
    for(const View part : parts) {
        whole.insert(whole.end(), part.begin(), part.end());
    }
    return whole;
}

inline Bytes text(std::string_view characters) {
    return {characters.begin(), characters.end()};
}

/// Cut or padded with zeros.
inline Bytes sized(View bytes, size_t size) {
    Bytes copy(bytes.begin(), bytes.end());
    copy.resize(size);
    return copy;
}

inline View at_most(View bytes, size_t size) {
    return bytes.first(std::min(size, bytes.size()));
}

inline Bytes little_endian(uint64_t value, size_t width) {
    Bytes bytes(width);
    for(size_t index = 0; index < width; ++index) {
        bytes[index] = static_cast<uint8_t>(value >> 8 * index);
    }
    return bytes;
}

inline Bytes big_endian(uint64_t value, size_t width) {
    const Bytes bytes = little_endian(value, width);
    return {bytes.rbegin(), bytes.rend()};
}

/// Takes `size` bytes off the front, with zeros for those that are missing.
inline Bytes take(View& bytes, size_t size) {
    const View taken = at_most(bytes, size);
    bytes = bytes.subspan(taken.size());
    return sized(taken, size);
}

/// Takes a little-endian number off the front.
template <typename Number = uint8_t>
Number take(View& bytes) {
    uint64_t value = 0;
    for(int shift = 0; const uint8_t byte : take(bytes, sizeof(Number))) {
        value |= uint64_t{byte} << shift;
        shift += 8;
    }
    return static_cast<Number>(value);
}

inline bool contains(View bytes, View part) {
    return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}

} // namespace fuzz
