// The service's thread, and what reaches it from the link.

#include <optional>
#include <span>

#include "applications/services/cli_intercom/cli_intercom_i.h"
#include "applications/services/cli_intercom/cli_intercom_protocol.h"
#include "lib/kova/core/check.h"
#include "lib/kova/core/log.h"
#include "lib/kova/core/record.h"

namespace {

constexpr const char* TAG = kCliIntercomTag;
constexpr char RECORD_CLI_INTERCOM[] = "cli_intercom";

void store_keystrokes(CliIntercom* instance, std::span<const uint8_t> keys) {
    const bool has_warned = instance->rx_patience.has_run_out();
    const bool stored = instance->rx_patience.offer([&](KovaWait timeout) {
        const size_t sent = kova_stream_buffer_send(instance->intercom_rx_stream, keys.data(),
                                                    keys.size(), timeout);
        instance->keystrokes_stored += sent;
        return sent == keys.size();
    });
    if(!stored && !has_warned) KOVA_LOG_W(TAG, "The shell is not reading, dropping input");
}

bool take_message(CliIntercom* instance, std::span<const uint8_t> message) {
    if(message.empty()) return false;
    const auto [type, length] = cli_intercom_parse_status(message.front());
    if(length != message.size() - 1) return false;

    if(type == CliIntercomMessageTypeData) {
        if(length != 0) store_keystrokes(instance, message.subspan(1));
    } else if(type == CliIntercomMessageTypeSpawn && length == 0) {
        cli_intercom_post(instance, CliIntercomInternalEventTypeProtocolSpawn);
    } else if(type == CliIntercomMessageTypeDisconnect && length == 0) {
        cli_intercom_post(instance, CliIntercomInternalEventTypeProtocolDisconnect);
    } else {
        return false;
    }
    return true;
}

void cli_intercom_intercom_rx_callback(const void* data, size_t size, void* context) {
    if(!take_message(static_cast<CliIntercom*>(context),
                     {static_cast<const uint8_t*>(data), size})) {
        KOVA_LOG_W(TAG, "Ignoring a malformed message of %zu bytes", size);
    }
}

void cli_intercom_intercom_event_callback(const void* message, void* context) {
    const auto* event = static_cast<const IntercomEvent*>(message);
    if(event->type != IntercomEventTypeSyncStateChanged || event->is_in_sync) return;
    KOVA_LOG_W(TAG, "Intercom lost sync, signaling death");
    cli_intercom_post(static_cast<CliIntercom*>(context),
                      CliIntercomInternalEventTypeIntercomDesync);
}

void cli_intercom_msg_handler(KovaEventLoopObject*, void* context) {
    auto* const instance = static_cast<CliIntercom*>(context);
    const CliIntercomInternalEvent event = *instance->msg_queue.get();
    switch(event.type) {
    case CliIntercomInternalEventTypeProtocolSpawn:
        KOVA_LOG_D(TAG, "ProtocolSpawn");
        return cli_intercom_do_protocol_spawn(instance);
    case CliIntercomInternalEventTypeProtocolDisconnect:
        KOVA_LOG_D(TAG, "ProtocolDisconnect");
        return cli_intercom_handle_disconnect(instance, event.keystrokes_before);
    case CliIntercomInternalEventTypeIntercomDesync:
        return cli_intercom_handle_disconnect(instance, event.keystrokes_before);
    }
}

void cli_intercom_intercom_rx_handler(KovaEventLoopObject*, void* context) {
    cli_intercom_drain_rx_to_pipe(static_cast<CliIntercom*>(context));
}

/// Built at the service's start, it lives until the power goes.
constinit std::optional<CliIntercom> cli_intercom;

CliIntercom* cli_intercom_alloc() {
    auto* const registry = static_cast<CliRegistry*>(kova_record_open(RECORD_CLI));
    auto* const intercom = static_cast<Intercom*>(kova_record_open(RECORD_INTERCOM));
    kova_check(!cli_intercom);
    CliIntercom* const instance = &cli_intercom.emplace();
    instance->registry = registry;

    kova_event_loop_subscribe_message_queue(instance->event_loop, instance->msg_queue.handle(),
                                            KovaEventLoopEventIn, cli_intercom_msg_handler,
                                            instance);
    kova_event_loop_subscribe_stream_buffer(instance->event_loop, instance->intercom_rx_stream,
                                            KovaEventLoopEventIn | KovaEventLoopEventFlagEdge,
                                            cli_intercom_intercom_rx_handler, instance);
    instance->intercom_ch = intercom_channel_open(intercom, IntercomChannelIdCli,
                                                  cli_intercom_intercom_rx_callback, instance);
    kova_pubsub_subscribe(intercom_get_pubsub(intercom), cli_intercom_intercom_event_callback,
                          instance);
    kova_record_create(RECORD_CLI_INTERCOM, instance);
    return instance;
}

} // namespace

void cli_intercom_post(CliIntercom* instance, CliIntercomInternalEventType type) {
    if(!instance->msg_queue.put({type, instance->keystrokes_stored}, 0)) {
        KOVA_LOG_W(TAG, "Too many events, dropping one");
    }
}

int32_t cli_intercom_srv(void*) {
    kova_event_loop_run(cli_intercom_alloc()->event_loop);
    return 0;
}
