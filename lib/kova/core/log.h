/// The system's one text output: log lines, the output of threads that have nowhere else to print,
/// and the crash report. The log owns no device; it hands its bytes to handlers.
#pragma once

#include "lib/kova/core/base.h"

/// A line is printed if its level is at most the current one.
enum KovaLogLevel : uint8_t {
    KovaLogLevelDefault, ///< Stands for Info.
    KovaLogLevelNone,
    KovaLogLevelError,
    KovaLogLevelWarn,
    KovaLogLevelInfo,
    KovaLogLevelDebug,
    KovaLogLevelTrace,
};

/// Runs in the thread that logs, under the log's lock, so it must not block for long. It may also
/// run in an interrupt, but never twice at once. `size` is never zero.
using KovaLogHandlerCallback = void (*)(const uint8_t* data, size_t size, void* context);

struct KovaLogHandler {
    KovaLogHandlerCallback callback;
    void* context;

    bool operator==(const KovaLogHandler&) const = default;
};

void kova_log_init();

/// Newer handlers are called first. Returns false if this one was already there.
[[nodiscard]] bool kova_log_add_handler(KovaLogHandler handler);

/// Adds the handler of the log port, which alone also gets the crash report. It must work with
/// interrupts masked and without the kernel.
[[nodiscard]] bool kova_log_add_port_handler(KovaLogHandler handler);

/// Removes a handler of either kind. Returns false if it was not there.
[[nodiscard]] bool kova_log_remove_handler(KovaLogHandler handler);

/// For a system that is about to halt: from now on raw output goes straight to the log port,
/// whoever holds the lock. A fault handler calls this before it prints its diagnosis.
void kova_log_enter_crash_mode();

/// Raw output, without a line's head. From an interrupt it is dropped while a thread is logging.
void kova_log_tx(const uint8_t* data, size_t size);
void kova_log_puts(const char* text);
void kova_log_putu32(uint32_t value);
void kova_log_puthex32(uint32_t value);

/// Prints one whole line with its time, level and tag. Lines from interrupts are dropped.
[[gnu::format(printf, 3, 4)]] void kova_log_print_format(KovaLogLevel level, const char* tag,
                                                         const char* format, ...);

#define KOVA_LOG_E(tag, ...) kova_log_print_format(KovaLogLevelError, tag, __VA_ARGS__)
#define KOVA_LOG_W(tag, ...) kova_log_print_format(KovaLogLevelWarn, tag, __VA_ARGS__)
#define KOVA_LOG_I(tag, ...) kova_log_print_format(KovaLogLevelInfo, tag, __VA_ARGS__)
#define KOVA_LOG_D(tag, ...) kova_log_print_format(KovaLogLevelDebug, tag, __VA_ARGS__)
#define KOVA_LOG_T(tag, ...) kova_log_print_format(KovaLogLevelTrace, tag, __VA_ARGS__)

void kova_log_set_level(KovaLogLevel level);
KovaLogLevel kova_log_get_level();

/// Convert between levels and their lower-case names. They return false for an unknown one.
[[nodiscard]] bool kova_log_level_to_string(KovaLogLevel level, const char** name);
[[nodiscard]] bool kova_log_level_from_string(const char* name, KovaLogLevel* level);
