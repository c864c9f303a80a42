/*
 * Opens a nested shell for trying out the object store by hand: it reads, writes and deletes
 * single objects, runs a self-test and erases the store. The handlers get the store through the
 * context pointer, which leads to an app object that lives as long as the shell. Keys are typed as
 * decimal numbers but printed in hexadecimal, so 65536 shows up as 0x10000. Results are only
 * printed; no handler returns a status.
 */
#include "applications/system/nvm_test/nvm_test.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

#include "applications/services/nvm/nvm.h"
#include "lib/cli/args.h"
#include "lib/cli/nested_shell.h"
#include "lib/kova/core/record.h"

namespace {

// Bounds the stack buffers of `read` and `write`. A longer object is cut on reading, whereas
// longer input is refused on writing.
constexpr uint32_t kMaxDataSize = 100;
// The self-test overwrites and then deletes whatever is stored under this key.
constexpr unsigned kTestDataKey = 0x10000;
constexpr unsigned kTestCounterKey = 0x1FFFF;
// The array includes the terminator, so 12 bytes are written and compared.
constexpr auto kTestData = std::to_array("Hello World");
constexpr uint32_t kFirstCount = 5;
constexpr uint32_t kLastCount = 7;

struct NvmTestApp {
    kova::Record<Nvm> nvm{RECORD_NVM};
};

// The context must be the NvmTestApp given to the shell; the cast cannot check that.
Nvm* nvm_of(void* context) {
    return static_cast<NvmTestApp*>(context)->nvm;
}

// Parses a signed number and converts it, so a negative one wraps round: -1 becomes key
// 0xFFFFFFFF. The key is trimmed off `args`, which leaves the data of `write` as the next word.
std::optional<uint32_t> read_key(KovaString* args) {
    int32_t key = 0;
    if(!args_read_int_and_trim(args, &key)) return std::nullopt;
    return static_cast<uint32_t>(key);
}

/// Prints the complaint if there is nothing under the key.
bool find_key(Nvm* nvm, uint32_t key, size_t* size) {
    // `size` may be null when only the existence matters, as in `del`.
    const bool found = nvm_exists(nvm, key, size);
    if(!found) printf("Failed to find key 0x%lX\r\n", key);
    return found;
}

void nvm_test_read_command(PipeSide*, KovaString* args, void* context) {
    const std::optional key = read_key(args);
    if(!key) {
        puts("Usage: read <key>\r");
        return;
    }
    size_t size = 0;
    if(!find_key(nvm_of(context), *key, &size)) return;

    std::array<uint8_t, kMaxDataSize> data;
    // An object of 250 bytes is read only up to its first 100, and the line printed below gives
    // the reduced count. Without this limit the read would run past the buffer.
    size = std::min(size, data.size());
    if(!nvm_read(nvm_of(context), *key, data.data(), size)) {
        printf("Failed to read %zu bytes from key 0x%lX\r\n", size, *key);
        return;
    }
    printf("Read %zu bytes: ", size);
    for(size_t index = 0; index < size; ++index) {
        printf("%02hhX", data[index]);
    }
    puts("\r");
}

void nvm_test_write_command(PipeSide*, KovaString* args, void* context) {
    const std::optional key = read_key(args);
    // Two digits make a byte: `0a1b2c` has 6 digits and gives 3 bytes. An odd count such as 3
    // would round down to 1 byte, hence the separate test for evenness; an empty word gives size 0
    // and is refused too.
    const size_t digits = args_get_first_word_length(args);
    const size_t size = digits / 2;
    const bool well_formed = key && size != 0 && digits % 2 == 0;

    std::array<uint8_t, kMaxDataSize> data;
    // The size is checked before anything is parsed, so the hex reader never gets more than the
    // buffer holds: 200 digits pass, 202 do not. Past the next branch the key is known to be
    // present, which makes it valid to dereference.
    if(well_formed && size > data.size()) {
        printf("Data too long: %zu > %lu\r\n", size, kMaxDataSize);
    } else if(!well_formed || !args_read_hex_bytes(args, data.data(), size)) {
        puts("Usage: write <key> <hex data>\r");
    } else if(nvm_write(nvm_of(context), *key, data.data(), size)) {
        printf("Wrote %zu bytes to key 0x%lX\r\n", size, *key);
    } else {
        printf("Failed to write %zu bytes to key 0x%lX\r\n", size, *key);
    }
}

void nvm_test_del_command(PipeSide*, KovaString* args, void* context) {
    const std::optional key = read_key(args);
    if(!key) {
        puts("Usage: del <key>\r");
    } else if(find_key(nvm_of(context), *key, nullptr)) {
        printf(nvm_delete(nvm_of(context), *key) ? "Deleted key 0x%lX\r\n"
                                                 : "Failed to delete key 0x%lX\r\n",
               *key);
    }
}

// Each branch runs only if the step before it succeeded, so exactly one line is printed. The
// object stays in the store for test_delete.
void test_write_and_read(Nvm* nvm) {
    std::array<char, kTestData.size()> copy{};
    if(!nvm_write(nvm, kTestDataKey, kTestData.data(), kTestData.size())) {
        printf("Failed to write data to key 0x%X\r\n", kTestDataKey);
    } else if(!nvm_read(nvm, kTestDataKey, copy.data(), copy.size())) {
        printf("Failed to read data from key 0x%X\r\n", kTestDataKey);
    } else if(copy != kTestData) {
        printf("Data mismatch at key 0x%X", kTestDataKey);
    } else {
        printf("Write/read key 0x%X OK\r\n", kTestDataKey);
    }
}

// Needs the object that test_write_and_read left behind. The read afterwards is meant to fail, and
// success is reported only if the deletion worked and the data is really gone.
void test_delete(Nvm* nvm) {
    const bool deleted = nvm_delete(nvm, kTestDataKey);
    if(!deleted) printf("Failed to delete key 0x%X\r\n", kTestDataKey);

    std::array<char, kTestData.size()> copy;
    if(nvm_read(nvm, kTestDataKey, copy.data(), copy.size())) {
        puts("Data read from key 1 after delete\r");
    } else if(deleted) {
        printf("Delete key 0x%X OK\r\n", kTestDataKey);
    }
}

// Writes 5 and then expects to read 5, 6 and 7, with an increment before each read but the first.
// The counter is left at 7, which does not disturb a later run because that begins by writing 5
// again.
void test_counter(Nvm* nvm) {
    if(!nvm_write_counter(nvm, kTestCounterKey, kFirstCount)) {
        printf("Failed to write counter 0x%X\r\n", kTestCounterKey);
        return;
    }
    for(uint32_t expected = kFirstCount; expected <= kLastCount; ++expected) {
        // The first turn checks the value just written, so it must not increment.
        if(expected != kFirstCount && !nvm_increment_counter(nvm, kTestCounterKey, nullptr)) {
            printf("Failed to increment counter 0x%X\r\n", kTestCounterKey);
            return;
        }
        uint32_t value = 0;
        if(!nvm_read_counter(nvm, kTestCounterKey, &value)) {
            printf("Failed to read counter 0x%X\r\n", kTestCounterKey);
            return;
        }
        if(value != expected) {
            printf("Counter 0x%X: %lu != %lu\r\n", kTestCounterKey, value, expected);
            return;
        }
    }
    printf("Counter 0x%X OK\r\n", kTestCounterKey);
}

// The order matters: the deletion test works on the object written just before it. A failure in
// one test does not stop the others.
void nvm_test_test_command(PipeSide*, KovaString*, void* context) {
    test_write_and_read(nvm_of(context));
    test_delete(nvm_of(context));
    test_counter(nvm_of(context));
}

void nvm_test_erase_command(PipeSide*, KovaString*, void* context) {
    puts("Erasing nvm storage...\r");
    puts(nvm_erase_all(nvm_of(context)) ? "Successfully erased nvm storage\r"
                                        : "Failed to erase nvm storage\r");
}

void nvm_test_motd(void*) {
    puts("\r\n+----------------------------+\r");
    puts("| Welcome to nvm test shell! |\r");
    puts("+----------------------------+\r\n\r");
    puts("Read the manual: platform/nvm3/nvm3.h\r");
    puts("Read the manual: platform/nvm3/store.h\r");
}

constexpr cli::Subcommand kCommands[] = {
    {"read", nvm_test_read_command},   {"write", nvm_test_write_command},
    {"del", nvm_test_del_command},     {"test", nvm_test_test_command},
    {"erase", nvm_test_erase_command},
};

} // namespace

void nvm_test_command(PipeSide* pipe, KovaString*, void*) {
    NvmTestApp app;
    // join() keeps `app` alive on this stack frame while the handlers use it as their context.
    cli::NestedShell(pipe, "nvm_test", nvm_test_motd, kCommands, &app).join();
}
