/*
 * Compares the string type with known results and with std::string. Storage is checked from
 * outside, by watching when the text moves and how much heap is free. A long run of random edits
 * applies the same change to both kinds of string and compares them after each step, with extra
 * weight on edits whose source is the string itself. The last test covers what is refused, where a
 * bad format is an ordinary error but a bad index stops the system.
 */
#include "lib/kova/core/string.h"

#include <random>

#include "lib/kova/core/memmgr.h"
#include "tests/unit/harness/harness.h"

namespace {

kova::Owned<KovaString> make(const char* text) {
    return kova::Owned<KovaString>{kova_string_alloc_set_str(text)};
}

// Appends until the text has to move, and returns the size of the buffer that it outgrew.
size_t outgrow(KovaString* string) {
    const char* const place = kova_string_get_cstr(string);
    while(kova_string_get_cstr(string) == place) {
        kova_string_push_back(string, 'x');
    }
    // The push that moved the text found the old buffer full of characters and a terminator. The
    // new length therefore equals the old buffer's size: 6 characters and a terminator fill 7
    // bytes, and the seventh character moves them.
    return kova_string_size(string);
}

TEST(String, StartsInlineAndGrowsByHalf) {
    const auto string = make("");
    const size_t free_when_inline = memmgr_get_free_heap();
    EXPECT_EQ(outgrow(string.get()), 7U);
    // Seven characters and a terminator need 8 bytes, and half as much again makes 12.
    EXPECT_EQ(outgrow(string.get()), 12U);

    kova_string_reset(string.get());
    EXPECT_EQ(memmgr_get_free_heap(), free_when_inline);
    EXPECT_EQ(kova_string_printf(string.get(), "%20d", 1), 20);
    // The 20 characters and a terminator need 21 bytes; half as much again, rounded down, makes
    // 31.
    EXPECT_EQ(outgrow(string.get()), 31U);
}

TEST(String, RandomEditsAgreeWithTheStandardString) {
    std::mt19937 random(1);
    const auto owner = make("");
    KovaString* const string = owner.get();
    std::string expected;

    for(int step = 0; step < 5000; ++step) {
        // The position may equal the length, which is a valid place to insert. The count to
        // replace is at most 3 and is cut to what follows the position.
        const size_t position = random() % (expected.size() + 1);
        const size_t count = random() % 40;
        const std::string text = std::to_string(random()).substr(0, count % 12);
        // Points into the string's own buffer, so it is good until the next edit and must be taken
        // anew in each step.
        const char* const own_tail = kova_string_get_cstr(string) + position;
        const size_t replaced = std::min(count % 4, expected.size() - position);

        switch(random() % 9) {
        case 0:
            kova_string_cat_str(string, text.c_str());
            expected += text;
            break;
        case 1:
            // Doubles the text. Three of the other cases cut it to at most 39 characters, which
            // keeps it from growing without bound.
            kova_string_cat(string, string);
            expected += expected;
            break;
        case 2:
            kova_string_replace_at(string, position, replaced, text.c_str());
            expected.replace(position, replaced, text);
            break;
        case 3:
            // The source lies in the very buffer that is being shifted or moved, so the
            // replacement must not read text it has already overwritten.
            kova_string_replace_at(string, 0, replaced, own_tail);
            expected.replace(0, replaced, expected.substr(position));
            break;
        case 4:
            kova_string_set_n(string, string, position, count);
            expected = expected.substr(position, count);
            break;
        case 5:
            kova_string_mid(string, count % 8, count);
            // The offset may lie past the end. erase from 0 accepts that, where substr with such a
            // start would throw.
            expected = expected.erase(0, count % 8).substr(0, count);
            break;
        case 6:
            ASSERT_EQ(kova_string_cat_printf(string, "<%s>", text.c_str()), std::ssize(text) + 2);
            expected += "<" + text + ">";
            break;
        case 7:
            // Moving an equal copy in must not change the text, so the expected one stays as it
            // is.
            kova_string_move(string, kova_string_alloc_set(string));
            break;
        default:
            kova_string_reset(string);
            expected.clear();
        }
        ASSERT_EQ(kova::view(string), expected) << "at step " << step;
    }
}

TEST(String, Trims) {
    const std::pair<const char*, const char*> cases[] = {
        {"  a b \r\n", "a b"}, {"a", "a"}, {" \r\n ", ""}, {"", ""}};
    for(const auto& [text, trimmed] : cases) {
        const auto string = make(text);
        kova_string_trim(string.get(), " \r\n");
        EXPECT_EQ(kova::view(string.get()), trimmed);
    }
}

TEST(String, SearchesAndCompares) {
    const auto owner = make("abcb");
    const KovaString* const string = owner.get();
    EXPECT_EQ(kova_string_search_str(string, "b", 2), 3U);
    EXPECT_EQ(kova_string_search_str(string, "x"), kStringNotFound);
    EXPECT_EQ(kova_string_search_char(string, 'a', 1), kStringNotFound);
    // The terminator can be found too, at the index that equals the length.
    EXPECT_EQ(kova_string_search_char(string, '\0'), 4U);

    EXPECT_GT(kova_string_cmp(string, make("abc").get()), 0);
    // Bytes compare as unsigned: as a signed char 0xE9 would be negative and sort before "a".
    EXPECT_LT(kova_string_cmp_str(string, "\xE9"), 0);
    EXPECT_TRUE(kova_string_equal(string, make("abcb").get()));
    EXPECT_TRUE(kova_string_start_with(string, make("ab").get()));
    EXPECT_FALSE(kova_string_start_with(string, make("abcbb").get()));
    EXPECT_EQ(kova_string_hash(make("foobar").get()), 0xBF9CF968U); // FNV-1a's published value.
}

TEST(String, ABadFormatEmptiesItAndABadIndexStopsTheSystem) {
    const auto string = make("old");
    EXPECT_CRASH(kova_string_get_char(string.get(), 3), "] index < ");
    EXPECT_CRASH(kova_string_search_str(string.get(), "", 4), "] start <= ");
    // 2 + SIZE_MAX wraps around to 1, so a check that merely adds the two would let this through.
    EXPECT_CRASH(kova_string_replace_at(string.get(), 2, SIZE_MAX, ""), "] position <= ");

    // The error comes after valid text, and that beginning must not remain in the string.
    EXPECT_LT(kova_string_printf(string.get(), "a long beginning %y"), 0);
    EXPECT_TRUE(kova_string_empty(string.get()));
}

} // namespace
