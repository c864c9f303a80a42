/*
 * Keeps a file's contents in memory, opens it on first use, and writes each change to both.
 */
#include "sim/state_file.h"

#include <algorithm>

#include "sim/board.h"

namespace sim {

std::span<const uint8_t> StateFile::contents() {
    open();
    return contents_;
}

void StateFile::write(size_t offset, std::span<const uint8_t> bytes) {
    open();
    // The offset is checked first, so the subtraction cannot wrap around.
    if(offset > contents_.size() || bytes.size() > contents_.size() - offset) {
        board::fail("write outside " + name_);
    }
    std::ranges::copy(bytes, contents_.data() + offset);
    board::write_file(file_, offset, bytes);
}

void StateFile::open() {
    if(file_ >= 0) return;
    file_ = board::open_state_file(name_.c_str());
    if(file_ < 0) board::fail("cannot open " + name_ + " in the state folder");
    const size_t stored = board::read_file(file_, contents_);
    // Fills up a new or short file with what memory holds past the stored bytes.
    board::write_file(file_, stored, std::span(contents_).subspan(stored));
}

} // namespace sim
