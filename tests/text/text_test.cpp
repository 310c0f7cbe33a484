/*
 * Tests the string helpers of text/text.h with table-driven cases: splitting, trimming, joining,
 * ASCII case handling, searching for words and UTF-8 validation. Each row runs under SCOPED_TRACE
 * or with a streamed message, so a failure names its input. Several tables begin with the empty
 * string and include bytes outside ASCII that must come back untouched.
 */
#include "text/text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::text {
namespace {

using ::testing::ElementsAre;

// White space here means the six ASCII bytes of the second case. Runs of them at either end or in
// the middle produce no empty words, so input made only of spaces gives an empty vector.
TEST(Text, SplitWhitespaceDropsEveryRunOfSpace) {
    struct Case {
        std::string_view input;
        std::vector<std::string_view> words;
    };
    const Case cases[] = {
        {"", {}},
        {" \t\r\n\v\f", {}},
        {"e2e4", {"e2e4"}},
        {"  e2e4 e7e5\t\tg1f3\r\n", {"e2e4", "e7e5", "g1f3"}},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w\nKQkq -",
         {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "w", "KQkq", "-"}},
        {"caf\xC3\xA9 \xC2\xA0x", {"caf\xC3\xA9", "\xC2\xA0x"}},  // only ASCII space splits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(split_whitespace(c.input), c.words);
    }
}

// Unlike split_whitespace, split yields one more piece than there are separators. Empty input
// therefore gives one empty piece, and "|a||b|", with four separators, gives five pieces.
TEST(Text, SplitKeepsEmptyPieces) {
    EXPECT_THAT(split("", '|'), ElementsAre(""));
    EXPECT_THAT(split("e4 e5|Open Game", '|'), ElementsAre("e4 e5", "Open Game"));
    EXPECT_THAT(split("|a||b|", '|'), ElementsAre("", "a", "", "b", ""));
    EXPECT_THAT(split("one\ntwo\n", '\n'), ElementsAre("one", "two", ""));
}

