#include "platform/matter/dnssd/dns.h"

#include <algorithm>

namespace chip::Dnssd {
namespace {

constexpr uint8_t kMaxLabelSize = 63;
constexpr uint8_t kPointerMark = 0xC0;

/// More labels and pointers than an honest name has. It ends a loop of pointers.
constexpr int kMaxSteps = 128;

uint8_t Lower(uint8_t character) {
    return character >= 'A' && character <= 'Z' ? character | 0x20 : character;
}

} // namespace

Name::Name(std::initializer_list<CharSpan> pieces) {
    for(CharSpan piece : pieces) {
        while(!piece.empty()) {
            const size_t size = std::min(piece.find('.'), piece.size());
            Append(AsBytes(piece).first(size));
            piece.remove_prefix(std::min(size + 1, piece.size()));
        }
    }
}

Name Name::Read(ByteReader& reader, ByteSpan message) {
    Name name({});
    ByteReader elsewhere({});
    ByteReader* from = &reader;
    for(int step = 0; step < kMaxSteps; step++) {
        const auto head = from->Read<uint8_t>();
        if(!from->Ok()) break;
        if(head == 0) return name;

        if(head <= kMaxLabelSize) {
            name.Append(from->Take(head));
        } else if(head >= kPointerMark) {
            const size_t offset = (head - size_t{kPointerMark}) << 8 | from->Read<uint8_t>();
            if(!from->Ok() || offset > message.size()) break;
            elsewhere = ByteReader(message.subspan(offset));
            from = &elsewhere;
        } else {
            break;
        }
    }
    reader.Take(reader.Rest().size() + 1);
    return Name({});
}

bool Name::operator==(const Name& other) const {
    return !mTooLong && !other.mTooLong &&
           std::ranges::equal(Labels(), other.Labels(), {}, Lower, Lower);
}

void Name::Write(ByteWriter& out) const {
    out.PutBytes(Labels()).Put<uint8_t>(0);
}

void Name::Append(ByteSpan label) {
    mTooLong = mTooLong || mSize + 1 + label.size() > mBytes.size();
    if(mTooLong) return;
    mBytes[mSize] = static_cast<uint8_t>(label.size());
    std::ranges::copy(label, mBytes.begin() + mSize + 1);
    mSize += static_cast<uint8_t>(1 + label.size());
}

} // namespace chip::Dnssd
