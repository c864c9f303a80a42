/// Ethernet frames, without check sequence, to and from the air.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/radio/sl_wifi_device.h"

/// A received frame behind its descriptor, whose first 16-bit word is the frame's length.
struct SlWifiBuffer;
inline constexpr size_t kSlWifiDescriptorSize = 16;

/// Returns the buffer's data from `offset` on, and stores in `size` how many bytes those are.
const uint8_t* sl_si91x_host_get_buffer_data(const SlWifiBuffer* buffer, size_t offset,
                                             size_t* size);

/// Hands a frame to the radio, which refuses it unless the station is associated. Frames do not
/// wait behind commands, so this never blocks.
sl_status_t sl_wifi_send_raw_data_frame(sl_wifi_interface_t interface, const void* data,
                                        size_t size);

/// Defined by the firmware. Called on the thread "sli_wifi_command_engine" with each received
/// frame; the buffer is valid, and the next frame waits, until it returns.
sl_status_t sl_si91x_host_process_data_frame(sl_wifi_interface_t interface,
                                             const SlWifiBuffer* buffer);
