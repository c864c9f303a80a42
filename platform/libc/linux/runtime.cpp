#include <cassert>

extern "C" [[noreturn]] void __wrap___assert_func(const char* file, int line, const char* function,
                                                  const char* expression);

// This C library's name for a failed assertion.
void __assert_fail(const char* assertion, const char* file, unsigned line,
                   const char* function) noexcept {
    __wrap___assert_func(file, static_cast<int>(line), function, assertion);
}
