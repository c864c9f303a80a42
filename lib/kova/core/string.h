/// Growable, NUL-terminated byte strings, each for one thread at a time.
///
/// Lengths and indexes count bytes. A null pointer or an index out of range stops the system. The
/// source of a change may be the string itself, but an argument of a format may not.
#pragma once

#include <cstdarg>
#include <string_view>

#include "lib/kova/core/base.h"
#include "lib/kova/core/owned.h"

struct KovaString;

/// The result of a search that finds nothing.
inline constexpr size_t kStringNotFound = SIZE_MAX;

KovaString* kova_string_alloc();
KovaString* kova_string_alloc_set(const KovaString* source);
KovaString* kova_string_alloc_set_str(const char* text);
void kova_string_free(KovaString* string);

template <>
struct kova::Free<KovaString> : kova::FreeWith<kova_string_free> {};

/// Empties the string and releases its buffer, which no other change does.
void kova_string_reset(KovaString* string);

/// Gives `string` the contents of `source`, and frees `source`.
void kova_string_move(KovaString* string, KovaString* source);

size_t kova_string_size(const KovaString* string);
bool kova_string_empty(const KovaString* string);

/// Valid until the string next changes.
const char* kova_string_get_cstr(const KovaString* string);
char kova_string_get_char(const KovaString* string, size_t index);

/// These order like `strcmp`.
int kova_string_cmp(const KovaString* left, const KovaString* right);
int kova_string_cmp_str(const KovaString* left, const char* right);

bool kova_string_equal(const KovaString* left, const KovaString* right);
bool kova_string_start_with(const KovaString* string, const KovaString* prefix);
uint32_t kova_string_hash(const KovaString* string);

/// The index of the first match at or after `start`, or `kStringNotFound`.
size_t kova_string_search_char(const KovaString* string, char byte, size_t start = 0);
size_t kova_string_search_str(const KovaString* string, const char* text, size_t start = 0);

void kova_string_set(KovaString* string, const KovaString* source);
void kova_string_set_str(KovaString* string, const char* text);

/// Takes at most `length` bytes of `source`, from `offset` on.
void kova_string_set_n(KovaString* string, const KovaString* source, size_t offset, size_t length);

void kova_string_cat(KovaString* string, const KovaString* source);
void kova_string_cat_str(KovaString* string, const char* text);
void kova_string_push_back(KovaString* string, char byte);

/// Replaces the `length` bytes at `position` with `text`.
void kova_string_replace_at(KovaString* string, size_t position, size_t length, const char* text);

/// Keeps the first `count` bytes.
void kova_string_left(KovaString* string, size_t count);

/// Drops the first `count` bytes.
void kova_string_right(KovaString* string, size_t count);

/// Keeps at most `count` bytes, from `index` on.
void kova_string_mid(KovaString* string, size_t index, size_t count);

/// Drops every leading and trailing byte that is among `characters`.
void kova_string_trim(KovaString* string, const char* characters);

/// These replace the text and return its length. A bad format leaves it empty and returns -1.
[[gnu::format(printf, 2, 3)]] int kova_string_printf(KovaString* string, const char* format, ...);
int kova_string_vprintf(KovaString* string, const char* format, va_list arguments);

/// These append, and return the length of what they added.
[[gnu::format(printf, 2, 3)]] int kova_string_cat_printf(KovaString* string, const char* format,
                                                         ...);
int kova_string_cat_vprintf(KovaString* string, const char* format, va_list arguments);

namespace kova {

/// The text, valid until the string next changes.
std::string_view view(const KovaString* string);

} // namespace kova
