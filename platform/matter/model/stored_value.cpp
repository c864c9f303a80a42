#include "platform/matter/model/stored_value.h"

namespace chip::app {
namespace {

uint64_t AllOnes(const AttributeInfo& attribute) {
    return UINT64_MAX >> (64 - 8 * attribute.size);
}

bool IsNull(const AttributeInfo& attribute, uint64_t number) {
    return attribute.Has(AttributeInfo::kNullable) && number == AllOnes(attribute);
}

bool InRange(const AttributeInfo& attribute, uint64_t number) {
    if(attribute.type == ValueType::kBool) return number <= 1;
    if(attribute.maximum != 0) return number <= attribute.maximum;
    return number <= AllOnes(attribute) && !IsNull(attribute, number);
}

bool IsValue(const AttributeInfo& attribute, TLV::Element value) {
    if(value.IsNull()) return attribute.Has(AttributeInfo::kNullable);
    switch(attribute.type) {
    case ValueType::kBool:
        return value.Is(TLV::Type::kBool);
    case ValueType::kUnsigned:
        return value.Unsigned() && InRange(attribute, *value.Unsigned());
    case ValueType::kString:
        return value.String() && value.String()->size() < attribute.size;
    case ValueType::kStruct:
        return value.Is(TLV::Type::kStruct);
    case ValueType::kList:
        return value.Is(TLV::Type::kArray);
    }
    return false;
}

} // namespace

Status CheckValue(const AttributeInfo& attribute, TLV::Element value) {
    return IsValue(attribute, value) ? Status::kSuccess : Status::kConstraintError;
}

void ToStoredForm(const AttributeInfo& attribute, TLV::Element value, ByteWriter& out) {
    if(const std::optional text = value.String()) {
        out.PutNumber(text->size(), 1).PutBytes(AsBytes(*text));
    } else if(const std::optional flag = value.Bool()) {
        out.PutNumber(*flag, 1);
    } else {
        out.PutNumber(value.Unsigned().value_or(UINT64_MAX), attribute.size);
    }
}

bool IsStoredForm(const AttributeInfo& attribute, ByteSpan stored) {
    if(attribute.type == ValueType::kString) {
        return !stored.empty() && stored.size() <= attribute.size && stored[0] == stored.size() - 1;
    }
    const uint64_t number = ByteReader(stored).ReadNumber(attribute.size);
    return stored.size() == attribute.size &&
           (IsNull(attribute, number) || InRange(attribute, number));
}

void FromStoredForm(const AttributeInfo& attribute, ByteSpan stored, TLV::Writer& out) {
    if(attribute.type == ValueType::kString) {
        out.PutString(TLV::kAnonymous, AsText(stored.subspan(1)));
        return;
    }
    const uint64_t number = ByteReader(stored).ReadNumber(attribute.size);
    if(IsNull(attribute, number)) {
        out.PutNull(TLV::kAnonymous);
    } else if(attribute.type == ValueType::kBool) {
        out.PutBool(TLV::kAnonymous, number != 0);
    } else {
        out.PutUnsigned(TLV::kAnonymous, number);
    }
}

} // namespace chip::app
