#include "platform/nvm3/store.h"

#include <utility>

namespace nvm3 {

nvm3_Status_t Store::open() {
    if(spare_.generation() > active_.generation()) std::swap(active_, spare_);
    const std::optional generation = active_.generation();
    if(!generation) return clear();

    generation_ = *generation;
    // A cut may have kept a repack from erasing the old bank, with deleted secrets in it.
    spare_.erase();
    load();
    return NVM3_OK;
}

std::optional<Record> Store::find(uint32_t key) const {
    const size_t index = cache_index(key);
    if(index < cached_) return active_.record_at(cache_[index].offset);
    return cache_overflowed_ ? search_log(key) : std::nullopt;
}

nvm3_Status_t Store::put(uint32_t key, Kind kind, std::span<const uint8_t> data) {
    // The place is not blank if a cut tore a record's header. The log cannot go on past that.
    const auto footprint = static_cast<uint32_t>(Record::kHeaderSize + data.size());
    if(end_ + footprint > active_.size() || !active_.is_blank(end_, footprint) ||
       !active_.write(end_, key, kind, data)) {
        return repack(key, kind, data);
    }
    remember(key, kind, end_);
    end_ += footprint;
    return NVM3_OK;
}

nvm3_Status_t Store::clear() {
    spare_.erase();
    return switch_banks();
}

void Store::load() {
    cached_ = 0;
    cache_overflowed_ = false;
    end_ = Bank::kFirstRecord;
    while(const std::optional record = active_.record_at(end_)) {
        if(active_.is_whole(*record)) remember(record->key, record->kind, record->offset);
        end_ = record->end();
    }
}

void Store::remember(uint32_t key, Kind kind, uint32_t offset) {
    const size_t index = cache_index(key);
    if(kind == Kind::Deletion) {
        if(index < cached_) cache_[index] = cache_[--cached_];
    } else if(index < cache_.size()) {
        cache_[index] = {key, static_cast<uint16_t>(offset)};
        if(index == cached_) ++cached_;
    } else {
        cache_overflowed_ = true;
    }
}

size_t Store::cache_index(uint32_t key) const {
    size_t index = 0;
    while(index < cached_ && cache_[index].key != key) {
        ++index;
    }
    return index;
}

std::optional<Record> Store::search_log(uint32_t key) const {
    std::optional<Record> last;
    for(std::optional record = active_.record_at(Bank::kFirstRecord); record;
        record = active_.record_at(record->end())) {
        if(record->key == key && active_.is_whole(*record)) last = record;
    }
    return last && last->kind != Kind::Deletion ? last : std::nullopt;
}

std::optional<Record> Store::next_live(uint32_t offset, uint32_t except_key) const {
    for(std::optional record = active_.record_at(offset); record;
        record = active_.record_at(record->end())) {
        if(record->key == except_key) continue;
        const std::optional newest = find(record->key);
        if(newest && newest->offset == record->offset) return record;
    }
    return std::nullopt;
}

nvm3_Status_t Store::repack(uint32_t key, Kind kind, std::span<const uint8_t> data) {
    const bool deleting = kind == Kind::Deletion;

    // Measuring first spares the flash when the answer is no.
    size_t needed = Bank::kFirstRecord + (deleting ? 0 : Record::kHeaderSize + data.size());
    for(std::optional live = next_live(Bank::kFirstRecord, key); live;
        live = next_live(live->end(), key)) {
        needed += live->footprint();
    }
    if(needed > spare_.size()) return NVM3_ERR_STORAGE_FULL;

    spare_.erase();
    uint32_t end = Bank::kFirstRecord;
    for(std::optional live = next_live(Bank::kFirstRecord, key); live;
        live = next_live(live->end(), key)) {
        if(!spare_.copy(end, active_, *live)) return NVM3_ERR_WRITE_FAILED;
        end += live->footprint();
    }
    if(!deleting && !spare_.write(end, key, kind, data)) return NVM3_ERR_WRITE_FAILED;
    return switch_banks();
}

nvm3_Status_t Store::switch_banks() {
    if(!spare_.commit(generation_ + 1)) return NVM3_ERR_WRITE_FAILED;
    ++generation_;
    std::swap(active_, spare_);
    spare_.erase();
    load();
    return NVM3_OK;
}

} // namespace nvm3
