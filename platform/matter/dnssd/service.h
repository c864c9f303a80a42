#pragma once

#include "platform/matter/core/bounded_list.h"
#include "platform/matter/core/span.h"

namespace chip::Dnssd {

/// One instance of a DNS-SD service on this host.
struct Service {
    /// A label or a text record's entry, with a terminator.
    template <size_t MaxSize>
    using Text = std::array<char, MaxSize + 1>;

    /// Whether the two are the same instance, whatever else has changed.
    bool HasNameOf(const Service& other) const {
        return type == other.type && instance == other.instance;
    }

    /// As in "_matter._tcp".
    CharSpan type;
    Text<33> instance = {};
    BoundedList<Text<18>, 4> subtypes;
    BoundedList<Text<14>, 5> entries;
};

} // namespace chip::Dnssd
