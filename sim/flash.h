/// NOR flash that lasts across restarts, and the `cut` command that fails the power in mid-write.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "sim/state_file.h"

namespace sim {

/// Each operation returns false, and does nothing, if its range does not lie inside the flash.
class Flash {
public:
    static constexpr uint32_t kSectorSize = 4096;

    Flash(std::string file_name, size_t size);

    bool read(uint32_t offset, std::span<uint8_t> data);

    /// Can only clear bits.
    bool program(uint32_t offset, std::span<const uint8_t> data);

    /// Sets every bit of whole sectors.
    bool erase(uint32_t offset, uint32_t size);

private:
    bool contains(uint32_t offset, size_t size);
    void store(uint32_t offset, std::span<const uint8_t> cells);

    StateFile file_;
};

/// The 40 KB of the application core's flash that hold data.
Flash& data_flash();

/// The 20 KB of the radio processor's flash that it lets the application core use.
Flash& common_flash();

} // namespace sim
