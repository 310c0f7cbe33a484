/*
 * Tests the UTF-8 helpers in text/utf8.h: checking a whole string, decoding the one sequence at
 * the start of a string, and encoding code points. Encoded output is validated again with is_utf8,
 * so the encoder and the validator are checked against each other.
 */
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text/text.h"

namespace velmora::text {
namespace {

// Two cases put more than eight ASCII bytes in the text, one of them with the cut sequence only
// after the first eight, so the result must hold past that point too.
TEST(Utf8, AcceptsWellFormedTextOnly) {
    struct Case {
        const char* name;
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        {"ASCII", "plain text longer than eight bytes", true},
        {"two, three and four bytes", "\u00e9 \u20ac \U0001F4C1", true},
        {"Latin-1 byte", "caf\xe9", false},
        {"cut sequence at the end", "abcdefgh\xe2\x82", false},
        {"overlong form", "\xc0\xaf", false},
        {"surrogate", "\xed\xa0\x80", false},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_utf8(c.text), c.valid);
    }
}

// decode_utf8 reads only the first sequence: "ab" gives 'a' with length 1, and the rest is
// ignored. A NUL is a valid one-byte code point, which is why that row builds its string_view with
// an explicit length of 2.
TEST(Utf8, DecodesTheFirstSequenceOrReportsABadByte) {
    struct Case {
        const char* name;
        std::string_view text;
        std::optional<CodePoint> decoded;
    };
    const Case cases[] = {
        {"ASCII", "ab", CodePoint{'a', 1}},
        {"two bytes", "\u00e9x", CodePoint{0xE9, 2}},
        {"three bytes", "\u20ac", CodePoint{0x20AC, 3}},
        {"four bytes", "\U0010FFFF", CodePoint{0x10FFFF, 4}},
        {"a NUL", std::string_view("\0a", 2), CodePoint{0, 1}},
        {"empty", "", std::nullopt},
        {"a lone continuation byte",
         "\x80"
         "a",
         std::nullopt},
        {"no continuation byte", "\xc3(", std::nullopt},
        {"cut short", "\xe2\x82", std::nullopt},
        {"overlong form", "\xe0\x80\xaf", std::nullopt},
        {"surrogate", "\xed\xa0\x80", std::nullopt},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", std::nullopt},
        {"no lead byte at all", "\xff", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = decode_utf8(c.text);
        // ASSERT_EQ ends the whole test on a mismatch, so the dereferences below never touch an
        // empty optional.
        ASSERT_EQ(decoded.has_value(), c.decoded.has_value());
        if (!decoded) continue;
        EXPECT_EQ(decoded->value, c.decoded->value);
        EXPECT_EQ(decoded->length, c.decoded->length);
    }
}

// Surrogates and values above the maximum are written as the replacement character, not dropped.
// The leading "<" checks that append_utf8 appends and keeps what was already there.
TEST(Utf8, WritesCodePointsAndLatin1) {
    struct Case {
        const char* name;
        std::uint32_t code_point;
        std::string utf8;
    };
    const Case cases[] = {
        {"ASCII", 'a', "a"},
        {"two bytes", 0xE9, "\u00e9"},
        {"three bytes", 0x20AC, "\u20ac"},
        {"four bytes", 0x1F4C1, "\U0001F4C1"},
        {"surrogate", 0xD800, "\uFFFD"},
        {"beyond U+10FFFF", 0x110000, "\uFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out = "<";
        append_utf8(out, c.code_point);
        EXPECT_EQ(out, "<" + c.utf8);
        EXPECT_TRUE(is_utf8(out));
    }
    std::string out;
    append_latin1_as_utf8(out, "J\xf6rg \xff");
    EXPECT_EQ(out, "J\u00f6rg \u00ff");
}

}  // namespace
}  // namespace velmora::text
