// The packs in which values travel between the host and a GATT service.

#include <algorithm>

#include "applications/services/ble/service/ble_service_i.h"
#include "lib/toolbox_k71/wire.h"

namespace {

using BleCharacteristicCountType = uint8_t;

/// The start of a pack. That many entries follow, each a header and then its value.
struct BleIntercomServiceData {
    BleCharacteristicCountType char_count;
};

/// An entry, as it has been found in a pack.
struct BleCharacteristicData {
    uint8_t index;
    std::span<const uint8_t> value;
};

/// Calls `visit` with each entry, until that returns false or the pack turns out to be cut short.
/// Returns whether it has come to the last entry's end.
template <typename Visit>
bool for_each_entry(std::span<const uint8_t> pack, const Visit& visit) {
    const std::optional start = wire::read_prefix<BleIntercomServiceData>(pack);
    if(!start) return false;

    std::span rest = pack.subspan(sizeof(*start));
    for(size_t i = 0; i < start->char_count; ++i) {
        const std::optional header = wire::read_prefix<BleCharacteristicDataHeader>(rest);
        if(!header || rest.size() < sizeof(*header) + header->data_size) return false;
        if(!visit({header->index, rest.subspan(sizeof(*header), header->data_size)})) return false;
        rest = rest.subspan(sizeof(*header) + header->data_size);
    }
    return true;
}

bool is_valid(const BleServiceObject* service, std::span<const uint8_t> pack) {
    // An entry can settle a maximum that a later one must keep to.
    std::array<uint8_t, kBleMaxCharacteristicsPerService> limits;
    std::ranges::transform(service->chars, limits.begin(),
                           [](const BleCharacteristicObject& characteristic) {
                               return ble_characteristic_get_max_data_size(&characteristic);
                           });

    return for_each_entry(pack, [&](const BleCharacteristicData& entry) {
        if(entry.index >= service->chars.size()) return false;
        uint8_t& limit = limits[entry.index];
        if(limit == 0) limit = static_cast<uint8_t>(entry.value.size());
        return ble_characteristic_size_fits(entry.value.size(), limit);
    });
}

struct PackExtent {
    BleCharacteristicCountType count = 0;
    size_t size = sizeof(BleIntercomServiceData);
};

/// Measures the pack that the modified values would make.
PackExtent ble_service_count_characteristics_and_size(const BleServiceObject* service) {
    PackExtent extent;
    for(const BleCharacteristicObject& characteristic : service->chars) {
        if(!ble_characteristic_is_modified(&characteristic)) continue;
        ++extent.count;
        extent.size +=
            sizeof(BleCharacteristicDataHeader) + ble_characteristic_get_data_size(&characteristic);
    }
    return extent;
}

} // namespace

bool ble_service_parse_intercom_service_data(BleServiceObject* service,
                                             std::span<const uint8_t> pack,
                                             BleServiceExtraAction extra_action) {
    return is_valid(service, pack) && for_each_entry(pack, [&](const BleCharacteristicData& entry) {
               BleCharacteristicObject& characteristic = service->chars[entry.index];
               ble_characteristic_set_data_from_remote(&characteristic, entry.value);
               if(extra_action) extra_action(&characteristic);
               return true;
           });
}

std::vector<uint8_t> ble_service_create_intercom_service_data_pack(BleServiceObject* service) {
    const auto [count, size] = ble_service_count_characteristics_and_size(service);
    std::vector<uint8_t> pack(size);
    pack.front() = count;

    std::span rest = std::span{pack}.subspan(sizeof(BleIntercomServiceData));
    for(BleCharacteristicObject& characteristic : service->chars) {
        if(!ble_characteristic_is_modified(&characteristic)) continue;
        rest = rest.subspan(ble_characteristic_fill_update_struct(&characteristic, rest));
    }
    return pack;
}
