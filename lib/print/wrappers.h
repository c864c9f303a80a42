/// What the build binds the C library's console and formatting functions to, program-wide.
///
/// The firmware just calls `printf`, `getchar` and the rest. Output goes to the calling thread's
/// standard output and input comes from its standard input, so these are not for interrupts.
#pragma once

#include <cstdarg>
#include <cstdio>

extern "C" {

int __wrap_printf(const char* format, ...);
int __wrap_vsnprintf(char* buffer, size_t size, const char* format, va_list arguments);
int __wrap_snprintf(char* buffer, size_t size, const char* format, ...);

/// These return the number of bytes written, and write to the standard output whatever the stream.
int __wrap_puts(const char* text);
int __wrap_putchar(int byte);
int __wrap_putc(int byte, FILE* stream);

/// Only `stdout` has anything to flush.
int __wrap_fflush(FILE* stream);

/// These wait without limit. They return `EOF` if nothing came, and for any stream but `stdin`.
int __wrap_fgetc(FILE* stream);
int __wrap_getchar();

/// A failed `assert` stops the system with its expression as the message.
[[noreturn]] void __wrap___assert_func(const char* file, int line, const char* function,
                                       const char* expression);
}
