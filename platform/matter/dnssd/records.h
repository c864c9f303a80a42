#pragma once

#include "platform/matter/dnssd/dns.h"
#include "platform/matter/dnssd/service.h"
#include "platform/matter/inet/address.h"

namespace chip::Dnssd {

/// A choice among the records of one service, a bit for each.
using RecordSet = uint16_t;

inline constexpr RecordSet kAddressRecords = 1 << 0;
inline constexpr RecordSet kServiceRecord = 1 << 1;
inline constexpr RecordSet kTextRecord = 1 << 2;
/// From the list of all types of service to this one's type.
inline constexpr RecordSet kTypePointer = 1 << 3;
/// From the type to the instance. The bits above it are the pointers from the subtypes.
inline constexpr RecordSet kInstancePointer = 1 << 4;
inline constexpr RecordSet kAllRecords = 0x1FF;

/// In seconds.
inline constexpr uint32_t kTimeToLive = 120;

/// The records that one service has on one interface.
class Records {
public:
    enum class Style : uint8_t {
        kMulticastDns,
        /// For a plain resolver, which knows no cache-flush bit and must not keep answers for long.
        kPlainDns,
        /// Tells caches to drop the records.
        kGoodbye,
    };

    Records(const Service& service, uint16_t port, Inet::InterfaceId interface);

    /// The records that answer a question.
    RecordSet Answering(const Name& name, RecordType type) const;

    /// The records that a querier's known pointer, from `name` to `target`, stands for.
    RecordSet Pointing(const Name& name, const Name& target) const;

    /// The records that a querier will want next, beyond these answers.
    static RecordSet Following(RecordSet answers);

    /// Returns the number of records written.
    uint16_t Write(ByteWriter& out, RecordSet chosen, Style style) const;

private:
    RecordSet Existing() const;
    Name NameOf(RecordSet record) const;
    Name TargetOf(RecordSet pointer) const;
    void WriteOne(ByteWriter& out, RecordSet record, Style style, ByteSpan address = {}) const;

    const Service& mService;
    uint16_t mPort;
    Inet::InterfaceId mInterface;
    Service::Text<16> mHost = {};
};

} // namespace chip::Dnssd
