#include "applications/services/tls_crypto/tls_crypto_server.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "applications/services/intercom/intercom.h"
#include "applications/services/tls_crypto/tls_crypto_common.h"
#include "applications/services/wifi/wifi.h"
#include "lib/kova/core/check.h"
#include "lib/kova/core/event_loop.h"
#include "lib/kova/core/log.h"
#include "lib/kova/core/message_queue.h"
#include "lib/kova/core/record.h"
#include "lib/toolbox_k71/wire.h"
#include "targets/k71/kova_hal/kova_hal_crypto.h"
#include "targets/k71/kova_hal/kova_hal_crypto_storage.h"

namespace {

constexpr const char* TAG = "TlsCryptoServer";

constexpr uint32_t kFirstSlotId = 0x10;
constexpr size_t kSignatureCapacity = 80;

/// Just short of the link's watchdog.
constexpr KovaWait kQueueTimeout = 800;

/// What a request asks for, as the receive thread has judged it.
enum class TlsCryptoRequestKind : uint8_t {
    Malformed, ///< Its size is wrong: it is answered with an error.
    Sign,
    Certificate,
};

/// A request as it waits in the queue.
struct TlsCryptoRequest {
    TlsCryptoRequestKind kind;
    /// Whole, unless the request is malformed. The response is made in it, so that it keeps the
    /// request's pad bytes.
    TlsCryptoMessageGeneric message;
};

struct TlsCryptoServer {
    Intercom* intercom;
    IntercomChannel* intercom_ch;
    KovaEventLoop* event_loop;
    KovaMessageQueue* command_queue;
};

constinit TlsCryptoServer instance{};

void send(TlsCryptoServer& server, const TlsCryptoMessageGeneric& message) {
    const size_t size = sizeof(message.header) + message.header.data_size;
    if(intercom_tx(server.intercom_ch, &message, size, KovaWaitForever) != size) {
        kova_crash("Failed to send data");
    }
}

void send_error(TlsCryptoServer& server, TlsCryptoMessageGeneric& message) {
    message.header = {};
    message.header.type = TlsCryptoError;
    send(server, message);
}

void make_response(TlsCryptoMessageGeneric& message, TlsCryptoCmd type, const uint8_t* data,
                   size_t size) {
    message.header.type = type;
    message.header.data_size = static_cast<uint32_t>(size);
    std::copy_n(data, size, message.data);
}

/// Null if there is no such slot, or no sound record in it.
kova::CryptoKey read_slot(uint8_t slot, KovaHalCryptoKeyType type) {
    if(slot >= kTlsCryptoSlotCount) return nullptr;
    kova::CryptoKey key = kova::make_crypto_key(KovaHalCryptoPartitionMain);
    if(kova_hal_crypto_storage_read(key.get(), type, kFirstSlotId + slot) !=
       KovaHalCryptoStatusOk) {
        key.reset();
    }
    return key;
}

bool sign_in_place(TlsCryptoMessageGeneric& message) {
    const kova::CryptoKey key =
        read_slot(message.header.key_slot, KovaHalCryptoKeyTypeEcdsaPriv256);
    if(!key || key->header.size != kCryptoP256PrivateKeySize) return false;

    const kova::Owned<KovaHalCryptoEcdsa> signer(kova_hal_crypto_ecdsa_sign_init(
        KovaHalCryptoEcdsaModeSha256, key->data, kCryptoP256PrivateKeySize,
        kova::is_wrapped(*key) ? KovaHalCryptoWrappingModeOn : KovaHalCryptoWrappingModeOff));
    const auto signature = std::make_unique<uint8_t[]>(kSignatureCapacity);
    size_t length = kSignatureCapacity;
    if(!kova_hal_crypto_ecdsa_sign(signer.get(), message.data,
                                   static_cast<uint16_t>(message.header.data_size), signature.get(),
                                   &length)) {
        return false;
    }
    make_response(message, TlsCryptoSignResponse, signature.get(), length);
    return true;
}

void tls_crypto_server_sign(TlsCryptoServer& server, TlsCryptoMessageGeneric& message) {
    if(!sign_in_place(message)) {
        KOVA_LOG_E(TAG, "Sign error");
        send_error(server, message);
        return;
    }
    KOVA_LOG_D(TAG, "Sign done");
    send(server, message);
}

void tls_crypto_server_get_cert(TlsCryptoServer& server, TlsCryptoMessageGeneric& message) {
    const kova::CryptoKey certificate =
        read_slot(message.header.key_slot, KovaHalCryptoKeyTypeCrtDerEcdsa256);
    if(!certificate || certificate->header.size > kTlsCryptoMaxDataSize) {
        KOVA_LOG_E(TAG, "Get cert error");
        send_error(server, message);
        return;
    }
    make_response(message, TlsCryptoCertResponse, certificate->data, certificate->header.size);
    send(server, message);
}

void tls_crypto_server_message_callback(KovaEventLoopObject*, void* context) {
    auto& server = *static_cast<TlsCryptoServer*>(context);
    const auto request = std::make_unique<TlsCryptoRequest>();
    kova_check(kova_message_queue_get(server.command_queue, request.get(), 0) == KovaStatusOk);

    switch(request->kind) {
    case TlsCryptoRequestKind::Malformed:
        send_error(server, request->message);
        break;
    case TlsCryptoRequestKind::Sign:
        tls_crypto_server_sign(server, request->message);
        break;
    case TlsCryptoRequestKind::Certificate:
        tls_crypto_server_get_cert(server, request->message);
        break;
    }
}

/// What the request asks for, or nothing if it asks for nothing that is answered.
std::optional<TlsCryptoRequestKind> judge(const void* data, size_t size) {
    const std::optional header = wire::read_prefix<TlsCryptoMessageHeader>(data, size);
    if(!header || size > sizeof(TlsCryptoMessageGeneric) ||
       header->data_size != size - sizeof(*header)) {
        KOVA_LOG_W(TAG, "Refusing a request of %zu bytes", size);
        return TlsCryptoRequestKind::Malformed;
    }
    switch(header->type) {
    case TlsCryptoSignRequest:
        return TlsCryptoRequestKind::Sign;
    case TlsCryptoCertRequest:
        return TlsCryptoRequestKind::Certificate;
    default:
        return std::nullopt;
    }
}

// Runs on the link's receive thread. Even a refusal is queued, so that answers keep their order;
// what is never answered is not.
void tls_crypto_server_rx_callback(const void* data, size_t size, void* context) {
    const auto& server = *static_cast<TlsCryptoServer*>(context);
    const std::optional kind = judge(data, size);
    if(!kind) return;

    const auto request = std::make_unique<TlsCryptoRequest>();
    request->kind = *kind;
    if(kind != TlsCryptoRequestKind::Malformed) std::memcpy(&request->message, data, size);
    if(kova_message_queue_put(server.command_queue, request.get(), kQueueTimeout) != KovaStatusOk) {
        KOVA_LOG_W(TAG, "Dropping a request: earlier ones are still unanswered");
    }
}

} // namespace

int32_t tls_crypto_server_init(void*) {
    kova_check(!instance.event_loop);
    TlsCryptoServer* const server = &instance;
    server->event_loop = kova_event_loop_alloc();
    server->command_queue = kova_message_queue_alloc(1, sizeof(TlsCryptoRequest));
    kova_event_loop_subscribe_message_queue(server->event_loop, server->command_queue,
                                            KovaEventLoopEventIn,
                                            tls_crypto_server_message_callback, server);

    server->intercom = static_cast<Intercom*>(kova_record_open(RECORD_INTERCOM));
    server->intercom_ch = intercom_channel_open(server->intercom, IntercomChannelIdTlsCrypto,
                                                tls_crypto_server_rx_callback, server);
    KOVA_LOG_I(TAG, "Start");

    // A request that comes while the radio processor is still booting must wait, not fail.
    const kova::Record<void> radio(RECORD_WIFI);
    kova_event_loop_run(server->event_loop);
    return 0;
}
