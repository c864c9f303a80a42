#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "platform/matter/tlv/reader.h"
#include "platform/matter/tlv/tag.h"

namespace chip::TLV {

/// Encodes elements into a buffer, each in its shortest form.
///
/// The only thing that can go wrong is that the buffer is full. That is remembered, and later calls
/// do nothing, so write the whole message and ask Ok() once:
///
///     TLV::Writer out(buffer);
///     out.StartStruct().PutUnsigned(1, id).PutBytes(2, key).End();
///     if(out.Ok()) Send(out.Encoded());
///
/// A container sets aside the byte that will end it, so End() always has room. To undo what was
/// written since some point, overflow included, keep a copy of the writer and assign it back.
class Writer {
public:
    explicit Writer(std::span<uint8_t> buffer) : mBuffer(buffer), mRoom(buffer.size()) {}

    Writer& PutUnsigned(Tag tag, uint64_t value);
    Writer& PutBool(Tag tag, bool value);
    Writer& PutNull(Tag tag);
    Writer& PutString(Tag tag, std::string_view text);
    Writer& PutBytes(Tag tag, std::span<const uint8_t> bytes);

    /// Null stands for an empty optional.
    Writer& PutNullable(Tag tag, std::optional<uint64_t> value);

    /// Copies an element under a new tag; an absent one writes nothing.
    Writer& PutElement(Tag tag, Element element);

    Writer& StartStruct(Tag tag = kAnonymous) { return Start(tag, Type::kStruct); }
    Writer& StartArray(Tag tag = kAnonymous) { return Start(tag, Type::kArray); }
    Writer& StartList(Tag tag = kAnonymous) { return Start(tag, Type::kList); }

    /// Ends the innermost open container.
    Writer& End();

    /// Holds bytes back for fields that must fit later, and hands them out again.
    Writer& Reserve(size_t size);
    Writer& Release(size_t size);

    /// Whether everything has fitted.
    bool Ok() const { return !mOverflow; }

    /// What has been written; empty after an overflow.
    std::span<uint8_t> Encoded() const { return mBuffer.first(mOverflow ? 0 : mSize); }

private:
    Writer& Start(Tag tag, Type type);
    Writer& Head(Tag tag, Type type, uint8_t variant = 0);
    Writer& Number(Tag tag, Type type, uint64_t value);
    Writer& Append(std::span<const uint8_t> bytes);

    std::span<uint8_t> mBuffer;
    size_t mRoom;
    size_t mSize = 0;
    bool mOverflow = false;
};

} // namespace chip::TLV