// trim_start keeps the trailing "\r\n" and trim_end keeps the leading " \t". In the last case the
// non-ASCII bytes at both ends are left in place; trim_unicode, tested below, removes them.
TEST(Text, TrimTakesAsciiSpaceFromTheEndsOnly) {
    struct Case {
        std::string_view input, both, start, end;
    };
    const Case cases[] = {
        {"", "", "", ""},
        {" \t\n", "", "", ""},
        {"Nf3", "Nf3", "Nf3", "Nf3"},
        {" \tNf3 +\r\n", "Nf3 +", "Nf3 +\r\n", " \tNf3 +"},
        {"\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(trim(c.input), c.both);
        EXPECT_EQ(trim_start(c.input), c.start);
        EXPECT_EQ(trim_end(c.input), c.end);
    }
}

// Runs of Unicode white space at either end are removed whatever their encoded length. The trim
// stops at bytes that do not decode and at code points that are not white space.
TEST(Text, TrimUnicodeTakesEveryUnicodeSpace) {
    struct Case {
        std::string_view input, trimmed;
    };
    const Case cases[] = {
        {"", ""},
        {" /usr/games/stockfish\n", "/usr/games/stockfish"},
        {"\xC2\xA0\xE3\x80\x80 path \xE2\x80\xAF\xC2\x85", "path"},
        {"\xE2\x80\x80\xE2\x80\x8A", ""},
        {"a\xC2\xA0"
         "b",
         "a\xC2\xA0"
         "b"},                       // inside the text it stays
        {"\xC2x\xC2", "\xC2x\xC2"},  // a broken sequence is not a space
        {"\xE2\x80\x8B"
         "x",
         "\xE2\x80\x8B"
         "x"},  // zero-width space is not white space
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(trim_unicode(c.input), c.trimmed);
    }
}

// An empty list joins to an empty string. An empty last part still gets a separator before it, so
// "1., e4, " keeps the trailing ", ". Both string_view and string vectors are accepted.
TEST(Text, JoinPutsTheSeparatorBetweenParts) {
    const std::vector<std::string_view> none;
    const std::vector<std::string_view> views = {"rnbqkbnr/8", "w", "KQkq"};
    const std::vector<std::string> strings = {"1.", "e4", ""};
    EXPECT_EQ(join(none, " "), "");
    EXPECT_EQ(join(views, " "), "rnbqkbnr/8 w KQkq");
    EXPECT_EQ(join(strings, ", "), "1., e4, ");
}

// Only the letters A–Z and a–z change case. Punctuation next to them and bytes above 0x7F come
// back as given, both in strings and as single chars. Strings of different lengths never compare
// equal.
TEST(Text, CaseFoldingTouchesAsciiLettersOnly) {
    EXPECT_EQ(to_lower("Content-Type: TEXT/Plain; \xC3\x89t\xC3\xA9"),
              "content-type: text/plain; \xC3\x89t\xC3\xA9");
    EXPECT_EQ(to_lower('Q'), 'q');
    EXPECT_EQ(to_lower('@'), '@');
    EXPECT_EQ(to_upper('q'), 'Q');
    EXPECT_EQ(to_upper('{'), '{');
    EXPECT_EQ(to_lower(static_cast<char>(0xC9)), static_cast<char>(0xC9));

    struct Case {
        std::string_view a, b;
        bool equal;
    };
    const Case cases[] = {
        {"", "", true},
        {"Accept", "accept", true},
        {"ACCEPT", "accept", true},
        {"accept", "accepts", false},
        {"[", "{", false},  // 0x5B and 0x7B differ by 0x20 but are not letters
        {"\xC3\x89", "\xC3\xA9", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + std::string(c.b));
        EXPECT_EQ(equals_ignoring_case(c.a, c.b), c.equal);
    }
}

// An empty prefix matches "x". A prefix longer than the text does not match, even when the text
// begins like it.
TEST(Text, StartsWithIgnoringCase) {
    EXPECT_TRUE(starts_with_ignoring_case("HTTPS://lichess.org", "https://"));
    EXPECT_TRUE(starts_with_ignoring_case("https://", "HTTPS://"));
    EXPECT_TRUE(starts_with_ignoring_case("x", ""));
    EXPECT_FALSE(starts_with_ignoring_case("http", "https://"));
    EXPECT_FALSE(starts_with_ignoring_case("file:///tmp", "http://"));
}

// The result is the lowest index in words whose word appears anywhere in the text, compared
// case-sensitively, or nullopt when none appears. For example, "Best Move, Good enough" holds Best
// (4) and Good (3), and 3 is returned.
TEST(Text, FirstOccurringWordGoesByTheWordsOrderNotTheTexts) {
    const std::array<std::string_view, 5> words = {"Blunder", "Mistake", "Book", "Good", "Best"};
    struct Case {
        const char* text;
        std::optional<std::size_t> found;
    };
    const Case cases[] = {
        {"Good Move", 3},
        {"Best Move, Good enough", 3},
        {"Good, then a Blunder", 0},
        {"📖 Book", 2},
        {"Bb5 Bxc6 then Best", 4},  // letters of several words, none of them whole at first
        {"Mistak", std::nullopt},
        {"", std::nullopt},
        {"blunder, good", std::nullopt},  // capitals count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(first_occurring(c.text, words), c.found);
    }
    // A long text is read to its end.
    std::string prose(3'000'000, 'x');
    // The only match lies after three million bytes, so the search must cover the whole text to
    // find it.
    prose += "Mistake";
    EXPECT_EQ(first_occurring(prose, words), 1u);
    // An empty word counts as found in any text. "zz" at index 0 is absent, so the lowest matching
    // index is 1.
    EXPECT_EQ(first_occurring("anything", std::array<std::string_view, 2>{"zz", ""}), 1u);
}

// Each malformed kind listed is rejected. The highest code point itself is accepted, while the one
// just above it is not.
TEST(Text, Utf8) {
    struct Case {
        std::string_view text;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"Sicilian_Defense", true},
        {"D\xC3\xA9"
         "fense \xE7\x8E\x8B \xF0\x9F\x94\x8D",
         true},
        {"\xFF", false},
        {"caf\xC3", false},           // cut short
        {"\xC3\x28", false},          // no continuation byte
        {"\xC0\xAF", false},          // overlong "/"
        {"\xE0\x80\xAF", false},      // overlong, three bytes
        {"\xED\xA0\x80", false},      // surrogate
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
        {"\x80", false},              // a lone continuation byte
    };
    // PrintToString shows the raw bytes in readable form in the failure message.
    for (const auto& c : cases)
        EXPECT_EQ(is_utf8(c.text), c.valid) << testing::PrintToString(std::string(c.text));
}

}  // namespace
}  // namespace velmora::text
