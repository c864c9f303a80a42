#include "lib/kova/core/string.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

struct KovaString {
    static constexpr size_t kInlineCapacity = 7;

    char* data() { return heap ? heap : inline_text; }
    const char* data() const { return heap ? heap : inline_text; }

    /// Counts the terminator.
    size_t capacity() const { return heap ? heap_capacity : kInlineCapacity; }

    char* heap = nullptr; ///< Null while the text is inline.
    size_t length = 0;
    union {
        char inline_text[kInlineCapacity] = {};
        size_t heap_capacity;
    };
};

namespace {

void check_invariants(const KovaString* string) {
    assert(string != nullptr);
    assert(string->length < string->capacity());
    assert(string->data()[string->length] == '\0');
}

std::string_view view_of(const char* text) {
    assert(text != nullptr);
    return text;
}

void set_length(KovaString& string, size_t length) {
    string.length = length;
    string.data()[length] = '\0';
}

// Growing by half keeps the cost of appending byte by byte linear.
void make_room(KovaString& string, size_t length) {
    if(length < string.capacity()) return;
    const size_t needed = length + 1;
    const size_t capacity = needed + needed / 2;
    if(capacity <= length) abort();

    char* const buffer = static_cast<char*>(realloc(string.heap, capacity));
    if(!string.heap) std::memcpy(buffer, string.inline_text, sizeof(string.inline_text));
    string.heap = buffer;
    string.heap_capacity = capacity;
}

bool points_into(const KovaString& string, const char* text) {
    return !std::less{}(text, string.data()) && std::less{}(text, string.data() + string.length);
}

// Every change but formatting comes down to this.
void replace(KovaString* string, size_t position, size_t count, std::string_view text) {
    const size_t length = kova_string_size(string);
    assert(position <= length && count <= length - position);

    // The text would move or be overwritten while it is being copied.
    std::unique_ptr<char[]> copy;
    if(!text.empty() && points_into(*string, text.data())) {
        copy = std::make_unique<char[]>(text.size());
        text = {copy.get(), text.copy(copy.get(), text.size())};
    }

    const size_t new_length = length - count + text.size();
    make_room(*string, new_length);
    char* const gap = string->data() + position;
    std::memmove(gap + text.size(), gap + count, length - position - count);
    std::ranges::copy(text, gap);
    set_length(*string, new_length);
}

void assign(KovaString* string, std::string_view text) {
    replace(string, 0, kova_string_size(string), text);
}

void append(KovaString* string, std::string_view text) {
    replace(string, kova_string_size(string), 0, text);
}

} // namespace

std::string_view kova::view(const KovaString* string) {
    check_invariants(string);
    return {string->data(), string->length};
}

KovaString* kova_string_alloc() {
    return new KovaString;
}

KovaString* kova_string_alloc_set(const KovaString* source) {
    KovaString* const string = kova_string_alloc();
    kova_string_set(string, source);
    return string;
}

KovaString* kova_string_alloc_set_str(const char* text) {
    KovaString* const string = kova_string_alloc();
    kova_string_set_str(string, text);
    return string;
}

void kova_string_free(KovaString* string) {
    kova_string_reset(string);
    delete string;
}

void kova_string_reset(KovaString* string) {
    check_invariants(string);
    free(string->heap);
    *string = {};
}

void kova_string_move(KovaString* string, KovaString* source) {
    check_invariants(source);
    assert(string != source);
    kova_string_reset(string);
    *string = *source;
    delete source;
}

size_t kova_string_size(const KovaString* string) {
    check_invariants(string);
    return string->length;
}

bool kova_string_empty(const KovaString* string) {
    return kova_string_size(string) == 0;
}

const char* kova_string_get_cstr(const KovaString* string) {
    check_invariants(string);
    return string->data();
}

char kova_string_get_char(const KovaString* string, size_t index) {
    assert(index < kova_string_size(string));
    return string->data()[index];
}

int kova_string_cmp(const KovaString* left, const KovaString* right) {
    return kova::view(left).compare(kova::view(right));
}

