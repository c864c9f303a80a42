#include "lib/kova/core/record.h"

#include <forward_list>

#include "lib/kova/core/check.h"
#include "lib/kova/core/event_flag.h"
#include "lib/kova/core/mutex.h"
#include "lib/kova/core/string.h"

namespace {

constexpr uint32_t kCreated = 1 << 0;

struct KovaRecordData {
    explicit KovaRecordData(const char* record_name)
        : name(kova_string_alloc_set_str(record_name)) {}

    kova::Owned<KovaString> name;
    kova::Owned<KovaEventFlag> flags{kova_event_flag_alloc()};
    void* data = nullptr;
    size_t holders_count = 0; // Only for someone with a debugger.
};

struct KovaRecord {
    kova::Owned<KovaMutex> mutex{kova_mutex_alloc(KovaMutexTypeNormal)};

    // There are about a dozen. None is ever removed, so a reference outlasts the lock.
    std::forward_list<KovaRecordData> records;
};

KovaRecord* kova_record = nullptr;

kova::LockGuard kova_record_lock() {
    kova_check(kova_record);
    return kova::LockGuard{kova_record->mutex};
}

KovaRecordData* kova_record_get(const char* name) {
    kova_check(name);
    for(KovaRecordData& record : kova_record->records) {
        if(kova_string_cmp_str(record.name.get(), name) == 0) return &record;
    }
    return nullptr;
}

KovaRecordData& kova_record_data_get_or_create(const char* name) {
    KovaRecordData* const record = kova_record_get(name);
    return record ? *record : kova_record->records.emplace_front(name);
}

const KovaRecordData& add_holder(const char* name) {
    const kova::LockGuard lock = kova_record_lock();
    KovaRecordData& record = kova_record_data_get_or_create(name);
    ++record.holders_count;
    return record;
}

} // namespace

void kova_record_init() {
    kova_record = new KovaRecord;
}

void kova_record_create(const char* name, void* data) {
    const kova::LockGuard lock = kova_record_lock();
    KovaRecordData& record = kova_record_data_get_or_create(name);
    kova_check(!record.data);
    record.data = data;
    kova_event_flag_set(record.flags.get(), kCreated);
}

void* kova_record_open(const char* name) {
    const KovaRecordData& record = add_holder(name);
    kova_check(kova_event_flag_wait(record.flags.get(), kCreated, KovaFlagNoClear,
                                    KovaWaitForever) == kCreated);
    return record.data;
}

void kova_record_close(const char* name) {
    const kova::LockGuard lock = kova_record_lock();
    KovaRecordData* const record = kova_record_get(name);
    kova_check(record);
    --record->holders_count;
}
