#pragma once

#include <cstdint>

/// Matter's tag-length-value encoding.
namespace chip::TLV {

/// The name of an element in its container: a context tag from 0 to 255, or kAnonymous.
using Tag = uint16_t;

/// Array items and outermost elements have no name.
inline constexpr Tag kAnonymous = 0x100;

/// What a reader reports for any profile tag. This node has no use for them and never writes one.
inline constexpr Tag kProfileTag = 0x101;

/// The kind of an element. The values are the type codes of each kind's narrowest form; for numbers
/// and strings the two low bits of the code give the width of the value or of the length.
enum class Type : uint8_t {
    kSigned = 0x00,
    kUnsigned = 0x04,
    kBool = 0x08,
    kFloat = 0x0A,
    kString = 0x0C,
    kBytes = 0x10,
    kNull = 0x14,
    kStruct = 0x15,
    kArray = 0x16,
    kList = 0x17,
    /// The code that ends a container. As the type of an Element: there is no such element.
    kNone = 0x18,
};

/// The first byte of an element holds the tag's form above the type code.
inline constexpr unsigned kTagFormShift = 5;
inline constexpr uint8_t kTypeMask = 0x1F;
inline constexpr uint8_t kWidthMask = 0x03;

} // namespace chip::TLV
