/// Broken contracts are not reported to the caller: they stop the system with a crash report.
///
/// These are macros so that the report shows the registers and the address of the very place that
/// failed. They work in threads, in interrupts and before the scheduler starts.
#pragma once

#include <cstdint>

#include "platform/soc/cpu/crash_entry.h"

namespace kova {

/// Small numbers stand for the commonest messages, which keeps each check a few bytes long.
enum class CrashCode : uintptr_t {
    FatalError = 0,
    AssertFailed = 1,
    CheckFailed = 2,
};

[[gnu::always_inline]] inline uintptr_t crash_argument(CrashCode code = CrashCode::FatalError) {
    return static_cast<uintptr_t>(code);
}

[[gnu::always_inline]] inline uintptr_t crash_argument(const char* message) {
    return reinterpret_cast<uintptr_t>(message);
}

} // namespace kova

/// Stops the system with the given text, or with "Fatal Error" when there is none.
#define kova_crash(...) ::cpu::crash(::kova::crash_argument(__VA_ARGS__))

/// Stops the system with "kova_check failed" unless the condition holds. The condition is always
/// evaluated, so it may do work.
#define kova_check(...)                                 \
    do {                                                \
        if(!(__VA_ARGS__)) [[unlikely]]                 \
            kova_crash(::kova::CrashCode::CheckFailed); \
    } while(false)

/// Like `kova_check`, with "kova_assert failed", for a module's own invariants.
#define kova_assert(...)                                 \
    do {                                                 \
        if(!(__VA_ARGS__)) [[unlikely]]                  \
            kova_crash(::kova::CrashCode::AssertFailed); \
    } while(false)

/// Adds to the crash report, with interrupts masked. The default is weak and may be replaced.
void kova_crash_handler();
