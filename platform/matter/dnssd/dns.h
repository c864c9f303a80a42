#pragma once

#include <array>
#include <initializer_list>

#include "platform/matter/core/bytes.h"

/// The DNS message format, as far as a responder needs it.
namespace chip::Dnssd {

enum class RecordType : uint16_t {
    kPointer = 12,
    kText = 16,
    kAddress = 28,
    kService = 33,
    kAny = 255,
};

inline constexpr uint16_t kInternetClass = 1;
inline constexpr uint16_t kAnyClass = 255;

/// In a question's class it asks for a unicast answer; in a record's it says that the record
/// replaces all others of its name and type.
inline constexpr uint16_t kClassTopBit = 0x8000;

/// A domain name as it is on the wire, uncompressed.
class Name {
public:
    /// Joins pieces that are each one label or several with dots between them.
    Name(std::initializer_list<CharSpan> pieces);

    /// Takes a name off `reader`, which is walking `message`. A malformed name fails the reader.
    /// One that is longer than any of ours comes out as a name that equals no other.
    static Name Read(ByteReader& reader, ByteSpan message);

    /// Names compare without regard to case.
    bool operator==(const Name& other) const;

    void Write(ByteWriter& out) const;

private:
    void Append(ByteSpan label);
    ByteSpan Labels() const { return ByteSpan(mBytes).first(mSize); }

    std::array<uint8_t, 62> mBytes{};
    uint8_t mSize = 0;
    bool mTooLong = false;
};

} // namespace chip::Dnssd
