/*
 * Builds attribute rows at compile time. A value function such as Number fills in the id, type,
 * size, flags and initial value. A wrapper such as WrittenBy takes that row by value, changes
 * fields the other wrappers leave alone and returns the copy, so wrappers nest in any order.
 */
#pragma once

#include "platform/matter/model/metadata.h"

/// Shorthand for the rows of the node's tables.
namespace matter_zap {

using chip::app::AttributeInfo;
using chip::app::ClusterInfo;
using chip::app::CommandInfo;
using chip::app::EventInfo;
using chip::app::ValueType;

using enum AttributeInfo::Flag;
using enum chip::Access::Privilege;

constexpr AttributeInfo Boolean(uint16_t id, uint8_t flags = 0, bool initial = false) {
    return {id, ValueType::kBool, 1, flags, initial};
}

template <typename T>
constexpr AttributeInfo Number(uint16_t id, uint8_t flags = 0, uint8_t initial = 0) {
    return {id, ValueType::kUnsigned, sizeof(T), flags, initial};
}

constexpr AttributeInfo String(uint16_t id, uint16_t size, uint8_t flags) {
    return {id, ValueType::kString, size, flags};
}

constexpr AttributeInfo Struct(uint16_t id) {
    return {id, ValueType::kStruct, 0, kExternal};
}

constexpr AttributeInfo List(uint16_t id, uint8_t flags = 0) {
    // The | yields an int, which the braces would refuse to narrow without the cast.
    return {id, ValueType::kList, 0, static_cast<uint8_t>(flags | kExternal)};
}

// The attribute is 32 bits wide, but only its low eight feature bits can be set here.
constexpr AttributeInfo FeatureMap(uint8_t features, uint8_t flags = 0) {
    return Number<uint32_t>(chip::app::kFeatureMap, flags, features);
}

constexpr AttributeInfo ClusterRevision(uint8_t revision, uint8_t flags = 0) {
    return Number<uint16_t>(chip::app::kClusterRevision, flags, revision);
}

constexpr AttributeInfo ReadBy(chip::Access::Privilege privilege, AttributeInfo attribute) {
    attribute.read = privilege;
    return attribute;
}

constexpr AttributeInfo WrittenBy(chip::Access::Privilege privilege, AttributeInfo attribute) {
    // No value function adds this flag by itself, so a privilege and writability are granted
    // together here.
    attribute.flags |= kWritable;
    attribute.write = privilege;
    return attribute;
}

constexpr AttributeInfo AtMost(uint8_t maximum, AttributeInfo attribute) {
    attribute.maximum = maximum;
    return attribute;
}

} // namespace matter_zap
