#include "platform/matter/dnssd/records.h"

#include <bit>
#include <cstdio>

#include "platform/matter/inet/interfaces.h"

namespace chip::Dnssd {
namespace {

constexpr CharSpan kDomain = "local";
constexpr RecordSet kFirstSubtypePointer = kInstancePointer << 1;
constexpr uint32_t kPlainTimeToLive = 10;

/// Only this host has these, so they replace whatever a cache holds.
constexpr RecordSet kUniqueRecords = kAddressRecords | kServiceRecord | kTextRecord;

RecordType TypeOf(RecordSet record) {
    if(record == kAddressRecords) return RecordType::kAddress;
    if(record == kServiceRecord) return RecordType::kService;
    return record == kTextRecord ? RecordType::kText : RecordType::kPointer;
}

/// The members of `set` for which `matches` holds.
template <typename Predicate>
RecordSet Filter(RecordSet set, Predicate matches) {
    RecordSet result = 0;
    for(RecordSet record = 1; record <= set; record <<= 1) {
        if((set & record) != 0 && matches(record)) result |= record;
    }
    return result;
}

} // namespace

Records::Records(const Service& service, uint16_t port, Inet::InterfaceId interface)
    : mService(service), mPort(port), mInterface(interface) {
    // The host is named after its hardware address, so no other on the link has the same name.
    for(Inet::InterfaceIterator it; it.Next();) {
        std::array<uint8_t, 8> buffer;
        MutableByteSpan address = buffer;
        if(it.GetId() != interface || Failed(it.GetHardwareAddress(address))) continue;
        for(size_t i = 0; i < address.size(); i++) {
            snprintf(&mHost[2 * i], 3, "%02X", address[i]);
        }
    }
}

RecordSet Records::Answering(const Name& name, RecordType type) const {
    return Filter(Existing(), [&](RecordSet record) {
        return (type == RecordType::kAny || type == TypeOf(record)) && name == NameOf(record);
    });
}

RecordSet Records::Pointing(const Name& name, const Name& target) const {
    return Filter(Answering(name, RecordType::kPointer),
                  [&](RecordSet record) { return target == TargetOf(record); });
}

RecordSet Records::Following(RecordSet answers) {
    RecordSet wanted = 0;
    if(answers >= kInstancePointer) wanted = kUniqueRecords;
    if((answers & kServiceRecord) != 0) wanted |= kAddressRecords;
    return wanted & static_cast<RecordSet>(~answers);
}

uint16_t Records::Write(ByteWriter& out, RecordSet chosen, Style style) const {
    chosen &= Existing();
    uint16_t count = 0;
    for(RecordSet record = std::bit_floor(chosen); record > kAddressRecords; record >>= 1) {
        if((chosen & record) == 0) continue;
        WriteOne(out, record, style);
        count++;
    }
    if((chosen & kAddressRecords) != 0) {
        Inet::AddressIterator addresses(mInterface);
        for(Inet::IpAddress address; addresses.Next(address); count++) {
            WriteOne(out, kAddressRecords, style, address.bytes);
        }
    }
    return count;
}

RecordSet Records::Existing() const {
    return static_cast<RecordSet>((kFirstSubtypePointer << mService.subtypes.size()) - 1);
}

Name Records::NameOf(RecordSet record) const {
    switch(record) {
    case kAddressRecords:
        return {mHost.data(), kDomain};
    case kServiceRecord:
    case kTextRecord:
        return {mService.instance.data(), mService.type, kDomain};
    case kTypePointer:
        return {"_services._dns-sd._udp", kDomain};
    case kInstancePointer:
        return {mService.type, kDomain};
    }
    const int subtype = std::countr_zero(record) - std::countr_zero(kFirstSubtypePointer);
    return {mService.subtypes.begin()[subtype].data(), "_sub", mService.type, kDomain};
}

Name Records::TargetOf(RecordSet pointer) const {
    return NameOf(pointer == kTypePointer ? kInstancePointer : kServiceRecord);
}

void Records::WriteOne(ByteWriter& out, RecordSet record, Style style, ByteSpan address) const {
    const bool flushes = (record & kUniqueRecords) != 0 && style != Style::kPlainDns;
    const uint32_t timeToLive = style == Style::kPlainDns ? kPlainTimeToLive : kTimeToLive;
    NameOf(record).Write(out);
    out.PutBigEndian<uint16_t>(static_cast<uint16_t>(TypeOf(record)));
    out.PutBigEndian<uint16_t>(flushes ? kInternetClass | kClassTopBit : kInternetClass);
    out.PutBigEndian<uint32_t>(style == Style::kGoodbye ? 0 : timeToLive);

    ByteWriter length(out.Reserve(sizeof(uint16_t)));
    const size_t start = out.Size();
    if(record == kAddressRecords) {
        out.PutBytes(address);
    } else if(record == kServiceRecord) {
        const uint32_t priorityAndWeight = 0;
        out.PutBigEndian<uint32_t>(priorityAndWeight).PutBigEndian<uint16_t>(mPort);
        NameOf(kAddressRecords).Write(out);
    } else if(record == kTextRecord) {
        for(const auto& entry : mService.entries) {
            const CharSpan text = entry.data();
            out.PutNumber(text.size(), 1).PutBytes(AsBytes(text));
        }
    } else {
        TargetOf(record).Write(out);
    }
    length.PutBigEndianNumber(out.Size() - start, sizeof(uint16_t));
}

} // namespace chip::Dnssd
