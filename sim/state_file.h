#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace sim {

/// A file of fixed size in the state folder, for whatever outlasts a power cut. It is opened on
/// first use, so it may be a static object. What a new or short file lacks reads as `fill`.
class StateFile {
public:
    StateFile(std::string name, size_t size, uint8_t fill)
        : name_(std::move(name)), contents_(size, fill) {}

    std::span<const uint8_t> contents();

    /// The bytes must lie inside the file. They are on disk when this returns.
    void write(size_t offset, std::span<const uint8_t> bytes);

private:
    void open();

    std::string name_;
    std::vector<uint8_t> contents_;
    int file_ = -1;
};

} // namespace sim
