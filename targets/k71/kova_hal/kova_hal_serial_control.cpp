/*
 * Funnels every change of port ownership and log routing through a queue that one thread empties.
 * A caller puts pointers to its own locals into a message and blocks; the thread picks the handler
 * by message type, runs it and signals the lock. The handlers share the port table and the log's
 * configured and current place, and keep one rule: while the configured log port has no owner, it
 * is open and carries the log.
 */
#include "targets/k71/kova_hal/kova_hal_serial_control.h"

#include <iterator>
#include <optional>

#include "lib/kova/core/api_lock.h"
#include "lib/kova/core/check.h"
#include "lib/kova/core/log.h"
#include "lib/kova/core/message_queue.h"
#include "lib/kova/core/thread.h"
#include "targets/k71/kova_hal/kova_hal_serial_control_i.h"

namespace {

constexpr uint32_t kQueueLength = 8;
constexpr uint32_t kStackSize = 512;
constexpr uint32_t kMinLogBaud = 9'600;
constexpr uint32_t kMaxLogBaud = 4'000'000;

/// Both pointers lead into the stack of the requester, who waits on the lock meanwhile.
struct KovaHalSerialControlMessage {
    KovaHalSerialControlMessageType type;
    KovaApiLock api_lock;
    const void* input;
    void* output;
};

// Once the thread runs, only its handlers change the port table and the log fields, so these need
// no lock.
struct KovaHalSerialControl {
    // Indexed by id, so the order must be that of `KovaHalSerialId`.
    KovaHalSerialHandle handles[KovaHalSerialIdMax] = {
        {KovaHalSerialIdUsart0, false},
        {KovaHalSerialIdUart1, false},
        {KovaHalSerialIdUlpuart, false},
    };
    kova::Queue<KovaHalSerialControlMessage> queue{kQueueLength};
    KovaThread* thread = nullptr;

    /// Where the log belongs, whenever that port has no owner.
    KovaHalSerialId log_config_serial_id = KovaHalSerialIdMax;
    uint32_t log_config_serial_baud_rate = 0;

