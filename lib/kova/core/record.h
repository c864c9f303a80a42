/// The directory of shared objects. A service publishes its object under a name, and its users
/// wait for that name, which is what orders start-up. Records last for ever. Not for interrupts.
#pragma once

void kova_record_init();

/// Publishes an object, once. A record with null data only marks that something has happened.
void kova_record_create(const char* name, void* data);

/// Waits, without limit, until the record exists, and returns its object.
void* kova_record_open(const char* name);
void kova_record_close(const char* name);

namespace kova {

/// Keeps a record open for its lifetime, and stands in for a pointer to its object. The name must
/// outlive it.
template <typename T>
class Record {
public:
    explicit Record(const char* name)
        : name_(name), object_(static_cast<T*>(kova_record_open(name))) {}
    ~Record() { kova_record_close(name_); }

    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    operator T*() const { return object_; }

private:
    const char* name_;
    T* object_;
};

} // namespace kova
