#include "applications/system/crypto_backup/crypto_backup_server.h"

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <variant>

#include "applications/services/intercom/intercom.h"
#include "applications/services/wifi/wifi.h"
#include "applications/system/crypto_backup/crypto_backup_common.h"
#include "lib/kova/core/check.h"
#include "lib/kova/core/kernel.h"
#include "lib/kova/core/log.h"
#include "lib/kova/core/record.h"
#include "lib/kova/core/semaphore.h"
#include "lib/kova/core/thread.h"
#include "lib/toolbox_k71/wire.h"
#include "platform/radio/sl_si91x_flash.h"
#include "platform/radio/sl_wifi_device.h"
#include "targets/k71/kova_hal/kova_hal_crypto_storage.h"

namespace {

constexpr const char* TAG = "CryptoBackupServer";

constexpr uint32_t kWorkerStackSize = 2048;
constexpr uint32_t kBlockPauseMs = 10;

/// Just short of the link's watchdog, and longer than a whole Read takes.
constexpr KovaWait kAccessTimeout = 800;

/// The host asks for the whole area.
struct ReadArea {};

/// A block that lies within the area, and whose data has all arrived.
struct WriteBlock {
    uint32_t address;
    uint16_t size;
    std::array<uint8_t, kCryptoBackupBlockSize> data;
};

struct WipeArea {};

/// A request whose whole work is its answer: one that needs nothing done, or one that is refused.
struct Answer {
    CryptoBackupCmd reply;
};

/// What the worker is to do, as the receive thread has judged the request.
using CryptoBackupRequest = std::variant<Answer, ReadArea, WriteBlock, WipeArea>;

struct CryptoBackupServer {
    IntercomChannel* intercom_ch;
    /// Held from a request's arrival until its worker has stopped.
    KovaSemaphore* access_semaphore;
    /// Filled on the receive thread and carried out by the worker, under the semaphore.
    CryptoBackupRequest request;
};

constinit CryptoBackupServer instance{};

void crypto_backup_server_tx(const CryptoBackupServer& server, const CryptoBackupEvent& message) {
    if(intercom_tx(server.intercom_ch, &message, sizeof(message), KovaWaitForever) !=
       sizeof(message)) {
        kova_crash("Failed to send data");
    }
}

void answer(const CryptoBackupServer& server, CryptoBackupCmd cmd) {
    const auto reply = std::make_unique<CryptoBackupEvent>();
    reply->cmd = cmd;
    crypto_backup_server_tx(server, *reply);
}

void stream_area(const CryptoBackupServer& server) {
    const auto block = std::make_unique<CryptoBackupEvent>();
    block->cmd = CryptoBackupCmdRead;
    block->data_size = kCryptoBackupBlockSize;

    kova_delay_ms(kBlockPauseMs);
    for(uint32_t offset = 0; offset < kCryptoStorageSize; offset += block->data_size) {
        if(const sl_status_t status =
               sl_si91x_command_to_read_common_flash(offset, block->data_size, block->data)) {
            KOVA_LOG_E(TAG, "Failed to read from NWP flash: 0x%08lx", status);
            return;
        }
        crypto_backup_server_tx(server, *block);
        const uint32_t sent = offset + block->data_size;
        KOVA_LOG_T(TAG, "Transmitted %d packets, %ld  bytes",
                   static_cast<int>(sent / block->data_size), sent);
        kova_delay_ms(kBlockPauseMs);
    }
}

void send_backup(const CryptoBackupServer& server) {
    // After the acknowledgement there is no way to tell the host that no blocks will come.
    if(SlWifiFirmwareVersion version; sl_wifi_get_firmware_version(&version) != kSlStatusOk) {
        KOVA_LOG_W(TAG, "Refusing to read: the radio processor does not answer");
        answer(server, CryptoBackupCmdNack);
        return;
    }
    answer(server, CryptoBackupCmdAsk);
    stream_area(server);
}

CryptoBackupCmd write_block(const WriteBlock& block) {
    if(const sl_status_t status = sl_si91x_command_to_write_common_flash(
           block.address, block.data.data(), block.size, false)) {
        KOVA_LOG_E(TAG, "Failed to write to NWP flash: 0x%08lx", status);
        return CryptoBackupCmdNack;
    }
    return CryptoBackupCmdAsk;
}

CryptoBackupCmd wipe_area() {
    if(const sl_status_t status =
           sl_si91x_command_to_write_common_flash(0, nullptr, kCryptoStorageSize, true)) {
        KOVA_LOG_E(TAG, "Failed to wipe NWP flash: 0x%08lx", status);
        return CryptoBackupCmdNack;
    }
    KOVA_LOG_D(TAG, "Wiped NWP flash");
    return CryptoBackupCmdAsk;
}

/// Carries out each kind of request, on the worker.
struct Serve {
    const CryptoBackupServer& server;

