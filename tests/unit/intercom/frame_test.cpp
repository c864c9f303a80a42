/*
 * Checks the frame format of the host link: its check code, what that code covers, and what a dump
 * reveals. A slow reference in the test recomputes the code bit by bit, and the firmware's results
 * are compared with it over many lengths, alignments and headers. Random data comes from a fixed
 * seed, so a failure repeats.
 */
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "applications/services/intercom/intercom_frame.h"
#include "tests/unit/harness/harness.h"

namespace {

// Starts from 0 and takes the highest bit first. The top bit is tested before the shift drops it.
// For the single byte 0x01 the value starts as 0x0100, seven shifts make it 0x8000, and the eighth
// drops that bit and leaves 0x0007.
uint16_t crc_bit_by_bit(std::span<const uint8_t> bytes) {
    uint16_t crc = 0;
    for(const uint8_t byte : bytes) {
        crc ^= byte << 8;
        for(int bit = 0; bit < 8; bit++) {
            crc = static_cast<uint16_t>((crc << 1) ^ (crc & 0x8000 ? 0x0007 : 0));
        }
    }
    return crc;
}

TEST(IntercomFrame, CheckCodeMatchesItsDefinitionAtEveryLengthAndAlignment) {
    const uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    // A fixed result, so that the test does not rest on the reference alone.
    EXPECT_EQ(intercom_crc16(digits), 0xEF6F);

    std::mt19937 random(1);
    for(size_t size = 0; size <= sizeof(IntercomFrame); size++) {
        // Up to three spare bytes in front make the last `size` bytes start at varying alignments.
        std::vector<uint8_t> buffer(size + random() % 4);
        for(uint8_t& byte : buffer) {
            byte = static_cast<uint8_t>(random());
        }
        const std::span bytes = std::span{buffer}.last(size);
        ASSERT_EQ(intercom_crc16(bytes), crc_bit_by_bit(bytes)) << size << " bytes";
    }
}

TEST(IntercomFrame, CheckCodeWithoutAFrameIsThatOfTheHeaderAsStoredAndTheData) {
    std::mt19937 random(1);
    for(uint16_t size = 0; size <= kIntercomFrameDataSize; size++) {
        // The channel may be any byte, including numbers that no channel has.
        IntercomFrame frame{static_cast<IntercomChannelId>(random() % 256), size, {}, 0};
        for(uint8_t& byte : frame.data) {
            byte = static_cast<uint8_t>(random());
        }
        const auto* header = reinterpret_cast<const uint8_t*>(&frame);
        // The reference reads the header straight from memory, so the firmware's code must use the
        // same byte order and layout as the stored frame.
        const uint16_t expected = crc_bit_by_bit({header, offsetof(IntercomFrame, data) + size});
        ASSERT_EQ(intercom_frame_check_code(frame.channel_id, {frame.data, size}), expected)
            << size << " bytes";
    }
}

TEST(IntercomFrame, CheckCoversTheHeaderAndTheDataButNotThePadding) {
    IntercomFrame frame{IntercomChannelIdMeta, 2, {0, 5}, 0x29FE};
    auto* bytes = reinterpret_cast<uint8_t*>(&frame);
    for(size_t i = 0; i < sizeof(frame); i++) {
        // The header takes 3 bytes and the data 2, so bytes 0 to 4 are covered and padding starts
        // at byte 5.
        const bool is_padding = i >= 5 && i < offsetof(IntercomFrame, check);
        bytes[i] ^= 1;
        EXPECT_EQ(intercom_frame_is_valid(&frame), is_padding) << "byte " << i;
        // The second flip restores the byte, so that each pass tests one changed byte alone.
        bytes[i] ^= 1;
    }
}

TEST(IntercomFrame, DumpShowsEveryDataByteButOnChannelsThatCarrySecrets) {
    const auto rows_of = [](const std::string& cell) {
        std::string rows;
        for(size_t i = 0; i < kIntercomFrameDataSize; i++) {
            // A line break goes before every 32nd cell except the first, so none follows the last
            // row.
            rows += (i > 0 && i % 32 == 0 ? "\r\n" : "") + cell;
        }
        return rows;
    };
    // The first cell, three characters long, is swapped for the one data byte. The unused rest of
    // the data area is dumped as zeros.
    const std::string shown = "AB " + rows_of("00 ").substr(3);
    const std::string hidden = rows_of("** ");

    for(int channel = 0; channel < IntercomChannelIdMax; channel++) {
        const bool is_secret = channel == IntercomChannelIdWifiControl ||
                               channel == IntercomChannelIdCli ||
                               channel == IntercomChannelIdCryptoBackup;
        for(const bool is_valid : {true, false}) {
            IntercomFrame frame{static_cast<IntercomChannelId>(channel), 1, {0xAB}, 0};
            // Flipping the lowest bit gives a check that is certain to be wrong.
            frame.check = intercom_frame_get_checksum(&frame) ^ (is_valid ? 0 : 1);
            // Empties the log, so that the comparison sees this dump only.
            harness::take_log();
            intercom_dump_frame(&frame);

            char tail[32];
            std::snprintf(tail, sizeof(tail), "\r\ncheck: 0x%04X\r\n", frame.check);
            // A bad check hides the data on every channel, as the channel number itself may be
            // damaged.
            const std::string rows = is_secret || !is_valid ? hidden : shown;
            EXPECT_EQ(harness::take_log(), "chan : " + std::to_string(channel) +
                                               "\r\nsize : 1\r\ndata : \r\n" + rows + tail)
                << "channel " << channel << (is_valid ? "" : ", bad check");
        }
    }
}

} // namespace
