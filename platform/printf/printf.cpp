#include "platform/printf/printf.h"

#include <bit>
#include <climits>
#include <cstring>
#include <string_view>

#include "platform/printf/field.h"

namespace formatter {
namespace {

/// Wraps the argument list, which on some processors cannot be passed by reference.
struct Arguments {
    va_list list;
};

bool skip(const char*& format, char expected) {
    if(*format != expected) return false;
    ++format;
    return true;
}

void parse_flags(const char*& format, Field& field) {
    for(;; ++format) {
        switch(*format) {
        case '-':
            field.left_aligned = true;
            break;
        case '+':
            field.plus_sign = true;
            break;
        case ' ':
            field.space_sign = true;
            break;
        case '#':
            field.alternate = true;
            break;
        case '0':
            field.zero_padded = true;
            break;
        default:
            return;
        }
    }
}

// A width or a precision. Digits that would overflow stay, and so make the format a bad one.
int parse_amount(const char*& format, Arguments& arguments) {
    if(skip(format, '*')) return va_arg(arguments.list, int);
    int amount = 0;
    while(*format >= '0' && *format <= '9' && amount < INT_MAX / 10) {
        amount = amount * 10 + (*format++ - '0');
    }
    return amount;
}

uint8_t parse_integer_size(const char*& format) {
    if(skip(format, 'h')) return skip(format, 'h') ? sizeof(char) : sizeof(short);
    if(skip(format, 'l')) return skip(format, 'l') ? sizeof(long long) : sizeof(int32_t);
    if(skip(format, 'j')) return sizeof(intmax_t);
    if(skip(format, 'z') || skip(format, 't')) return sizeof(size_t);
    return sizeof(int);
}

// Reads what follows a percent sign, and leaves `format` at the conversion's letter.
void parse_field(const char*& format, Arguments& arguments, Field& field) {
    parse_flags(format, field);

    const int width = parse_amount(format, arguments);
    if(width < 0) field.left_aligned = true;
    field.width = width < 0 ? 0 - static_cast<size_t>(width) : static_cast<size_t>(width);

    if(skip(format, '.')) field.precision = parse_amount(format, arguments);
    field.integer_size = parse_integer_size(format);
    field.conversion = *format;
}

void write_character(Output& output, Field& field, char character) {
    field.zero_padded = false;
    begin_field(output, field, "", 1);
    output.put(character);
}

void write_text(Output& output, Field& field, const char* text) {
    if(!text) text = "(null)";

    // With a precision the text need not be terminated, so look no further than that.
    const size_t limit = field.has_precision() ? static_cast<size_t>(field.precision) : SIZE_MAX;
    size_t length = 0;
    while(length < limit && text[length] != '\0') {
        ++length;
    }

    field.zero_padded = false;
    begin_field(output, field, "", length);
    for(const char character : std::string_view{text, length}) {
        output.put(character);
    }
}

uint64_t next_integer(Arguments& arguments, size_t size) {
    if(size > sizeof(unsigned)) return va_arg(arguments.list, unsigned long long);
    return va_arg(arguments.list, unsigned);
}

// Returns false for a conversion that does not exist.
bool convert(Output& output, Field& field, Arguments& arguments) {
    switch(field.conversion) {
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
    case 'o':
    case 'b':
        write_integer(output, field, next_integer(arguments, field.integer_size));
        return true;
    case 'p':
        field.integer_size = sizeof(void*);
        write_integer(output, field, reinterpret_cast<uintptr_t>(va_arg(arguments.list, void*)));
        return true;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
        write_float(output, field, std::bit_cast<uint64_t>(va_arg(arguments.list, double)));
        return true;
    case 'c':
        write_character(output, field, static_cast<char>(va_arg(arguments.list, int)));
        return true;
    case 's':
        write_text(output, field, va_arg(arguments.list, const char*));
        return true;
    case '%':
        field.width = 0;
        output.put('%');
        return true;
    default:
        return false;
    }
}

bool write_all(Output& output, const char* format, Arguments& arguments) {
    for(; *format != '\0'; ++format) {
        if(*format != '%') {
            output.put(*format);
            continue;
        }

        Field field;
        parse_field(++format, arguments, field);
        const size_t start = output.count();
        if(!convert(output, field, arguments)) return false;

        // Only a left-aligned field is still short of its width.
        while(output.count() - start < field.width) {
            output.put(' ');
        }
    }
    return true;
}

// Writes to `buffer` and terminates it, or to `_putchar` if `buffer` is null.
int write(char* buffer, size_t size, const char* format, va_list list) {
    Output output{buffer, size};
    Arguments arguments;
    va_copy(arguments.list, list);
    const bool valid = write_all(output, format, arguments);
    va_end(arguments.list);

    if(size > 0) buffer[output.count() < size ? output.count() : size - 1] = '\0';
    return valid && output.count() <= INT_MAX ? static_cast<int>(output.count()) : -1;
}

} // namespace

void begin_field(Output& output, const Field& field, const char* prefix, size_t length) {
    length += std::strlen(prefix);
    const size_t padding = field.left_aligned || field.width < length ? 0 : field.width - length;

    if(!field.zero_padded) output.repeat(' ', padding);
    for(; *prefix != '\0'; ++prefix) {
        output.put(*prefix);
    }
    if(field.zero_padded) output.repeat('0', padding);
}

int print(const char* format, va_list arguments) {
    return write(nullptr, 0, format, arguments);
}

int print_to(char* buffer, size_t size, const char* format, va_list arguments) {
    // A caller that only wants the length may pass no buffer, which must not mean `_putchar`.
    static char nowhere;
    return buffer ? write(buffer, size, format, arguments) : write(&nowhere, 0, format, arguments);
}

} // namespace formatter
