#include "platform/nvm3/bank.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "lib/kova/core/crc32_calc.h"

namespace nvm3 {
namespace {

constexpr uint32_t kBankMagic = 0x4D564E51; // "QNVM"
constexpr uint8_t kErased = 0xFF;
constexpr uint32_t kPieceSize = 32;

struct BankHeader {
    uint32_t magic;
    uint32_t generation;
    uint32_t check;
};
static_assert(sizeof(BankHeader) == Bank::kFirstRecord);

struct RecordHeader {
    uint32_t key : 24;
    uint32_t kind : 8;
    uint32_t data_crc;
    uint16_t size;
    uint16_t check;
};
static_assert(sizeof(RecordHeader) == Record::kHeaderSize);

template <typename Header>
std::span<uint8_t> bytes_of(Header& header) {
    return {reinterpret_cast<uint8_t*>(&header), sizeof(header)};
}

template <typename Header>
auto check_of(const Header& header) {
    return static_cast<decltype(header.check)>(
        crc32_calc_buffer(0, &header, offsetof(Header, check)));
}

} // namespace

// Callers have small stacks, so nothing is ever held in memory whole.
template <typename Visitor>
void Bank::read_in_pieces(uint32_t offset, uint32_t size, Visitor visit) const {
    std::array<uint8_t, kPieceSize> buffer;
    for(uint32_t done = 0; done < size; done += kPieceSize) {
        const std::span piece(buffer.data(), std::min(kPieceSize, size - done));
        flash_->read(start_ + offset + done, piece);
        visit(piece, done);
    }
}

std::optional<uint32_t> Bank::generation() const {
    BankHeader header;
    flash_->read(start_, bytes_of(header));
    if(header.magic != kBankMagic || header.check != check_of(header)) return std::nullopt;
    return header.generation;
}

bool Bank::commit(uint32_t generation) {
    BankHeader header{.magic = kBankMagic, .generation = generation, .check = 0};
    header.check = check_of(header);
    flash_->program(start_, bytes_of(header));
    return this->generation() == generation;
}

void Bank::erase() {
    for(uint32_t sector = 0; sector < size_; sector += sector_size_) {
        if(!is_blank(sector, sector_size_)) flash_->erase_sector(start_ + sector);
    }
}

bool Bank::is_blank(uint32_t offset, uint32_t size) const {
    uint8_t bits = kErased;
    read_in_pieces(offset, size, [&](std::span<const uint8_t> piece, uint32_t) {
        for(const uint8_t byte : piece) {
            bits &= byte;
        }
    });
    return bits == kErased;
}

std::optional<Record> Bank::record_at(uint32_t offset) const {
    if(offset + Record::kHeaderSize > size_) return std::nullopt;
    RecordHeader header;
    flash_->read(start_ + offset, bytes_of(header));
    const Record record{.key = header.key,
                        .offset = offset,
                        .crc = header.data_crc,
                        .size = header.size,
                        .kind = static_cast<Kind>(header.kind)};
    if(header.check != check_of(header) || record.kind > Kind::Deletion || record.end() > size_) {
        return std::nullopt;
    }
    return record;
}

bool Bank::is_whole(const Record& record) const {
    uint32_t crc = 0;
    read_in_pieces(record.offset + Record::kHeaderSize, record.size,
                   [&](std::span<const uint8_t> piece, uint32_t) {
                       crc = crc32_calc_buffer(crc, piece.data(), piece.size());
                   });
    return crc == record.crc;
}

void Bank::read(const Record& record, uint32_t skip, std::span<uint8_t> data) const {
    flash_->read(start_ + record.offset + Record::kHeaderSize + skip, data);
}

bool Bank::write(uint32_t offset, uint32_t key, Kind kind, std::span<const uint8_t> data) {
    RecordHeader header{.key = key & 0xFFFFFF,
                        .kind = static_cast<uint8_t>(kind),
                        .data_crc = crc32_calc_buffer(0, data.data(), data.size()),
                        .size = static_cast<uint16_t>(data.size()),
                        .check = 0};
    header.check = check_of(header);
    flash_->program(start_ + offset, bytes_of(header));
    flash_->program(start_ + offset + Record::kHeaderSize, data);
    return holds_record(offset);
}

bool Bank::copy(uint32_t offset, const Bank& source, const Record& record) {
    source.read_in_pieces(record.offset, record.footprint(),
                          [&](std::span<const uint8_t> piece, uint32_t done) {
                              flash_->program(start_ + offset + done, piece);
                          });
    return holds_record(offset);
}

bool Bank::holds_record(uint32_t offset) const {
    const std::optional record = record_at(offset);
    return record && is_whole(*record);
}

} // namespace nvm3
