#include "applications/system/crypto/crypto.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>
#include <string_view>
#include <vector>

#include "applications/services/wifi/wifi.h"
#include "applications/system/crypto/crypto_i.h"
#include "lib/cli/args.h"
#include "lib/kova/core/check.h"
#include "lib/kova/core/record.h"
#include "lib/toolbox_k71/strint.h"
#include "platform/radio/sl_si91x_flash.h"

namespace {

constexpr char kPartitionUsage[] = "<partition> 0-partition_main, 1-partition_user\r\n";
constexpr size_t kBytesPerLine = 32;
constexpr uint32_t kDumpBlockSize = 1024;

constexpr std::array kTypeNames = {
    "KovaHalCryptoKeyTypeAes128",         "KovaHalCryptoKeyTypeAes192",
    "KovaHalCryptoKeyTypeAes256",         "KovaHalCryptoKeyTypeHmacSha1",
    "KovaHalCryptoKeyTypeHmacSha256",     "KovaHalCryptoKeyTypeHmacSha384",
    "KovaHalCryptoKeyTypeHmacSha512",     "KovaHalCryptoKeyTypeEcdsaPriv224",
    "KovaHalCryptoKeyTypeEcdsaPriv256",   "KovaHalCryptoKeyTypeEcdsaPub224",
    "KovaHalCryptoKeyTypeEcdsaPub256",    "KovaHalCryptoKeyTypeCsrDerEcdsa256",
    "KovaHalCryptoKeyTypeCrtDerEcdsa256", "KovaHalCryptoKeyTypeMatterAttestation",
    "KovaHalCryptoKeyTypeMatterSetup",    "KovaHalCryptoKeyTypeMatterDeviceInfo",
};

/// Reads the fields of a sub-command, each from where the last one ended, into a key's header.
class Fields {
public:
    explicit Fields(KovaString* args) : args_(args), next_(kova_string_get_cstr(args)) {}

    /// A fresh key of the partition that comes first, or null.
    kova::CryptoKey partition() {
        uint8_t number = 0;
        if(strint_to_uint8(next_, &next_, &number, 10) != StrintParseNoError ||
           number >= KovaHalCryptoPartitionMax) {
            return nullptr;
        }
        return kova::make_crypto_key(static_cast<KovaHalCryptoPartition>(number));
    }

    bool type(KovaHalCryptoKey& key) {
        key.header.type = static_cast<KovaHalCryptoKeyType>(word(10));
        return valid_;
    }

    bool id(KovaHalCryptoKey& key) {
        key.header.id = word(16);
        return valid_;
    }

    bool flags(KovaHalCryptoKey& key) {
        key.header.flags = word(16);
        return valid_;
    }

    bool size(KovaHalCryptoKey& key) {
        uint16_t size = 0;
        valid_ = strint_to_uint16(next_, &next_, &size, 10) == StrintParseNoError;
        key.header.size = size;
        return valid_;
    }

    /// Cuts the argument text down to what has not been read. Nothing can be read after this.
    KovaString* rest() {
        kova_string_right(args_, static_cast<size_t>(next_ - kova_string_get_cstr(args_)));
        kova_string_trim(args_, kCliWhitespace);
        return args_;
    }

private:
    uint32_t word(uint8_t base) {
        uint32_t value = 0;
        valid_ = strint_to_uint32(next_, &next_, &value, base) == StrintParseNoError;
        return value;
    }

