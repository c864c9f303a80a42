#include "lib/kova/core/log.h"

#include <array>
#include <cstdarg>
#include <cstring>

#include "lib/kova/core/check.h"
#include "lib/kova/core/kernel_i.h"
#include "lib/kova/core/mutex.h"
#include "lib/kova/core/string.h"

namespace {

struct LevelDescription {
    const char* name;
    KovaLogLevel level;
    const char* letter = " ";
    const char* colour = "\033[0m";
};

// Indexed by level.
constexpr std::array<LevelDescription, 7> KOVA_LOG_LEVEL_DESCRIPTIONS{{
    {"default", KovaLogLevelDefault},
    {"none", KovaLogLevelNone},
    {"error", KovaLogLevelError, "E", "\033[0;31m"},
    {"warn", KovaLogLevelWarn, "W", "\033[0;33m"},
    {"info", KovaLogLevelInfo, "I", "\033[0;32m"},
    {"debug", KovaLogLevelDebug, "D", "\033[0;34m"},
    {"trace", KovaLogLevelTrace, "T", "\033[0;35m"},
}};

struct HandlerEntry {
    KovaLogHandler handler;
    rtos::ListNode<HandlerEntry> node{};
};

struct KovaLogParams {
    KovaLogLevel log_level = KovaLogLevelDefault;
    KovaMutex* mutex = nullptr; // Recursive, so that a handler may log.
    rtos::List<HandlerEntry, &HandlerEntry::node> tx_handlers;

    // A copy outside the heap and the list, since a crash can trust neither.
    KovaLogHandler port{};
    bool crashing = false;
};

constinit KovaLogParams kova_log;

HandlerEntry* find_entry(KovaLogHandler handler) {
    for(HandlerEntry& entry : kova_log.tx_handlers) {
        if(entry.handler == handler) return &entry;
    }
    return nullptr;
}

// The caller holds the mutex, or is an interrupt that found it free.
void call_handlers(const uint8_t* data, size_t size) {
    if(size == 0) return;
    for(const HandlerEntry& entry : kova_log.tx_handlers) {
        entry.handler.callback(data, size, entry.handler.context);
    }
}

void call_handlers(std::string_view text) {
    call_handlers(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// By hand, since the crash report must depend on as little as possible.
void put_number(uint32_t value, uint32_t base) {
    std::array<char, sizeof("4294967295")> text{};
    char* first = &text.back();
    do {
        *--first = "0123456789abcdef"[value % base];
        value /= base;
    } while(value > 0);
    kova_log_puts(first);
}

// Not inlined, so that its arguments are off the stack again when the message is formatted.
[[gnu::noinline]] void format_head(KovaString* text, KovaLogLevel level, const char* tag) {
    const LevelDescription& description = KOVA_LOG_LEVEL_DESCRIPTIONS[level];
    kova_string_printf(text, "%lu %s[%s][%s] \033[0m", kova_get_tick(), description.colour,
                       description.letter, tag);
}

} // namespace

void kova_log_init() {
    kova_log.log_level = KovaLogLevelInfo;
    kova_log.mutex = kova_mutex_alloc(KovaMutexTypeRecursive);
}

bool kova_log_add_handler(KovaLogHandler handler) {
    kova_check(handler.callback);
    const kova::LockGuard lock{kova_log.mutex};
    if(find_entry(handler)) return false;
    kova_log.tx_handlers.push_front(*new HandlerEntry{handler});
    return true;
}

bool kova_log_add_port_handler(KovaLogHandler handler) {
    const bool added = kova_log_add_handler(handler);
    const kova::CriticalSection critical;
    kova_log.port = handler;
    return added;
}

bool kova_log_remove_handler(KovaLogHandler handler) {
    const kova::LockGuard lock{kova_log.mutex};
    const std::unique_ptr<HandlerEntry> entry{find_entry(handler)};
    if(!entry) return false;

    const kova::CriticalSection critical;
    kova_log.tx_handlers.remove(*entry);
    if(kova_log.port == handler) kova_log.port = {};
    return true;
}

void kova_log_enter_crash_mode() {
    kova_log.crashing = true;
}

void kova_log_tx(const uint8_t* data, size_t size) {
    if(kova_log.crashing) {
        if(kova_log.port.callback && size > 0)
            kova_log.port.callback(data, size, kova_log.port.context);
    } else if(kova::in_interrupt() || cpu::interrupts_masked()) {
        if(!kova_mutex_get_owner(kova_log.mutex)) call_handlers(data, size);
    } else {
        const kova::LockGuard lock{kova_log.mutex};
        call_handlers(data, size);
    }
}

void kova_log_puts(const char* text) {
    kova_check(text);
    kova_log_tx(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
}

void kova_log_putu32(uint32_t value) {
    put_number(value, 10);
}

void kova_log_puthex32(uint32_t value) {
    put_number(value, 16);
}

void kova_log_print_format(KovaLogLevel level, const char* tag, const char* format, ...) {
    if(level > kova_log.log_level || kova_kernel_is_irq_or_masked()) return;
    const KovaWait timeout = kova_kernel_is_running() ? KovaWaitForever : 0;
    const kova::TimedLockGuard lock{kova_log.mutex, timeout};
    if(!lock.locked()) return;

    const kova::Owned<KovaString> text{kova_string_alloc()};
    format_head(text.get(), level, tag);
    call_handlers(kova::view(text.get()));

    va_list arguments;
    va_start(arguments, format);
    kova_string_vprintf(text.get(), format, arguments);
    va_end(arguments);
    call_handlers(kova::view(text.get()));

    call_handlers("\r\n");
}

void kova_log_set_level(KovaLogLevel level) {
    kova_check(level <= KovaLogLevelTrace);
    kova_log.log_level = level == KovaLogLevelDefault ? KovaLogLevelInfo : level;
}

KovaLogLevel kova_log_get_level() {
    return kova_log.log_level;
}

bool kova_log_level_to_string(KovaLogLevel level, const char** name) {
    if(level >= KOVA_LOG_LEVEL_DESCRIPTIONS.size()) return false;
    *name = KOVA_LOG_LEVEL_DESCRIPTIONS[level].name;
    return true;
}

bool kova_log_level_from_string(const char* name, KovaLogLevel* level) {
    for(const LevelDescription& description : KOVA_LOG_LEVEL_DESCRIPTIONS) {
        if(std::strcmp(description.name, name) == 0) {
            *level = description.level;
            return true;
        }
    }
    return false;
}
