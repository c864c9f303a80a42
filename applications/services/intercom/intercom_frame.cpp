#include "applications/services/intercom/intercom_frame.h"

#include <array>
#include <cstring>

#include "lib/kova/core/check.h"
#include "lib/kova/core/log.h"
#include "lib/kova/core/string.h"

namespace {

constexpr size_t kDumpBytesPerLine = 32;

constexpr std::array<const char*, IntercomChannelIdMax> kChannelNames = {
    "Input",        "Wifi",      "WifiData", "StatusLights", "Cli",   "Ble",
    "CryptoBackup", "TlsCrypto", "Matter",   "SlInfo",       "Debug", "Meta",
};

// The polynomial is x^16 + x^2 + x + 1, so what leaves the top comes back times x^2 + x + 1.
uint16_t crc_add_byte(uint16_t crc, uint8_t byte) {
    const uint32_t top = byte ^ (crc >> 8);
    return static_cast<uint16_t>((crc << 8) ^ top ^ (top << 1) ^ (top << 2));
}

// The next word in the order in which its bits are divided, the first byte's highest.
[[gnu::always_inline]] inline uint32_t next_word(const uint8_t* bytes) {
    uint32_t word;
    std::memcpy(&word, bytes, sizeof(word));
    return __builtin_bswap32(word);
}

// Squaring the above, x^32 leaves the same remainder as x^4 + x^2 + 1. So making room for the next
// word is a multiplication by that. The bits which the product would push out at the top need the
// same multiplication, and are therefore added in before it. Each shift is grouped with an
// exclusive or, which the processor does in one instruction.
[[gnu::always_inline]] inline uint32_t fold_word(uint32_t folded, const uint8_t* bytes) {
    const uint32_t spilled = folded ^ ((folded ^ (folded >> 2)) >> 28);
    return next_word(bytes) ^ spilled ^ ((spilled ^ (spilled << 2)) << 2);
}

// Shortens whole words to one word with the same remainder, and so with the same check code.
// `folded` starts as what came before them, which may be any number of bytes up to four.
uint32_t fold_words(uint32_t folded, std::span<const uint8_t> words) {
    constexpr size_t kBlock = 4 * sizeof(uint32_t);
    const uint8_t* bytes = words.data();
    // Four words at a time, so that the loop costs little beside the folding.
    for(const uint8_t* end = bytes + words.size() / kBlock * kBlock; bytes != end;
        bytes += kBlock) {
        folded = fold_word(folded, bytes);
        folded = fold_word(folded, bytes + 4);
        folded = fold_word(folded, bytes + 8);
        folded = fold_word(folded, bytes + 12);
    }
    for(const uint8_t* end = words.data() + words.size(); bytes != end; bytes += 4) {
        folded = fold_word(folded, bytes);
    }
    return folded;
}

uint16_t check_code(uint32_t head, std::span<const uint8_t> bytes) {
    const std::span tail = bytes.last(bytes.size() % sizeof(uint32_t));
    const uint32_t folded = fold_words(head, bytes.first(bytes.size() - tail.size()));

    uint16_t crc = 0;
    for(int shift = 24; shift >= 0; shift -= 8) {
        crc = crc_add_byte(crc, static_cast<uint8_t>(folded >> shift));
    }
    for(const uint8_t byte : tail) {
        crc = crc_add_byte(crc, byte);
    }
    return crc;
}

// Passphrases travel on the Wi-Fi control channel, private keys in the shell's `crypto write` lines
// and in the key store's backups. No log may show them.
bool carries_secrets(IntercomChannelId channel_id) {
    return channel_id == IntercomChannelIdWifiControl || channel_id == IntercomChannelIdCli ||
           channel_id == IntercomChannelIdCryptoBackup;
}

} // namespace

uint16_t intercom_crc16(std::span<const uint8_t> bytes) {
    return check_code(0, bytes);
}

uint16_t intercom_frame_check_code(IntercomChannelId channel_id, std::span<const uint8_t> data) {
    // The header's three bytes as they are stored, the first one highest.
    const auto size = static_cast<uint16_t>(data.size());
    return check_code(uint32_t{channel_id} << 16 | (size & 0xFF) << 8 | size >> 8, data);
}

bool intercom_frame_is_valid(const IntercomFrame* frame) {
    return frame->data_size <= kIntercomFrameDataSize &&
           intercom_frame_get_checksum(frame) == frame->check;
}

const char* intercom_channel_id_name(IntercomChannelId channel_id) {
    kova_check(channel_id < IntercomChannelIdMax);
    return kChannelNames[channel_id] ? kChannelNames[channel_id] : "Unknown";
}

void intercom_dump_frame(const IntercomFrame* frame) {
    // One text, so that no other thread's log line lands in the middle of it.
    const kova::Owned<KovaString> text{kova_string_alloc()};
    kova_string_printf(text.get(), "chan : %hhu\r\nsize : %hu\r\ndata : \r\n", frame->channel_id,
                       frame->data_size);
    // A frame that fails its check may have come on such a channel with its channel byte damaged.
    const bool hidden = carries_secrets(frame->channel_id) || !intercom_frame_is_valid(frame);
    for(size_t i = 0; i < kIntercomFrameDataSize; i++) {
        if(i > 0 && i % kDumpBytesPerLine == 0) kova_string_cat_str(text.get(), "\r\n");
        if(hidden) {
            kova_string_cat_str(text.get(), "** ");
        } else {
            kova_string_cat_printf(text.get(), "%02X ", frame->data[i]);
        }
    }
    kova_string_cat_printf(text.get(), "\r\ncheck: 0x%04X\r\n", frame->check);
    kova_log_puts(kova_string_get_cstr(text.get()));
}