    void operator()(const Answer& request) const { answer(server, request.reply); }
    void operator()(const ReadArea&) const { send_backup(server); }
    void operator()(const WriteBlock& block) const { answer(server, write_block(block)); }
    void operator()(const WipeArea&) const { answer(server, wipe_area()); }
};

/// A Write whose data has all arrived and that stays inside the area, in `request`; or its refusal.
void judge_write(const CryptoBackupEventHeader& header, std::span<const uint8_t> data,
                 CryptoBackupRequest& request) {
    if(header.data_size > data.size() || header.address > kCryptoStorageSize - header.data_size) {
        KOVA_LOG_W(TAG, "Refusing to write %lu bytes at 0x%08lx", header.data_size, header.address);
        request = Answer{CryptoBackupCmdNack};
        return;
    }
    // In place, since the block would not fit on the receive thread's stack twice.
    WriteBlock& block = request.emplace<WriteBlock>();
    block.address = header.address;
    block.size = static_cast<uint16_t>(header.data_size);
    std::ranges::copy(data.first(header.data_size), block.data.begin());
}

/// Judges a request whole, and puts into `request` what the worker is to do with it.
void judge(std::span<const uint8_t> message, CryptoBackupRequest& request) {
    const std::optional header = wire::read_prefix<CryptoBackupEventHeader>(message);
    if(!header || message.size() > sizeof(CryptoBackupEvent)) {
        KOVA_LOG_W(TAG, "Refusing a request of %zu bytes", message.size());
        request = Answer{CryptoBackupCmdNack};
        return;
    }

    KOVA_LOG_D(TAG, "Cmd: %d", static_cast<int>(header->cmd));
    switch(header->cmd) {
    case CryptoBackupCmdRead:
        KOVA_LOG_D(TAG, "Get command received");
        request = ReadArea{};
        break;
    case CryptoBackupCmdWrite:
        KOVA_LOG_D(TAG, "Set command received");
        judge_write(*header, message.subspan(sizeof(*header)), request);
        break;
    case CryptoBackupCmdNwpInit:
        KOVA_LOG_D(TAG, "NWP Init command received");
        request = Answer{CryptoBackupCmdAsk};
        break;
    case CryptoBackupCmdNwpDeinit:
        KOVA_LOG_D(TAG, "NWP Deinit command received");
        request = Answer{CryptoBackupCmdAsk};
        break;
    case CryptoBackupCmdUserDataWipe:
        KOVA_LOG_D(TAG, "User Data Wipe command received");
        request = WipeArea{};
        break;
    default:
        KOVA_LOG_E(TAG, "Unknown command: %d", static_cast<int>(header->cmd));
        request = Answer{CryptoBackupCmdError};
    }
}

int32_t crypto_backup_server_thread_callback(void* context) {
    KOVA_LOG_D(TAG, "Start");
    const kova::Record<void> radio(RECORD_WIFI);
    const auto& server = *static_cast<const CryptoBackupServer*>(context);
    std::visit(Serve{server}, server.request);
    KOVA_LOG_D(TAG, "Stopping thread");
    return 0;
}

void crypto_backup_server_thread_state_callback(KovaThread* thread, KovaThreadState state, void*) {
    if(state != KovaThreadStateStopped) return;
    kova_thread_free(thread);
    KOVA_LOG_D(TAG, "Stop");
    kova_check(kova_semaphore_release(instance.access_semaphore) == KovaStatusOk);
}

void crypto_backup_server_startup(CryptoBackupServer& server) {
    KovaThread* worker = kova_thread_alloc_ex("CryptoBackup", kWorkerStackSize,
                                              crypto_backup_server_thread_callback, &server);
    kova_thread_set_state_callback(worker, crypto_backup_server_thread_state_callback);
    KOVA_LOG_T(TAG, "Starting thread");
    kova_thread_start(worker);
}

// Runs on the link's receive thread, which judges the request; only the worker may wait to answer.
void crypto_backup_server_rx_callback(const void* data, size_t size, void* context) {
    auto& server = *static_cast<CryptoBackupServer*>(context);
    if(kova_semaphore_acquire(server.access_semaphore, kAccessTimeout) != KovaStatusOk) {
        KOVA_LOG_W(TAG, "Dropping a request: an earlier one is still unanswered");
        return;
    }
    judge({static_cast<const uint8_t*>(data), size}, server.request);
    crypto_backup_server_startup(server);
}

} // namespace

void crypto_backup_server_init() {
    KOVA_LOG_I(TAG, "Server Init");
    // A request may arrive before the channel's handle is stored, so access opens only after that.
    instance.access_semaphore = kova_semaphore_alloc(1, 0);
    auto* intercom = static_cast<Intercom*>(kova_record_open(RECORD_INTERCOM));
    instance.intercom_ch = intercom_channel_open(intercom, IntercomChannelIdCryptoBackup,
                                                 crypto_backup_server_rx_callback, &instance);
    kova_check(kova_semaphore_release(instance.access_semaphore) == KovaStatusOk);
}
