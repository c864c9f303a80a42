/// A compact printf that neither allocates nor recurses, and needs little stack.
///
/// It knows the flags `-+ #0`, widths and precisions (also as `*`), the lengths hh, h, l, ll, j, z
/// and t, and the conversions d, i, u, x, X, o, b, c, s, p, %, f, F, e, E, g and G. The length `l`
/// is 32 bits on every board, as it is on the chip. Floating-point numbers are rounded exactly.
///
/// Both functions return the length of the whole output. At a conversion that they do not know they
/// stop and return -1, since they cannot tell which argument comes next.
#pragma once

#include <cstdarg>
#include <cstddef>

/// The program defines this. It takes the output of `formatter::print`, a byte at a time.
extern "C" int _putchar(char byte);

namespace formatter {

int print(const char* format, va_list arguments);

/// Stores at most `size` - 1 bytes and a terminator, or nothing if `size` is zero.
int print_to(char* buffer, size_t size, const char* format, va_list arguments);

} // namespace formatter
