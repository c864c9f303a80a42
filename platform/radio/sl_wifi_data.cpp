/*
 * Carries raw frames between the simulated air and the firmware. On the way in, each pass of the
 * delivery loop puts one frame behind the descriptor in the single static buffer, and the
 * firmware's handler must return before the buffer is filled again. On the way out, nothing is
 * buffered here: the caller's bytes go to the air as they are.
 */
#include "platform/radio/sl_wifi_data.h"

#include <algorithm>

#include "platform/radio/driver_i.h"
#include "sim/failure.h"
#include "sim/radio/air.h"
#include "sim/world.h"

namespace air = sim::radio::air;

struct SlWifiBuffer {
    size_t size;
    std::array<uint8_t, kSlWifiDescriptorSize + air::kMaxFrameSize> data;
};

namespace {

/// The radio processor writes into this, and never clears what an earlier frame has left.
constinit SlWifiBuffer receive_buffer = {};

bool receive_frame() {
    const std::span data{receive_buffer.data};
    const std::optional size = air::receive(data.subspan<kSlWifiDescriptorSize>());
    if(!size) return false;

    // Low byte first: a frame of 300 bytes (0x12C) stores 0x2C, then 0x01, and makes the buffer's
    // size 316.
    data[0] = static_cast<uint8_t>(*size);
    data[1] = static_cast<uint8_t>(*size >> 8);
    receive_buffer.size = kSlWifiDescriptorSize + *size;
    return true;
}

} // namespace

void radio::deliver_frames() {
    while(sim::call(receive_frame)) {
        sl_si91x_host_process_data_frame(kSlWifiClientInterface, &receive_buffer);
    }
}

const uint8_t* sl_si91x_host_get_buffer_data(const SlWifiBuffer* buffer, size_t offset,
                                             size_t* size) {
    // An offset past the end is clamped, so that the size becomes 0 instead of wrapping around.
    offset = std::min(offset, buffer->size);
    *size = buffer->size - offset;
    return buffer->data.data() + offset;
}

sl_status_t sl_wifi_send_raw_data_frame(sl_wifi_interface_t interface, const void* data,
                                        size_t size) {
    if(!radio::is_station(interface) || !data) return kSlStatusInvalidParameter;

    // Inside the lambda, `__func__` would name the lambda's own call operator.
    const char* const function = __func__;
    return sim::call([&] {
        if(!sim::radio::is_up()) return kSlStatusNotInitialized;
        const std::optional failure = sim::take_failure(function);
        return failure ? *failure : air::send({static_cast<const uint8_t*>(data), size});
    });
}
