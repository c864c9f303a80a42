/// The CRC-32 of Ethernet and zlib.
#pragma once

#include <cstddef>
#include <cstdint>

/// Start with a `crc` of zero. To go on with more bytes, pass the previous result.
uint32_t crc32_calc_buffer(uint32_t crc, const void* buffer, size_t size);
