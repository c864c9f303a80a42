#pragma once

#include <optional>

#include "platform/matter/dnssd/records.h"

namespace chip::Dnssd {

/// What a query asks of one service.
struct Query {
    /// Empty if the message is not a well-formed standard query.
    static std::optional<Query> Read(ByteSpan message, const Records& records);

    /// What a plain resolver expects to have repeated in the response.
    struct Echo {
        uint16_t id = 0;
        uint16_t questionCount = 0;
        ByteSpan questions;
    };

    Echo echo;
    /// Without the pointers that the querier says it knows.
    RecordSet answers = 0;
    /// Whether every question that has an answer asks for it by unicast.
    bool wantsUnicast = true;
};

} // namespace chip::Dnssd
