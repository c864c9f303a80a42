#include "applications/services/ble/ble_intercom.h"

#include <algorithm>

#include "lib/kova/core/base.h"
#include "lib/kova/core/check.h"
#include "lib/toolbox_k71/wire.h"

void BleIntercomFrameGeneric::assign(std::span<const uint8_t> bytes) {
    kova_check(bytes.size() <= data.size());
    std::ranges::copy(bytes, data.begin());
    header.data_size = static_cast<uint32_t>(bytes.size());
}

std::optional<BleIntercomFrameReceived> ble_intercom_frame_read(std::span<const uint8_t> message) {
    const std::optional header = wire::read_prefix<BleIntercomFrameHeader>(message);
    if(!header || message.size() >= kBleFrameLimit) return std::nullopt;

    BleIntercomFrameReceived frame{*header, std::nullopt};
    const std::span rest = message.subspan(sizeof(*header));
    if(header->data_size <= rest.size()) frame.data = rest.first(header->data_size);
    return frame;
}

void ble_intercom_send(IntercomChannel* channel, const BleIntercomFrameGeneric& frame) {
    const size_t size = sizeof(frame.header) + frame.header.data_size;
    kova_assert(intercom_tx(channel, &frame, size, KovaWaitForever) == size);
}
