/// The one checked step between outside bytes and typed values.
///
/// Both boards and every peer are little-endian, so a packed structure is its own wire format.
/// Only the size is checked here: the caller still judges enumerators, lengths and texts, and a
/// format takes `uint8_t` in place of `bool`, since a peer can send any byte.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <type_traits>

namespace wire {

static_assert(std::endian::native == std::endian::little);

template <typename T>
concept Format = std::is_trivially_copyable_v<T> && !std::is_pointer_v<T>;

/// The `T` that the bytes begin with, or nothing if there are too few. They need no alignment.
template <Format T>
std::optional<T> read_prefix(const void* data, size_t size) {
    std::optional<T> value;
    if(size >= sizeof(T)) std::memcpy(&value.emplace(), data, sizeof(T));
    return value;
}

template <Format T>
std::optional<T> read_prefix(std::span<const uint8_t> bytes) {
    return read_prefix<T>(bytes.data(), bytes.size());
}

/// The `T` that the bytes hold, or nothing unless their size is exactly right.
template <Format T>
std::optional<T> read(const void* data, size_t size) {
    if(size != sizeof(T)) return std::nullopt;
    return read_prefix<T>(data, size);
}

template <Format T>
std::optional<T> read(std::span<const uint8_t> bytes) {
    return read<T>(bytes.data(), bytes.size());
}

/// The bytes of a value, valid for as long as the value is.
template <Format T>
std::span<const uint8_t, sizeof(T)> bytes_of(const T& value) {
    return std::span<const uint8_t, sizeof(T)>{reinterpret_cast<const uint8_t*>(&value), sizeof(T)};
}

} // namespace wire
