/*
 * Checks the enumeration tables behind the settings: the all_* lists, the stored names that
 * stored_name writes and the parse_* functions read back, the display texts and keys, and the
 * default Variation. List lengths and, for puzzle themes and opening families, the
 * position-to-value mapping are pinned first. Later tests cast raw integers to enums and rely on
 * those positions. Parsers accept only the exact stored spelling, and values past the end of an
 * enumeration give empty text.
 */
#include "settings/enums.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>

namespace velmora {
namespace {

// Lengths go into one table so that each mismatch is reported under the list's name through
// SCOPED_TRACE.
TEST(Enums, EveryListIsCompleteAndInOrder) {
    struct Case {
        const char* name;
        std::size_t size;
        std::size_t expected;
    };
    const Case cases[] = {
        {"languages", all_languages().size(), 6},
        {"board themes", all_board_themes().size(), 16},
        {"piece themes", all_piece_themes().size(), 13},
        {"pages", all_pages().size(), 8},
        {"play sides", all_play_sides().size(), 3},
        {"opening sides", all_opening_sides().size(), 3},
        {"puzzle themes", all_puzzle_themes().size(), 70},
        {"opening families", all_opening_families().size(), 57},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.size, c.expected);
    }
    // Position i must hold the variant whose underlying value is i, so these lists run 0 to 69 and
    // 0 to 56 with no gaps or reordering.
    for (std::size_t i = 0; i < all_puzzle_themes().size(); ++i) {
        EXPECT_EQ(static_cast<std::size_t>(all_puzzle_themes()[i]), i);
    }
    for (std::size_t i = 0; i < all_opening_families().size(); ++i) {
        EXPECT_EQ(static_cast<std::size_t>(all_opening_families()[i]), i);
    }
}

// Every stored name reads back to its own variant, which also proves the names distinct.
template <class E, class Parse>
void expect_names_read_back(std::span<const E> all, Parse parse) {
    // If two variants shared a name, the set would end smaller than the list and the final check
    // fails.
    std::set<std::string> names;
    for (E value : all) {
        const std::string_view name = stored_name(value);
        // An empty name marks a variant that stored_name does not cover; the integer value is
        // printed to identify it.
        EXPECT_FALSE(name.empty()) << static_cast<int>(value);
        EXPECT_EQ(parse(name), value) << name;
        names.emplace(name);
    }
    EXPECT_EQ(names.size(), all.size());
}

TEST(Enums, StoredNamesReadBack) {
    expect_names_read_back(all_languages(), parse_language);
    expect_names_read_back(all_board_themes(), parse_board_theme);
    expect_names_read_back(all_piece_themes(), parse_piece_theme);
    expect_names_read_back(all_opening_sides(), parse_opening_side);
    expect_names_read_back(all_puzzle_themes(), parse_puzzle_theme);
    expect_names_read_back(all_opening_families(), parse_opening_family);
}

// Raw integers tie a stored name to a fixed position, so an inserted or reordered variant fails
// here; for example, puzzle theme 69, the last of 70, must read SuperGM.
TEST(Enums, StoredNamesAtTheirPositions) {
    struct Case {
        std::string_view stored;
        std::string_view expected;
    };
    // Position 11 keeps the stored spelling AtackingF2F7, which is not the same as the
    // attackingF2F7 theme key checked in the themes tests.
    const Case cases[] = {
        {stored_name(static_cast<Language>(1)), "Portuguese"},
        {stored_name(static_cast<BoardTheme>(6)), "MonochromeGrey"},
        {stored_name(static_cast<BoardTheme>(13)), "MonochromeGreyDark"},
        {stored_name(static_cast<BoardTheme>(15)), "Enby"},
        {stored_name(static_cast<PieceTheme>(0)), "Tamsel"},
        {stored_name(static_cast<PieceTheme>(12)), "FontAlpha"},
        {stored_name(static_cast<OpeningSide>(2)), "Black"},
        {stored_name(static_cast<PuzzleTheme>(0)), "All"},
        {stored_name(static_cast<PuzzleTheme>(11)), "AtackingF2F7"},
        {stored_name(static_cast<PuzzleTheme>(50)), "PillsburyMate"},
        {stored_name(static_cast<PuzzleTheme>(69)), "SuperGM"},
        {stored_name(static_cast<OpeningFamily>(0)), "Any"},
        {stored_name(static_cast<OpeningFamily>(35)), "VantKruijsOpening"},
        {stored_name(static_cast<OpeningFamily>(56)), "LondonSystem"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.stored, c.expected);
    }
}

// Display texts can differ from stored names, as MonochromeGrey shows as "Monochrome Grey".
// piece_theme_dir_name and language_key give lowercase forms instead.
TEST(Enums, DisplayTexts) {
    struct Case {
        std::string_view shown;
        std::string_view expected;
    };
    const Case cases[] = {
        {display_text(BoardTheme::Blue), "Blue"},
        {display_text(BoardTheme::MonochromeGrey), "Monochrome Grey"},
        {display_text(BoardTheme::BlueDark), "Blue - Dark Mode"},
        {display_text(BoardTheme::MonochromeGreyDark), "Monochrome Grey - Dark"},
        {display_text(BoardTheme::Trans), "Trans colors"},
        {display_text(BoardTheme::Enby), "NB colors"},
        {display_text(PieceTheme::Tamsel), "tamsel"},
        {display_text(PieceTheme::Icpieces), "icpieces"},
        {display_text(PieceTheme::FontAlpha), "Paper - chess alpha"},
        {piece_theme_dir_name(PieceTheme::Tamsel), "tamsel"},
        {piece_theme_dir_name(PieceTheme::Corvet), "corvet"},
        {display_text(Page::SearchPuzzles), "Search & Puzzles"},
        {display_text(Page::CurrentPuzzle), "Current Puzzle"},
        {display_text(Page::ReferenceDb), "Reference DB"},
        {display_text(Page::AboutApp), "About App"},
        {display_text(PlaySide::White), "White"},
        {display_text(PlaySide::BothSides), "Both Sides"},
        {language_key(Language::English), "english"},
        {language_key(Language::Chinese), "chinese"},
        {language_key(Language::Dutch), "dutch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.shown, c.expected);
    }
}

// Each input is a near miss: a lowercased name, a trailing space, a display text, a directory or
// language key, a theme-key spelling, an opening tag or the empty string. Each must give
// std::nullopt.
TEST(Enums, OnlyExactStoredNamesParse) {
    EXPECT_EQ(parse_board_theme("blue"), std::nullopt);
    EXPECT_EQ(parse_board_theme("Blue "), std::nullopt);
    EXPECT_EQ(parse_board_theme("Blue - Dark Mode"), std::nullopt);
    EXPECT_EQ(parse_piece_theme("tamsel"), std::nullopt);
    EXPECT_EQ(parse_language("english"), std::nullopt);
    EXPECT_EQ(parse_opening_side("any"), std::nullopt);
    EXPECT_EQ(parse_puzzle_theme("AttackingF2F7"), std::nullopt);
    EXPECT_EQ(parse_puzzle_theme("attackingF2F7"), std::nullopt);
    EXPECT_EQ(parse_opening_family("Sicilian_Defense"), std::nullopt);
    EXPECT_EQ(parse_opening_family(""), std::nullopt);
}

// Given the list lengths above, 70 is one past the last puzzle theme and 13 is one past the last
// piece theme.
TEST(Enums, ValuesOutsideTheEnumerationHaveNoName) {
    EXPECT_EQ(stored_name(static_cast<PuzzleTheme>(70)), "");
    EXPECT_EQ(stored_name(static_cast<OpeningFamily>(255)), "");
    EXPECT_EQ(display_text(static_cast<PieceTheme>(13)), "");
}

// A default-constructed Variation is the name Any_Variation with family Any.
TEST(Enums, DefaultVariationIsAnyVariationOfAny) {
    const Variation variation;
    EXPECT_EQ(variation.name, "Any_Variation");
    EXPECT_EQ(variation.family, OpeningFamily::Any);
}

}  // namespace
}  // namespace velmora
