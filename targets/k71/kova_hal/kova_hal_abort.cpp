// The libraries' own ways of giving up all end in a crash report.

#include <cstdlib>

#include "lib/kova/core/check.h"

extern "C" {

/// The assertion hook of the chip SDK.
void assertEFM(const char* /*file*/, int /*line*/) {
    kova_crash("AssertEFM");
}

/// Text must go through the wrapped standard output, never to the C library's raw write.
int __wrap__write_r(void* /*reentrancy*/, int /*file*/, const void* /*data*/, size_t /*size*/) {
    kova_crash("write_r()");
}

void abort() {
    kova_crash("AbortHandler");
}
}