    /// Where the log is now. That port is open, but does not count as in use.
    KovaLogHandler log_handler{};
    // Null while the log has no port. Otherwise `log_handler` is registered, with this handle as
    // its context.
    KovaHalSerialHandle* log_serial = nullptr;
};

/// Built at the driver's start, it lives until the power goes.
constinit std::optional<KovaHalSerialControl> kova_hal_serial_control;

void write_log(const uint8_t* data, size_t size, void* context) {
    // Without a time limit every byte goes in.
    (void)kova_hal_serial_tx(static_cast<KovaHalSerialHandle*>(context), data, size,
                             KovaWaitForever);
}

/// Moves the log to a port, or with null takes its output away.
void kova_hal_serial_control_log_set_handle(KovaHalSerialHandle* handle) {
    KovaHalSerialControl& control = *kova_hal_serial_control;
    // A new rate for the port that already carries the log also takes this path, which closes and
    // reopens it. The handler goes before the port closes and comes after it opens, so that it is
    // never registered for a closed port.
    if(control.log_serial) {
        kova_check(kova_log_remove_handler(control.log_handler));
        kova_hal_serial_deinit(control.log_serial);
    }
    control.log_serial = handle;
    if(handle) {
        kova_hal_serial_init(handle, control.log_config_serial_baud_rate);
        control.log_handler = {write_log, handle};
        kova_check(kova_log_add_port_handler(control.log_handler));
    }
}

// The id becomes an array index, so the sender must keep it below `KovaHalSerialIdMax`.
KovaHalSerialHandle& handle_for(const void* id) {
    return kova_hal_serial_control->handles[*static_cast<const KovaHalSerialId*>(id)];
}

// Compares with the configured port, so it holds even while an owner keeps the log away. Until the
// first configuration no handle matches.
bool is_log_port(const KovaHalSerialHandle& handle) {
    return handle.id == kova_hal_serial_control->log_config_serial_id;
}

bool on_stop(const void*, void*) {
    return false;
}

bool on_acquire(const void* input, void* output) {
    KovaHalSerialHandle& handle = handle_for(input);
    KovaHalSerialHandle*& acquired = *static_cast<KovaHalSerialHandle**>(output);
    if(handle.in_use) {
        acquired = nullptr;
    } else {
        // A free log port is still open for the log. Detaching the log closes it, as the new owner
        // expects.
        if(is_log_port(handle)) kova_hal_serial_control_log_set_handle(nullptr);
        handle.in_use = true;
        acquired = &handle;
    }
    return true;
}

bool on_release(const void* input, void*) {
    KovaHalSerialHandle* handle = *static_cast<KovaHalSerialHandle* const*>(input);
    kova_assert(handle->in_use);
    kova_hal_serial_deinit(handle);
    handle->in_use = false;
    // The configuration may have changed while the port was owned, so the log returns only if this
    // is its port now, and at the rate stored last.
    if(is_log_port(*handle)) kova_hal_serial_control_log_set_handle(handle);
    return true;
}

bool on_is_busy(const void* input, void* output) {
    *static_cast<bool*>(output) = handle_for(input).in_use;
    return true;
}

bool on_logging(const void* input, void*) {
    KovaHalSerialControl& control = *kova_hal_serial_control;
    const auto [id, baud_rate] =
        *static_cast<const KovaHalSerialControlMessageInputLogging*>(input);
    control.log_config_serial_id = id;
    control.log_config_serial_baud_rate = baud_rate;

    // The range test comes first, since `KovaHalSerialIdMax` would index past the table. If the
    // port has an owner, the log stays silent until `on_release` uses the values stored above.
    const bool available = id < KovaHalSerialIdMax && !control.handles[id].in_use;
    kova_hal_serial_control_log_set_handle(available ? &control.handles[id] : nullptr);
    return true;
}

/// By message type. A handler returns whether the thread is to go on.
constexpr bool (*kova_hal_serial_control_handlers[])(const void* input, void* output) = {
    on_stop, on_acquire, on_release, on_is_busy, on_logging,
};

int32_t serve_requests(void*) {
    KovaMessageQueue* queue = kova_hal_serial_control->queue.handle();
    bool go_on = true;
    while(go_on || kova_message_queue_get_count(queue) > 0) {
        KovaHalSerialControlMessage message;
        kova_check(kova_message_queue_get(queue, &message, KovaWaitForever) == KovaStatusOk);
        kova_check(message.type < std::size(kova_hal_serial_control_handlers));

        go_on = kova_hal_serial_control_handlers[message.type](message.input, message.output);
        // The signal comes last: it lets the requester return, and what `input` and `output` point
        // to may go with its stack frame.
        if(message.api_lock) kova_api_lock_signal(message.api_lock);
    }
    return 0;
}

} // namespace

void kova_hal_serial_control_init() {
    kova_check(!kova_hal_serial_control);
    // The thread reads this object as soon as it starts, so it must exist first.
    kova_hal_serial_control.emplace();

    KovaThread*& thread = kova_hal_serial_control->thread;
    thread = kova_thread_alloc_service("SerialControlDriver", kStackSize, serve_requests, nullptr);
    kova_thread_set_priority(thread, KovaThreadPriorityHighest);
    kova_thread_start(thread);
}

// A handler must not call this: its own thread would have to serve the request, and would wait
// forever.
void kova_hal_serial_control_request(KovaHalSerialControlMessageType type, const void* input,
                                     void* output) {
    kova_check(kova_hal_serial_control);
    const kova::Completion done;
    kova_check(kova_hal_serial_control->queue.put({type, done.lock(), input, output}));
    done.wait();
}

KovaHalSerialHandle* kova_hal_serial_control_acquire(KovaHalSerialId id) {
    kova_check(id < KovaHalSerialIdMax);
    KovaHalSerialHandle* handle = nullptr;
    kova_hal_serial_control_request(KovaHalSerialControlMessageTypeAcquire, &id, &handle);
    return handle;
}

void kova_hal_serial_control_set_logging_config(KovaHalSerialId id, uint32_t baud_rate) {
    kova_check(id <= KovaHalSerialIdMax);
    // Applies even when the id is `KovaHalSerialIdMax`, so turning the log off still takes a rate
    // in range.
    kova_check(baud_rate >= kMinLogBaud && baud_rate <= kMaxLogBaud);
    if(!kova_hal_serial_control) return;
    if(id != KovaHalSerialIdMax) {
        kova_check(kova_hal_serial_is_baud_rate_supported(&kova_hal_serial_control->handles[id],
                                                          baud_rate));
    }

    const KovaHalSerialControlMessageInputLogging input{id, baud_rate};
    kova_hal_serial_control_request(KovaHalSerialControlMessageTypeLogging, &input, nullptr);
}
