/*
 * Keeps the attributes in a vector in which the handle is the index plus one, so entries are only
 * appended and never removed singly. Power-on fills in the radio's own services and power-off
 * empties the table. The firmware then adds a service, followed by its attributes in the order of
 * their handles. UUIDs and characteristic declarations are converted to their form on the air as
 * they come in, so lookups compare plain bytes.
 */
#include "sim/radio/ble/attributes.h"

#include <cstddef>
#include <vector>

namespace sim::radio::ble {
namespace {

constexpr uint16_t kServiceUuid = 0x2800;
constexpr uint16_t kDeviceNameHandle = 3;
// This and the name's handle must agree with `build_table`: handles 1 to 5 are Generic Access,
// with the name's value at 3, and 6 to 9 are Generic Attribute.
constexpr uint16_t kBuiltInCount = 9;
constexpr size_t kMaxAttributes = 80;

std::vector<Attribute> table;
// Zero until the firmware adds a service.
uint16_t newest_service = 0;

Bytes little_endian(uint16_t number) {
    return {static_cast<uint8_t>(number), static_cast<uint8_t>(number >> 8)};
}

/// From the bytes of a 16-bit number or of an `RsiUuid128`.
std::optional<Uuid> on_air(std::span<const uint8_t> record) {
    if(record.size() == sizeof(uint16_t)) return Uuid(record.begin(), record.end());
    if(record.size() != sizeof(RsiUuid128)) return std::nullopt;

    // Each entry is the index of the record byte that comes next on the air: the first is byte 12
    // and the last is byte 3. It is not a plain reversal.
    constexpr std::array<uint8_t, 16> kOrder = {12, 13, 14, 15, 10, 11, 8, 9,
                                                6,  7,  4,  5,  0,  1,  2, 3};
    Uuid uuid;
    for(const uint8_t index : kOrder) {
        uuid.push_back(record[index]);
    }
    return uuid;
}

std::optional<Uuid> on_air(const RsiUuid& uuid) {
    return on_air({reinterpret_cast<const uint8_t*>(&uuid.value128), uuid.size});
}

std::optional<Bytes> declaration_on_air(std::span<const uint8_t> record) {
    constexpr size_t kUuidOffset = offsetof(RsiBleDeclaration, uuid);
    // A record that ends before its UUID is refused here, before its first bytes are read.
    if(record.size() < kUuidOffset) return std::nullopt;
    std::optional value = on_air(record.subspan(kUuidOffset));
    // The result is the properties, the two bytes of the value handle and the UUID, the same
    // layout as the built-in declarations. Byte 1 of the record is left out.
    if(value) value->insert(value->begin(), {record[0], record[2], record[3]});
    return value;
}

void add_built_in_service(uint16_t uuid) {
    table.push_back({little_endian(kServiceUuid), kRsiBleRead, little_endian(uuid)});
}

void add_built_in_characteristic(uint16_t uuid, uint8_t properties, size_t size) {
    const Uuid type = little_endian(uuid);
    // The declaration takes the next handle and the value the one after. For Device Name the table
    // holds 1 entry, so its value gets handle 3. One byte is enough for these handles, and the
    // zero that follows it below is the high byte.
    const auto value_handle = static_cast<uint8_t>(table.size() + 2);
    table.push_back({little_endian(kRsiBleDeclarationUuid),
                     kRsiBleRead,
                     {properties, value_handle, 0, type[0], type[1]}});
    table.push_back({type, properties, Bytes(size)});
}

void build_table() {
    add_built_in_service(0x1800);                            // Generic Access
    add_built_in_characteristic(0x2A00, kRsiBleRead, 0);     // Device Name
    add_built_in_characteristic(0x2A01, kRsiBleRead, 2);     // Appearance
    add_built_in_service(0x1801);                            // Generic Attribute
    add_built_in_characteristic(0x2A05, kRsiBleIndicate, 4); // Service Changed
    // The configuration must directly follow its value, because `find_cccd` looks nowhere else.
    table.push_back({little_endian(kRsiBleCccdUuid), kRsiBleRead | kRsiBleWrite, Bytes(2)});
}

void drop_table() {
    table.clear();
    newest_service = 0;
}

const PowerHook kPowerHook{build_table, drop_table};

} // namespace

Attribute* find_attribute(uint16_t handle) {
    return handle >= 1 && handle <= table.size() ? &table[handle - 1] : nullptr;
}

uint16_t find_cccd(uint16_t value_handle) {
    // Value handle 8 gives 9, a client configuration. Value handle 3 gives 4, a declaration, so
    // the answer is 0. The highest handle wraps to 0, which `find_attribute` answers with null.
    const uint16_t handle = value_handle + 1;
    const Attribute* attribute = find_attribute(handle);
    return attribute && is_cccd(*attribute) ? handle : 0;
}

bool is_cccd(const Attribute& attribute) {
    return attribute.type == little_endian(kRsiBleCccdUuid);
}

bool is_built_in(uint16_t handle) {
    return handle <= kBuiltInCount;
}

void clear_subscriptions() {
    for(Attribute& attribute : table) {
        // Two zero bytes mean neither notifications nor indications. The built-in configuration is
        // reset as well.
        if(is_cccd(attribute)) attribute.value = Bytes(2);
    }
}

Status add_service(const RsiUuid& uuid, uint16_t* handle) {
    const std::optional value = on_air(uuid);
    if(!value || table.size() == kMaxAttributes) return kBadParameter;

    table.push_back({little_endian(kServiceUuid), kRsiBleRead, *value});
    *handle = newest_service = static_cast<uint16_t>(table.size());
    return kOk;
}

Status add_attribute(uint32_t service, uint16_t handle, const RsiUuid& type, uint8_t properties,
                     RsiBleSecurity security, std::span<const uint8_t> value) {
    // Attributes go only to the newest service and only at the next free handle: if the firmware's
    // first service got handle 10, its first attribute must be 11. Zero is refused separately
    // because it would match `newest_service` before any service exists.
    if(service == 0 || service != newest_service || handle != table.size() + 1) return kWrongState;

    const std::optional uuid = on_air(type);
    // If the type was unreadable, the comparison is false and the value is merely copied; the
    // check below then refuses it.
    const std::optional stored = uuid == little_endian(kRsiBleDeclarationUuid)
                                     ? declaration_on_air(value)
                                     : Bytes(value.begin(), value.end());
    if(!uuid || !stored || value.size() > kRsiBleMaxValueSize || handle > kMaxAttributes ||
       security > kRsiBleSecurityEncryption) {
        return kBadParameter;
    }
    table.push_back({*uuid, properties, *stored, security});
    return kOk;
}

std::span<const uint8_t> device_name() {
    // There is no null check, so the table must have been built, which happens at power-on.
    return find_attribute(kDeviceNameHandle)->value;
}

Status set_device_name(std::string_view name) {
    find_attribute(kDeviceNameHandle)->value.assign(name.begin(), name.end());
    return kOk;
}

} // namespace sim::radio::ble