    KovaString* args_;
    const char* next_;
    bool valid_ = true;
};

/// How a sub-command ended. Only for Done has it printed a result of its own.
enum class Outcome : uint8_t {
    Done,
    BadArguments,
    BadSize
};

const char* crypto_command_show_type(KovaHalCryptoKeyType type) {
    return type < kTypeNames.size() ? kTypeNames[type] : "Unknown type";
}

const char* describe(KovaHalCryptoStatus status) {
    switch(status) {
    case KovaHalCryptoStatusFail:
        return "Fail\r";
    case KovaHalCryptoStatusFailWrite:
        return "Write error\r";
    case KovaHalCryptoStatusStorageFull:
        return "Storage full\r";
    case KovaHalCryptoStatusDuplicate:
        return "Duplicate key\r";
    case KovaHalCryptoStatusNotFound:
        return "Key not found\r";
    case KovaHalCryptoStatusErrorCrc:
        return "CRC error\r";
    default:
        return "Unknown error\r";
    }
}

/// A last line that is not full is left open.
void print_lines(uint32_t offset, std::span<const uint8_t> bytes) {
    for(uint32_t index = 0; index < bytes.size(); ++index) {
        if(index % kBytesPerLine == 0) printf("%08lx: ", offset + index);
        printf("%02x ", bytes[index]);
        if(index % kBytesPerLine == kBytesPerLine - 1) puts("\r");
    }
}

void print_key(const KovaHalCryptoKey& key) {
    const KovaHalCryptoKeyHeader& header = key.header;
    printf("partition: %d\r\n", key.partition);
    printf("magic_number: 0x%08lx\r\n", header.magic_number);
    printf("key_reserved: 0x%04X\r\n", header.reserved);
    printf("key_size: %d\r\n", header.size);
    printf("key_type: %ld\r\n", static_cast<int32_t>(header.type));
    printf("key_type_name: %s\r\n", crypto_command_show_type(header.type));
    printf("key_flags: 0x%08lX\r\n", header.flags);
    printf("key_id: 0x%08lX\r\n", header.id);
    printf("key_reserved1: 0x%08lX\r\n", header.reserved1);
    printf("key_crc32: 0x%08lX\r\n", header.crc32);
    puts("key_data:\r");
    print_lines(0, {key.data, header.size});
    puts("\r");
}

void run_dump() {
    std::vector<uint8_t> block(kDumpBlockSize);
    for(uint32_t offset = 0; offset < kCryptoStorageSize; offset += kDumpBlockSize) {
        if(const sl_status_t status =
               sl_si91x_command_to_read_common_flash(offset, block.size(), block.data())) {
            printf("Error: Failed to read from NWP flash:: 0x%08lx\r\n", status);
            crypto_command_show_result(false);
            return;
        }
        printf("Read data from NWP flash address:: 0x%08lx\r\n", offset);
        print_lines(offset, block);
    }
    crypto_command_show_result(true);
}

Outcome run_wipe(KovaHalCryptoKey& key, Fields&) {
    const CryptoFlashRange range = kCryptoPartitions[key.partition];
    const char* name =
        key.partition == KovaHalCryptoPartitionMain ? "partition_main" : "partition_user";
    const sl_status_t status = sl_si91x_command_to_write_common_flash(
        range.start, nullptr, static_cast<uint16_t>(range.size), true);
    if(status == kSlStatusOk) {
        printf("Wipe NWP flash %s\r\n", name);
    } else {
        printf("Error: Failed to wipe NWP flash %s: 0x%08lx\r\n", name, status);
    }
    crypto_command_show_result(status == kSlStatusOk);
    return Outcome::Done;
}

Outcome run_write(KovaHalCryptoKey& key, Fields& fields) {
    if(!fields.type(key) || !fields.id(key) || !fields.flags(key) || !fields.size(key)) {
        return Outcome::BadArguments;
    }
    if(key.header.size > key.length) return Outcome::BadSize;
    if(kova_hal_crypto_storage_stored_size(&key) > key.length) return Outcome::BadSize;
    if(!args_read_hex_bytes(fields.rest(), key.data, key.header.size)) return Outcome::BadArguments;
    crypto_command_show_status(kova_hal_crypto_storage_write(&key), &key, "write");
    return Outcome::Done;
}

Outcome run_read(KovaHalCryptoKey& key, Fields& fields) {
    if(!fields.type(key) || !fields.id(key)) return Outcome::BadArguments;
    const KovaHalCryptoStatus status =
        kova_hal_crypto_storage_read(&key, key.header.type, key.header.id);
    if(status == KovaHalCryptoStatusOk) print_key(key);
    crypto_command_show_status(status, &key, "read");
    return Outcome::Done;
}

Outcome run_gen(KovaHalCryptoKey& key, Fields& fields) {
    if(!fields.type(key) || !fields.id(key) || !fields.flags(key)) return Outcome::BadArguments;
    crypto_command_generate(key);
    return Outcome::Done;
}

Outcome run_gen_csr(KovaHalCryptoKey& key, Fields& fields) {
    if(!fields.id(key) || !fields.flags(key)) return Outcome::BadArguments;
    crypto_command_generate_csr(key, kova_string_get_cstr(fields.rest()));
    return Outcome::Done;
}

Outcome run_list(KovaHalCryptoKey& key, Fields&) {
    puts("\t<part>\t<type>\t<id>\r");
    KovaHalCryptoStatus status;
    while((status = kova_hal_crypto_storage_get_next_key(&key)) == KovaHalCryptoStatusOk) {
        printf("key:\t%d\t%d\t0x%08lX\r\n", key.partition, static_cast<int>(key.header.type),
               key.header.id);
    }
    if(status == KovaHalCryptoStatusNotFound || status == KovaHalCryptoStatusStorageFull) {
        crypto_command_show_result(true);
    } else {
        crypto_command_show_status(status, &key, "read");
    }
    return Outcome::Done;
}

/// A sub-command whose first argument is a partition, which is all of them but `dump`.
struct SubCommand {
    const char* full_name;
    Outcome (*run)(KovaHalCryptoKey& key, Fields& fields);
    const char* usage;