int kova_string_cmp_str(const KovaString* left, const char* right) {
    return kova::view(left).compare(view_of(right));
}

bool kova_string_equal(const KovaString* left, const KovaString* right) {
    return kova::view(left) == kova::view(right);
}

bool kova_string_start_with(const KovaString* string, const KovaString* prefix) {
    return kova::view(string).starts_with(kova::view(prefix));
}

uint32_t kova_string_hash(const KovaString* string) {
    // This is FNV-1a.
    constexpr uint32_t kOffsetBasis = 2166136261;
    constexpr uint32_t kPrime = 16777619;

    uint32_t hash = kOffsetBasis;
    for(const char byte : kova::view(string)) {
        hash = (hash ^ static_cast<uint8_t>(byte)) * kPrime;
    }
    return hash;
}

size_t kova_string_search_char(const KovaString* string, char byte, size_t start) {
    assert(start <= kova_string_size(string));
    const char* const found = std::strchr(string->data() + start, byte);
    return found ? static_cast<size_t>(found - string->data()) : kStringNotFound;
}

size_t kova_string_search_str(const KovaString* string, const char* text, size_t start) {
    static_assert(kStringNotFound == std::string_view::npos);
    assert(start <= kova_string_size(string));
    return kova::view(string).find(view_of(text), start);
}

void kova_string_set(KovaString* string, const KovaString* source) {
    assign(string, kova::view(source));
}

void kova_string_set_str(KovaString* string, const char* text) {
    assign(string, view_of(text));
}

void kova_string_set_n(KovaString* string, const KovaString* source, size_t offset, size_t length) {
    assert(offset <= kova_string_size(source));
    assign(string, {source->data() + offset, std::min(length, source->length - offset)});
}

void kova_string_cat(KovaString* string, const KovaString* source) {
    append(string, kova::view(source));
}

void kova_string_cat_str(KovaString* string, const char* text) {
    append(string, view_of(text));
}

void kova_string_push_back(KovaString* string, char byte) {
    append(string, {&byte, 1});
}

void kova_string_replace_at(KovaString* string, size_t position, size_t length, const char* text) {
    replace(string, position, length, view_of(text));
}

void kova_string_left(KovaString* string, size_t count) {
    if(count < kova_string_size(string)) set_length(*string, count);
}

void kova_string_right(KovaString* string, size_t count) {
    replace(string, 0, std::min(count, kova_string_size(string)), {});
}

void kova_string_mid(KovaString* string, size_t index, size_t count) {
    kova_string_right(string, index);
    kova_string_left(string, count);
}

void kova_string_trim(KovaString* string, const char* characters) {
    const std::string_view set = view_of(characters);
    kova_string_right(string, kova::view(string).find_first_not_of(set));
    if(string->length > 0) kova_string_left(string, kova::view(string).find_last_not_of(set) + 1);
}

int kova_string_printf(KovaString* string, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int count = kova_string_vprintf(string, format, arguments);
    va_end(arguments);
    return count;
}

int kova_string_vprintf(KovaString* string, const char* format, va_list arguments) {
    check_invariants(string);
    assert(format != nullptr);

    va_list first_try;
    va_copy(first_try, arguments);
    int count = vsnprintf(string->data(), string->capacity(), format, first_try);
    va_end(first_try);

    const auto length = static_cast<size_t>(std::max(count, 0));
    if(length >= string->capacity()) {
        make_room(*string, length);
        count = vsnprintf(string->data(), string->capacity(), format, arguments);
        assert(static_cast<size_t>(count) == length);
    }
    set_length(*string, length);
    return count;
}

int kova_string_cat_printf(KovaString* string, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int count = kova_string_cat_vprintf(string, format, arguments);
    va_end(arguments);
    return count;
}

int kova_string_cat_vprintf(KovaString* string, const char* format, va_list arguments) {
    const kova::Owned<KovaString> tail{kova_string_alloc()};
    const int count = kova_string_vprintf(tail.get(), format, arguments);
    kova_string_cat(string, tail.get());
    return count;
}
