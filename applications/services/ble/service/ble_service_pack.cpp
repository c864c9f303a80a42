#include <algorithm>

#include "applications/services/ble/service/ble_service_i.h"
#include "lib/kova/core/check.h"
#include "lib/toolbox_k71/wire.h"

namespace {

/// Calls `visit` with each entry's index and value, until that returns false or the pack turns out
/// to be cut short. Returns whether it has come to the last entry's end.
template <typename Visit>
bool for_each_entry(std::span<const uint8_t> pack, const Visit& visit) {
    const std::optional count = wire::read_prefix<BleCharacteristicCountType>(pack);
    if(!count) return false;

    std::span rest = pack.subspan(sizeof(*count));
    for(size_t i = 0; i < *count; ++i) {
        const std::optional header = wire::read_prefix<BleCharacteristicDataHeader>(rest);
        if(!header || rest.size() < sizeof(*header) + header->data_size) return false;
        if(!visit(header->index, rest.subspan(sizeof(*header), header->data_size))) return false;
        rest = rest.subspan(sizeof(*header) + header->data_size);
    }
    return true;
}

bool is_valid(const BleServiceObject* service, std::span<const uint8_t> pack) {
    // An entry can settle a maximum that a later one must keep to.
    std::array<uint8_t, kBleMaxCharacteristicsPerService> limits;
    std::ranges::transform(service->chars, limits.begin(), &BleCharacteristicObject::max_data_size);

    return for_each_entry(pack, [&](uint8_t index, std::span<const uint8_t> value) {
        if(index >= service->chars.size()) return false;
        if(limits[index] == 0) limits[index] = static_cast<uint8_t>(value.size());
        return ble_characteristic_size_fits(value.size(), limits[index]);
    });
}

} // namespace

bool ble_service_parse_intercom_service_data(BleServiceObject* service,
                                             std::span<const uint8_t> pack,
                                             BleServiceExtraAction extra_action) {
    return is_valid(service, pack) &&
           for_each_entry(pack, [&](uint8_t index, std::span<const uint8_t> value) {
               ble_characteristic_set_data_from_remote(&service->chars[index], value);
               if(extra_action) extra_action(&service->chars[index]);
               return true;
           });
}

void ble_service_create_intercom_service_data_pack(BleServiceObject* service,
                                                   BleIntercomFrameGeneric* frame) {
    BleCharacteristicCountType count = 0;
    size_t size = sizeof(count);
    const auto append = [&](std::span<const uint8_t> bytes) {
        kova_check(size + bytes.size() <= frame->data.size());
        std::ranges::copy(bytes, frame->data.begin() + size);
        size += bytes.size();
    };

    for(BleCharacteristicObject& characteristic : service->chars) {
        if(!characteristic.modified) continue;
        const BleCharacteristicDataHeader header{characteristic.descriptor->intercom_index,
                                                 static_cast<uint8_t>(characteristic.data.size())};
        append(wire::bytes_of(header));
        append(characteristic.data);
        characteristic.modified = false;
        ++count;
    }
    frame->data[0] = count;
    frame->header.data_size = static_cast<uint32_t>(size);
}
