#pragma once

#include "platform/matter/core/bytes.h"
#include "platform/matter/model/metadata.h"
#include "platform/matter/model/status.h"
#include "platform/matter/tlv/writer.h"

/// Between an attribute's value on the wire and the form in which the data model holds it, in
/// memory and in flash: a number little-endian, with all ones for null; a string after its length.
namespace chip::app {

/// Whether a value from the wire has the attribute's type and lies within its range.
Status CheckValue(const AttributeInfo& attribute, TLV::Element value);

/// Converts a value that has passed CheckValue.
void ToStoredForm(const AttributeInfo& attribute, TLV::Element value, ByteWriter& out);

/// Whether bytes from flash are a value of this attribute.
bool IsStoredForm(const AttributeInfo& attribute, ByteSpan stored);

void FromStoredForm(const AttributeInfo& attribute, ByteSpan stored, TLV::Writer& out);

} // namespace chip::app
