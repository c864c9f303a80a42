/*
 * Keeps the message in a variable, then enters the crash.
 */
#pragma once

namespace cpu {

[[gnu::always_inline]] inline void crash(uintptr_t message) {
    __kova_check_message = reinterpret_cast<const char*>(message);
    __kova_crash_implementation();
}

} // namespace cpu
