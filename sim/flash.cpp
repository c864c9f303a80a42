/*
 * Models NOR flash on top of state files: programming can only clear bits, and erasing sets whole
 * sectors back to ones. Both go through store(), which counts the bytes written to either chip
 * against one optional budget and cuts the power where that runs out.
 */
#include "sim/flash.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "sim/console.h"
#include "sim/world.h"

namespace sim {
namespace {

constexpr uint8_t kErased = 0xFF;

Flash data_chip("data_flash.bin", 0xA000);
Flash common_chip("common_flash.bin", 0x5000);

std::optional<size_t> bytes_until_cut;

const Command cut_command("cut BYTES", [](Arguments& arguments) {
    const std::optional bytes = arguments.number(0, std::numeric_limits<uint32_t>::max());
    if(!bytes || !arguments.done()) return Reply::usage();
    bytes_until_cut = static_cast<size_t>(*bytes);
    return Reply::ok();
});

} // namespace

Flash::Flash(std::string file_name, size_t size) : file_(std::move(file_name), size, kErased) {}

bool Flash::read(uint32_t offset, std::span<uint8_t> data) {
    if(!contains(offset, data.size())) return false;
    std::ranges::copy(file_.contents().subspan(offset, data.size()), data.begin());
    return true;
}

bool Flash::program(uint32_t offset, std::span<const uint8_t> data) {
    Bytes cells(data.size());
    if(!read(offset, cells)) return false;
    // A cell of 0xF0 that is programmed with 0x3C becomes 0x30.
    std::ranges::transform(cells, data, cells.begin(), std::bit_and<>());
    store(offset, cells);
    return true;
}

bool Flash::erase(uint32_t offset, uint32_t size) {
    if(offset % kSectorSize != 0 || size % kSectorSize != 0 || !contains(offset, size))
        return false;
    const Bytes blank(kSectorSize, kErased);
    for(uint32_t done = 0; done < size; done += kSectorSize) {
        store(offset + done, blank);
    }
    return true;
}

bool Flash::contains(uint32_t offset, size_t size) {
    const size_t total = file_.contents().size();
    // Comparing with the room left, rather than adding offset and size, cannot overflow.
    return offset <= total && size <= total - offset;
}

void Flash::store(uint32_t offset, std::span<const uint8_t> cells) {
    if(cells.empty()) return;
    // A budget that equals the size also cuts: after `cut 4096`, one sector is erased in full,
    // then the power goes. After `cut 0`, the next write that isn't empty leaves no byte behind.
    if(bytes_until_cut && *bytes_until_cut <= cells.size()) {
        file_.write(offset, cells.first(*bytes_until_cut));
        cut_power();
    }
    file_.write(offset, cells);
    if(bytes_until_cut) *bytes_until_cut -= cells.size();
}

Flash& data_flash() {
    return data_chip;
}

Flash& common_flash() {
    return common_chip;
}

} // namespace sim
