/*
 * Converts UUIDs between text and the attribute table's byte order, and searches that table as a
 * phone would. Both searches count handles up from 1 and stop at the first one without an
 * attribute, so whatever lies beyond a gap is not found.
 */
#include "sim/radio/ble/discovery.h"

#include <algorithm>

namespace sim::radio::ble {
namespace {

// The low byte comes first, so these two are 0x2800 and 0x2803.
const Uuid kServiceType = {0x00, 0x28};
const Uuid kDeclarationType = {0x03, 0x28};

/// The properties and the value's handle come before the UUID.
constexpr size_t kUuidOffset = 3;

} // namespace

std::optional<Uuid> parse_uuid(std::string_view text) {
    std::string digits{text};
    std::erase(digits, '-');
    std::optional uuid = Arguments(digits).hex();
    if(!uuid || (uuid->size() != 2 && uuid->size() != 16)) return std::nullopt;

    std::ranges::reverse(*uuid);
    // Formatting the result again rejects misplaced hyphens and lower case: "2A-37" and "2a37"
    // both come back as "2A37", which differs from the input.
    return uuid_text(*uuid) == text ? uuid : std::nullopt;
}

std::string uuid_text(const Uuid& uuid) {
    std::string text = to_hex(Bytes(uuid.rbegin(), uuid.rend()));
    for(char& digit : text) {
        if(digit >= 'a') digit += 'A' - 'a';
    }
    // The positions allow for hyphens already inserted, hence 13 and not 12. Four digits never
    // reach the first.
    for(const size_t hyphen : {8, 13, 18, 23}) {
        if(hyphen < text.size()) text.insert(hyphen, 1, '-');
    }
    return text;
}

std::optional<Characteristic> discover(const Uuid& uuid) {
    for(uint16_t handle = 1; const Attribute* attribute = find_attribute(handle); ++handle) {
        const Bytes& declared = attribute->value;
        if(attribute->type != kDeclarationType || declared.size() < kUuidOffset ||
           Uuid(declared.begin() + kUuidOffset, declared.end()) != uuid) {
            continue;
        }
        const Characteristic found{declared[0],
                                   static_cast<uint16_t>(declared[1] | declared[2] << 8)};
        const Attribute* value = find_attribute(found.value_handle);
        // A declaration that does not match its value ends the search, even if a later one has the
        // same UUID.
        if(found.value_handle != handle + 1 || !value || value->type != uuid) break;
        return found;
    }
    return std::nullopt;
}

std::vector<Uuid> discover_services() {
    std::vector<Uuid> services;
    for(uint16_t handle = 1; const Attribute* attribute = find_attribute(handle); ++handle) {
        if(attribute->type == kServiceType) services.push_back(attribute->value);
    }
    return services;
}

} // namespace sim::radio::ble
