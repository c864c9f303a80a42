#include "platform/matter/tlv/writer.h"

#include <algorithm>
#include <array>
#include <bit>

namespace chip::TLV {

Writer& Writer::PutUnsigned(Tag tag, uint64_t value) {
    return Number(tag, Type::kUnsigned, value);
}

Writer& Writer::PutBool(Tag tag, bool value) {
    return Head(tag, Type::kBool, value ? 1 : 0);
}

Writer& Writer::PutNull(Tag tag) {
    return Head(tag, Type::kNull);
}

Writer& Writer::PutString(Tag tag, std::string_view text) {
    return Number(tag, Type::kString, text.size())
        .Append({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

Writer& Writer::PutBytes(Tag tag, std::span<const uint8_t> bytes) {
    return Number(tag, Type::kBytes, bytes.size()).Append(bytes);
}

Writer& Writer::PutNullable(Tag tag, std::optional<uint64_t> value) {
    return value ? PutUnsigned(tag, *value) : PutNull(tag);
}

Writer& Writer::PutElement(Tag tag, Element element) {
    if(!element) return *this;
    return Head(tag, element.GetType(), element.Encoding()[0] & kWidthMask).Append(element.Body());
}

Writer& Writer::End() {
    return Release(1).Head(kAnonymous, Type::kNone);
}

Writer& Writer::Reserve(size_t size) {
    mOverflow = mOverflow || size > mRoom;
    if(!mOverflow) mRoom -= size;
    return *this;
}

Writer& Writer::Release(size_t size) {
    mRoom = std::min(mRoom + size, mBuffer.size() - mSize);
    return *this;
}

Writer& Writer::Start(Tag tag, Type type) {
    return Head(tag, type).Reserve(1);
}

Writer& Writer::Head(Tag tag, Type type, uint8_t variant) {
    const unsigned tagSize = tag == kAnonymous ? 0 : 1;
    const std::array head = {
        static_cast<uint8_t>(tagSize << kTagFormShift | static_cast<uint8_t>(type) | variant),
        static_cast<uint8_t>(tag)};
    return Append(std::span(head).first(1 + tagSize));
}

Writer& Writer::Number(Tag tag, Type type, uint64_t value) {
    static_assert(std::endian::native == std::endian::little);
    const uint8_t width = value > UINT32_MAX ? 3 : value > UINT16_MAX ? 2 : value > UINT8_MAX;
    const auto bytes = std::bit_cast<std::array<uint8_t, sizeof(value)>>(value);
    return Head(tag, type, width).Append(std::span(bytes).first(size_t{1} << width));
}

Writer& Writer::Append(std::span<const uint8_t> bytes) {
    if(Reserve(bytes.size()).Ok()) {
        std::ranges::copy(bytes, mBuffer.subspan(mSize).begin());
        mSize += bytes.size();
    }
    return *this;
}

} // namespace chip::TLV