    std::string_view name() const { return full_name + std::string_view("crypto ").size(); }
};

constexpr SubCommand kSubCommands[] = {
    {"crypto wipe", run_wipe, kPartitionUsage},
    {"crypto write", run_write,
     "<partition> <type> <id: in HEX> <flags: in HEX> <size> <data: in byte>\r\n"},
    {"crypto read", run_read, "<partition> <type> <id: in HEX> Read key from NWP flash.\r\n"},
    {"crypto gen", run_gen,
     "<partition> <type> <id: in HEX> <flags: in HEX> Generate key from NWP flash.\r\n"},
    {"crypto gen_csr", run_gen_csr,
     "<partition> <id: in HEX> <flags: in HEX> <subject_name> Generate CSR from NWP flash.\r\n"},
    {"crypto list", run_list, "<partition> List keys from NWP flash.\r\n"},
};

/// Returns the usage text to show, or null if the sub-command has run.
const char* run(const SubCommand& command, KovaString* args) {
    if(kova_string_empty(args)) return command.usage;
    Fields fields(args);
    const kova::CryptoKey key = fields.partition();
    if(!key) return kPartitionUsage;
    const Outcome outcome = command.run(*key, fields);
    if(outcome == Outcome::Done) return nullptr;
    return outcome == Outcome::BadSize ? "<size> of range\r\n" : command.usage;
}

void crypto_command_print_usage() {
    puts("Usage:\r");
    puts("crypto <cmd> <args>\r");
    puts("Cmd list:\r");
    puts("\tcrypto wipe <partition> Clear crypto storage.\r");
    puts("\tcrypto dump Dump crypto storage.\r");
    puts("\tcrypto read <partition> <type> <id: in HEX> Read key from NWP flash.\r");
    puts("\tcrypto write <partition> <type> <id: in HEX> <flags: in HEX> <size> <data: in Byte> "
         "Write key to NWP flash\r");
    puts("\tcrypto gen <partition> <type> <id: in HEX> <flags: in HEX> "
         "Generate key from NWP flash\r");
    puts("\tcrypto gen_csr <partition> <id: in HEX> <flags: in HEX> <subject_name> "
         "Generate CSR from NWP flash\r");
    puts("\tcrypto list <partition> List keys from NWP flash\r");
    puts("\t\t<partition> 0-partition_main, 1-partition_user.\r");
}

} // namespace

void crypto_command_show_result(bool success) {
    puts(success ? "RET: 0\r" : "RET: 1\r");
}

void crypto_command_show_status(KovaHalCryptoStatus status, const KovaHalCryptoKey* key,
                                const char* name) {
    kova_assert(key && name);
    const auto type = static_cast<int>(key->header.type);
    if(status == KovaHalCryptoStatusOk) {
        printf("Key %d:%d:%lX %s SUCCESS\r\n", key->partition, type, key->header.id, name);
    } else {
        printf("Key %d:%d:%lX %s ERROR: ", key->partition, type, key->header.id, name);
        puts(describe(status));
    }
    crypto_command_show_result(status == KovaHalCryptoStatusOk);
}

void crypto_command(PipeSide*, KovaString* args, void*) {
    const kova::Record<void> radio(RECORD_WIFI);
    const kova::Owned<KovaString> word(kova_string_alloc());
    // Without a word the name is empty, which gets the usage.
    (void)args_read_string_and_trim(args, word.get());
    const std::string_view name = kova::view(word.get());

    const SubCommand* command = std::ranges::find(kSubCommands, name, &SubCommand::name);
    if(name == "dump") {
        run_dump();
    } else if(command == std::end(kSubCommands)) {
        crypto_command_print_usage();
    } else if(const char* usage = run(*command, args)) {
        cli_print_usage(command->full_name, usage, kova_string_get_cstr(args));
        crypto_command_show_result(false);
    }
}
