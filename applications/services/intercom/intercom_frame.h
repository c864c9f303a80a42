/// The frame in which everything travels between the device and the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

enum IntercomChannelId : uint8_t {
    IntercomChannelIdInput,
    IntercomChannelIdWifiControl,
    IntercomChannelIdWifiData,
    IntercomChannelIdStatusLights,
    IntercomChannelIdCli,
    IntercomChannelIdBle,
    IntercomChannelIdCryptoBackup,
    IntercomChannelIdTlsCrypto,
    IntercomChannelIdMatter,
    IntercomChannelIdSlInfo,
    IntercomChannelIdDebug,
    IntercomChannelIdMeta, ///< The link's own channel, which no service may open.
    IntercomChannelIdMax,
};

/// The most data that one frame carries.
inline constexpr size_t kIntercomFrameDataSize = 1019;

/// Frames have no delimiters: both sides count bytes from the moment of synchronisation.
struct [[gnu::packed]] IntercomFrame {
    IntercomChannelId channel_id;
    uint16_t data_size;
    uint8_t data[kIntercomFrameDataSize]; ///< Bytes from `data_size` on have no meaning.
    uint16_t check;
};
static_assert(sizeof(IntercomFrame) == 1024);

enum IntercomMetaType : uint8_t {
    IntercomMetaTypeChannelReady, ///< The sender has opened a channel and accepts frames on it.
    IntercomMetaTypeMax,
};

/// The data of a frame on `IntercomChannelIdMeta`.
struct IntercomMetaFrame {
    IntercomMetaType type;
    struct {
        IntercomChannelId channel_id;
    } channel_ready;
};
static_assert(sizeof(IntercomMetaFrame) == 2);

/// CRC-16 with the polynomial 0x0007, starting from zero, most significant bit first.
uint16_t intercom_crc16(std::span<const uint8_t> bytes);

/// The check code of a frame with this channel and data, at most `kIntercomFrameDataSize` bytes.
/// It needs no frame, so a sender can have it ready before it takes the one to fill.
uint16_t intercom_frame_check_code(IntercomChannelId channel_id, std::span<const uint8_t> data);

/// The check code over the header and the meaningful data. `data_size` must be within the frame.
inline uint16_t intercom_frame_get_checksum(const IntercomFrame* frame) {
    return intercom_frame_check_code(frame->channel_id, {frame->data, frame->data_size});
}

/// Whether the size is possible and the check code matches. The channel is not examined.
bool intercom_frame_is_valid(const IntercomFrame* frame);

/// The name of a channel below `IntercomChannelIdMax`, for the log.
const char* intercom_channel_id_name(IntercomChannelId channel_id);

/// Writes the whole frame to the log output in hexadecimal, but for the data of the channels that
/// carry passphrases and keys (Wi-Fi control, shell, key-store backup), and of a frame that fails
/// its check, whose channel is unsure.
void intercom_dump_frame(const IntercomFrame* frame);
