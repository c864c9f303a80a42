/*
 * Checks an encoding once and then reads it in place, without copying. Parse accepts the bytes
 * only if one element fills them exactly, and the accessors index without further bounds checks
 * because of that. Iterators measure each member again to find where the next begins. All views
 * point into the caller's buffer, which must outlive them.
 */
#include "platform/matter/tlv/reader.h"

#include <array>

namespace chip::TLV {
namespace {

using ByteView = std::span<const uint8_t>;

// Indexed by the top three bits of the control byte: 0x24 has form 1, a one-byte tag, so its head
// is two bytes.
constexpr std::array<uint8_t, 8> kTagSizeOfForm = {0, 1, 2, 4, 2, 4, 6, 8};

size_t HeadSize(uint8_t control) {
    return 1u + kTagSizeOfForm[control >> kTagFormShift];
}

size_t Width(uint8_t control) {
    return size_t{1} << (control & kWidthMask);
}

/// Codes beyond Type::kNone are reserved, and come back as they are.
Type TypeOf(uint8_t control) {
    // Bool and float share one group of four codes: 0x0B masks to kBool but is at least kFloat, so
    // it is a float. From kNull on, the low bits are part of the type and must not be masked off.
    const uint8_t code = control & kTypeMask;
    if(code >= static_cast<uint8_t>(Type::kNull)) return static_cast<Type>(code);
    const auto group = static_cast<Type>(code & ~kWidthMask);
    return group == Type::kBool && code >= static_cast<uint8_t>(Type::kFloat) ? Type::kFloat
                                                                              : group;
}

bool IsContainer(Type type) {
    return type == Type::kStruct || type == Type::kArray || type == Type::kList;
}

uint64_t LittleEndian(ByteView bytes) {
    uint64_t value = 0;
    for(size_t i = bytes.size(); i > 0; i--) {
        value = value << 8 | bytes[i - 1];
    }
    return value;
}

/// The size of the value at the start of `body`, not counting a container's members.
std::optional<size_t> ValueSize(uint8_t control, ByteView body) {
    const Type type = TypeOf(control);
    if(type > Type::kNone) return std::nullopt;
    // A bool's value sits in its type code, and a container's members are measured by the caller,
    // so none of these has value bytes here.
    if(type == Type::kBool || type >= Type::kNull) return 0;

    const size_t width = Width(control);
    if(width > body.size()) return std::nullopt;
    if(type != Type::kString && type != Type::kBytes) return width;

    const uint64_t length = LittleEndian(body.first(width));
    // Subtracting from the size, which is at least `width` here, avoids the overflow that adding a
    // huge 64-bit length could cause.
    if(length > body.size() - width) return std::nullopt;
    return width + static_cast<size_t>(length);
}

/// The size of the element at the start of `bytes`, or 0 if there is none. Nesting is counted
/// rather than recursed into, so that no input can exhaust the stack.
size_t Measure(ByteView bytes) {
    // For 15 24 01 05 18 the structure raises depth to 1, the member brings size to 4, and the end
    // code brings size to 5 and depth to 0.
    size_t size = 0;
    size_t depth = 0;
    do {
        // Catches empty input and also a container that is never closed.
        if(size == bytes.size()) return 0;
        const uint8_t control = bytes[size];
        size += HeadSize(control);
        if(size > bytes.size()) return 0;

        const std::optional valueSize = ValueSize(control, bytes.subspan(size));
        if(!valueSize) return 0;
        size += *valueSize;

        if(IsContainer(TypeOf(control))) depth++;
        if(TypeOf(control) == Type::kNone) {
            // An end code must close an open container and carry no tag.
            if(depth == 0 || HeadSize(control) != 1) return 0;
            depth--;
        }
    } while(depth > 0);
    return size;
}

} // namespace

Element Element::Parse(ByteView bytes) {
    // Empty input measures 0 and so matches its size, but gives an empty view, which counts as
    // absent.
    return Measure(bytes) == bytes.size() ? Element(bytes) : Element();
}

Type Element::GetType() const {
    return *this ? TypeOf(mBytes[0]) : Type::kNone;
}

Tag Element::GetTag() const {
    if(!*this || HeadSize(mBytes[0]) == 1) return kAnonymous;
    return HeadSize(mBytes[0]) == 2 ? mBytes[1] : kProfileTag;
}

ByteView Element::Body() const {
    return *this ? mBytes.subspan(HeadSize(mBytes[0])) : ByteView();
}

std::optional<uint64_t> Element::UnsignedUpTo(uint64_t limit) const {
    if(!Is(Type::kUnsigned)) return std::nullopt;
    const uint64_t value = LittleEndian(Body());
    return value <= limit ? std::optional(value) : std::nullopt;
}

std::optional<bool> Element::Bool() const {
    if(!Is(Type::kBool)) return std::nullopt;
    return (mBytes[0] & 1) != 0;
}

std::optional<std::string_view> Element::String() const {
    if(!Is(Type::kString)) return std::nullopt;
    // Skips the length field; the rest is exactly the text, as Measure counted it.
    const ByteView text = Body().subspan(Width(mBytes[0]));
    return std::string_view(reinterpret_cast<const char*>(text.data()), text.size());
}

std::optional<ByteView> Element::Bytes() const {
    if(!Is(Type::kBytes)) return std::nullopt;
    return Body().subspan(Width(mBytes[0]));
}

Element Element::operator[](Tag tag) const {
    // Array items have no names, so even kAnonymous finds nothing here.
    if(Is(Type::kArray)) return {};
    for(const Element member : *this) {
        if(member.GetTag() == tag) return member;
    }
    return {};
}

Element::Iterator Element::begin() const {
    if(!IsContainer(GetType())) return end();
    const ByteView body = Body();
    // Drops the end code, which Measure has ensured is a single byte.
    return Iterator(body.first(body.size() - 1));
}

Element::Iterator Element::end() const {
    // Iterators compare by bytes left, so an empty view is the end of every container.
    return Iterator({});
}

size_t Element::Count() const {
    size_t count = 0;
    for(Iterator member = begin(); member != end(); ++member) {
        count++;
    }
    return count;
}

Element::Iterator::Iterator(ByteView members) : mMembers(members), mFirstSize(Measure(members)) {}

} // namespace chip::TLV
