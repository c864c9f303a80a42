// The contents of flash: those of a provisioned and commissioned device, damaged before it boots.
// The object store and the key store check what they read, so most verbs change one item and
// then store it properly, to reach whoever uses it.

#include "sim/flash.h"

#include <cstring>
#include <map>

#include "lib/kova/core/crc32_calc.h"
#include "platform/nvm3/bank.h"
#include "targets/k71/kova_hal/kova_hal_crypto_storage.h"
#include "tests/fuzz/board.h"
#include "tests/fuzz/runner.h"
#include "tests/fuzz/script.h"
#include "tests/fuzz/target.h"
#include "tests/fuzz/terminal.h"

namespace fuzz {
namespace {

constexpr uint32_t kSectorSize = sim::Flash::kSectorSize;
constexpr uint32_t kDataSize = 0xA000;
constexpr uint32_t kBankSize = kDataSize / 2;

using Edit = void (*)(Bytes& item, View bytes);

/// Two bytes of an offset, then what to put there.
void patch(Bytes& item, View bytes) {
    const size_t offset = take<uint16_t>(bytes) % (item.size() + 1);
    item.resize(std::max(item.size(), offset + bytes.size()));
    std::ranges::copy(bytes, item.data() + offset);
}

/// Two bytes of the new size.
void resize(Bytes& item, View bytes) {
    item.resize(take<uint16_t>(bytes) % kSectorSize, 'x');
}

Bytes read(sim::Flash& flash, uint32_t size) {
    Bytes image(size);
    flash.read(0, image);
    return image;
}

void rewrite(sim::Flash& flash, uint32_t size, View image) {
    flash.erase(0, size);
    flash.program(0, at_most(image, size));
}

template <sim::Flash& (*kFlash)(), uint32_t kSize>
void patch_raw(View bytes) {
    Bytes image = read(kFlash(), kSize);
    patch(image, bytes);
    rewrite(kFlash(), kSize, image);
}

class DataFlash final : public nvm3::Flash {
    void read(uint32_t offset, std::span<uint8_t> data) override {
        sim::data_flash().read(offset, data);
    }
    void program(uint32_t offset, View data) override { sim::data_flash().program(offset, data); }
    void erase_sector(uint32_t offset) override { sim::data_flash().erase(offset, kSectorSize); }
};

/// One byte chooses the object. The item is its kind and its key, in four bytes, and its data.
template <Edit kEdit>
void edit_object(View bytes) {
    DataFlash flash;
    nvm3::Bank bank(flash, 0, kBankSize, kSectorSize);
    if(!bank.generation()) bank = {flash, kBankSize, kBankSize, kSectorSize};

    std::map<uint32_t, nvm3::Record> latest;
    uint32_t end = nvm3::Bank::kFirstRecord;
    while(const std::optional record = bank.record_at(end)) {
        latest.insert_or_assign(record->key, *record);
        end = record->end();
    }
    if(latest.empty()) return;

    const nvm3::Record record = std::next(latest.begin(), take(bytes) % latest.size())->second;
    Bytes data(record.size);
    bank.read(record, 0, data);
    Bytes item =
        join({Bytes{static_cast<uint8_t>(record.kind)}, little_endian(record.key, 3), data});
    kEdit(item, bytes);

    View rest = item;
    const auto kind = static_cast<nvm3::Kind>(take(rest) % 3);
    const Bytes key = take(rest, 3);
    bank.write(end, key[0] | key[1] << 8 | key[2] << 16, kind, rest);
}

/// One byte chooses the record. The item is its type, flags and id, a byte each, and its data.
template <Edit kEdit>
void edit_key(View bytes) {
    const uint32_t size = kCryptoPartitions[KovaHalCryptoPartitionMain].size;
    const Bytes image = read(sim::common_flash(), size);
    View rest = image;
    KovaHalCryptoKeyHeader header;
    const auto take_header = [&] {
        std::memcpy(&header, take(rest, sizeof(header)).data(), sizeof(header));
    };
    for(uint8_t skipped = take(bytes) % value("key_count").front(); skipped > 0; --skipped) {
        take_header();
        take(rest, header.size);
    }
    const View before = View(image).first(size - rest.size());
    take_header();

    Bytes item = join({little_endian(header.type, 1), little_endian(header.flags, 1),
                       little_endian(header.id, 1), take(rest, header.size)});
    kEdit(item, bytes);
    View data = item;
    header.type = static_cast<KovaHalCryptoKeyType>(take(data));
    header.flags = take(data);
    header.id = take(data);
    header.size = static_cast<uint16_t>(data.size());

    const View stored{reinterpret_cast<const uint8_t*>(&header), sizeof(header)};
    const Bytes covered = join(
        {stored.first(offsetof(KovaHalCryptoKeyHeader, crc32)), sized(data, kCryptoKeyCapacity)});
    header.crc32 = crc32_calc_buffer(0, covered.data(), covered.size());

    Bytes changed = join({before, stored, data, rest});
    rewrite(sim::common_flash(), size, changed);
}

/// The recording starts every service and has each use what it has stored. It goes on blindly if
/// one of them refuses, which it may.
void check() {
    play_until("used");
    type(text("crypto list 0\r"));
    run(100ms);
    expect_new_session();
}

const Target kFlash({
    .name = "flash",
    .start = kBeforeBoot,
    .verbs = {{"patch-object", edit_object<patch>},
              {"resize-object", edit_object<resize>},
              {"patch-key", edit_key<patch>},
              {"resize-key", edit_key<resize>},
              {"patch-data-flash", patch_raw<sim::data_flash, kDataSize>},
              {"patch-common-flash", patch_raw<sim::common_flash, kCryptoStorageSize>}},
    .check = check,
});

} // namespace
} // namespace fuzz
