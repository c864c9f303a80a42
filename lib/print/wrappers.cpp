/*
 * Routes console calls to the calling thread's streams and formatting to the formatter library.
 * The variadic functions hand on a va_list, and the single-character ones meet in _putchar and
 * __wrap_fgetc.
 */
#include "lib/print/wrappers.h"

#include <cstring>

#include "lib/kova/core/check.h"
#include "lib/kova/core/thread.h"
#include "platform/printf/printf.h"

int _putchar(char byte) {
    return static_cast<int>(kova_thread_stdout_write(&byte, 1));
}

int __wrap_printf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int count = formatter::print(format, arguments);
    va_end(arguments);
    return count;
}

int __wrap_vsnprintf(char* buffer, size_t size, const char* format, va_list arguments) {
    return formatter::print_to(buffer, size, format, arguments);
}

int __wrap_snprintf(char* buffer, size_t size, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int count = formatter::print_to(buffer, size, format, arguments);
    va_end(arguments);
    return count;
}

int __wrap_puts(const char* text) {
    const size_t written = kova_thread_stdout_write(text, std::strlen(text));
    // The line end counts too, so "ok" gives 3 when all of it is written.
    return static_cast<int>(written) + _putchar('\n');
}

int __wrap_putchar(int byte) {
    return _putchar(static_cast<char>(byte));
}

int __wrap_putc(int byte, FILE* /*stream*/) {
    return __wrap_putchar(byte);
}

int __wrap_fflush(FILE* stream) {
    return stream == stdout ? kova_thread_stdout_flush() : 0;
}

int __wrap_fgetc(FILE* stream) {
    char byte = 0;
    // The stream is compared first, so a call for another one returns at once instead of waiting
    // for input.
    if(stream != stdin || kova_thread_stdin_read(&byte, 1, KovaWaitForever) == 0) return EOF;
    // Without the cast a byte of 0xFF could become -1 and look like EOF; this way it is 255.
    return static_cast<unsigned char>(byte);
}

int __wrap_getchar() {
    return __wrap_fgetc(stdin);
}

void __wrap___assert_func(const char* /*file*/, int /*line*/, const char* /*function*/,
                          const char* expression) {
    kova_crash(expression);
}
