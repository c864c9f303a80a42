#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "applications/services/intercom/intercom_frame.h"

namespace {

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
    EXPECT_EQ(intercom_crc16(digits), 0xEF6F);

    std::mt19937 random(1);
    for(size_t size = 0; size <= sizeof(IntercomFrame); size++) {
        std::vector<uint8_t> buffer(size + random() % 4);
        for(uint8_t& byte : buffer) {
            byte = static_cast<uint8_t>(random());
        }
        const std::span bytes = std::span{buffer}.last(size);
        ASSERT_EQ(intercom_crc16(bytes), crc_bit_by_bit(bytes)) << size << " bytes";
    }
}

TEST(IntercomFrame, CheckCoversTheHeaderAndTheDataButNotThePadding) {
    IntercomFrame frame{IntercomChannelIdMeta, 2, {0, 5}, 0x29FE};
    auto* bytes = reinterpret_cast<uint8_t*>(&frame);
    for(size_t i = 0; i < sizeof(frame); i++) {
        const bool is_padding = i >= 5 && i < offsetof(IntercomFrame, check);
        bytes[i] ^= 1;
        EXPECT_EQ(intercom_frame_is_valid(&frame), is_padding) << "byte " << i;
        bytes[i] ^= 1;
    }
}

} // namespace
