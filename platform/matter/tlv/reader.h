#pragma once

#include <concepts>
#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <string_view>

#include "platform/matter/tlv/tag.h"

namespace chip::TLV {

/// A view of one well-formed element, or of none. It is two words: pass it by value.
///
/// Parse() checks the whole encoding once. Nothing can go wrong afterwards: a field that is
/// missing is an absent Element, and a value of the wrong type or size is an empty optional.
///
///     const TLV::Element request = TLV::Element::Parse(payload);
///     const std::optional id = request[1][0].Unsigned<uint16_t>();
///     for(const TLV::Element item : request[2]) ...
class Element {
public:
    class Iterator;

    constexpr Element() = default;

    /// The element that fills `bytes` exactly; absent if they are anything else.
    static Element Parse(std::span<const uint8_t> bytes);

    /// Whether the element is present.
    explicit operator bool() const { return !mBytes.empty(); }

    Type GetType() const;
    Tag GetTag() const;
    bool Is(Type type) const { return GetType() == type; }
    bool IsNull() const { return Is(Type::kNull); }

    /// An unsigned integer that fits T.
    template <std::unsigned_integral T = uint64_t>
    std::optional<T> Unsigned() const {
        const std::optional value = UnsignedUpTo(std::numeric_limits<T>::max());
        return value ? std::optional(static_cast<T>(*value)) : std::nullopt;
    }
    std::optional<bool> Bool() const;
    std::optional<std::string_view> String() const;
    std::optional<std::span<const uint8_t>> Bytes() const;

    /// The first member of a structure or list that has this tag.
    Element operator[](Tag tag) const;

    /// The members of a container, in order. Any other element has none.
    Iterator begin() const;
    Iterator end() const;
    size_t Count() const;

    /// The element's whole encoding, with its tag.
    std::span<const uint8_t> Encoding() const { return mBytes; }

    /// The encoding after the control byte and the tag.
    std::span<const uint8_t> Body() const;

private:
    explicit Element(std::span<const uint8_t> bytes) : mBytes(bytes) {}

    std::optional<uint64_t> UnsignedUpTo(uint64_t limit) const;

    std::span<const uint8_t> mBytes;
};

class Element::Iterator {
public:
    /// `members` holds any number of well-formed elements, back to back.
    explicit Iterator(std::span<const uint8_t> members);

    Element operator*() const { return Element(mMembers.first(mFirstSize)); }
    Iterator& operator++() { return *this = Iterator(mMembers.subspan(mFirstSize)); }
    bool operator==(const Iterator& other) const {
        return mMembers.size() == other.mMembers.size();
    }

private:
    std::span<const uint8_t> mMembers;
    size_t mFirstSize;
};

} // namespace chip::TLV
