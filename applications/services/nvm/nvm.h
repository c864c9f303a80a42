/// Persistent objects and counters, for every service that must remember something.
///
/// Open the record `RECORD_NVM` to get the instance. Any thread may call, an interrupt may not.
/// Keys are below 0x100000, and each owner keeps to its own:
///
/// | keys               | owner                  |
/// |--------------------|------------------------|
/// | 0x10000, 0x1FFFF   | the `nvm_test` command |
/// | 0x10001            | the BLE bond           |
/// | 0x87200 to 0x876FF | the Matter device      |
///
/// Every operation answers true on success and logs nothing. A change that was answered with true
/// survives a power cut; one that a power cut interrupts leaves the old value or the new one.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr char RECORD_NVM[] = "nvm";

struct Nvm;

/// Tells whether an object or a counter exists. If so its size goes to `len`, which may be null.
bool nvm_exists(Nvm* nvm, uint32_t key, size_t* len);

/// Reads a data object whose size is exactly `len`.
[[nodiscard]] bool nvm_read(Nvm* nvm, uint32_t key, void* data, size_t len);

/// Reads `len` bytes of a data object, starting at `offset`. The range must lie inside the object.
[[nodiscard]] bool nvm_read_partial(Nvm* nvm, uint32_t key, void* data, size_t offset, size_t len);

/// Creates or replaces a data object of at most 4092 bytes. A full store refuses and keeps the old
/// value.
[[nodiscard]] bool nvm_write(Nvm* nvm, uint32_t key, const void* data, size_t len);

[[nodiscard]] bool nvm_read_counter(Nvm* nvm, uint32_t key, uint32_t* value);

/// Creates or sets a counter.
[[nodiscard]] bool nvm_write_counter(Nvm* nvm, uint32_t key, uint32_t value);

/// Adds one to an existing counter. The new value goes to `value`, which may be null.
[[nodiscard]] bool nvm_increment_counter(Nvm* nvm, uint32_t key, uint32_t* value);

/// Deletes an object or a counter. A key that holds neither gives false.
[[nodiscard]] bool nvm_delete(Nvm* nvm, uint32_t key);

/// Deletes everything in the store, whoever owns it.
[[nodiscard]] bool nvm_erase_all(Nvm* nvm);

/// The start hook: waits for the radio processor, opens the store and creates the record.
void nvm_on_system_start();
