/*
 * Checks the localized text that the puzzle search's pick lists show, and the variation choices
 * offered for an opening family. Each label function takes an item together with its language, and
 * each case compares its output with the expected text. The variation test checks the list's
 * length and entries, and that every entry carries the requested language.
 */
#include "puzzles/search_labels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace velmora {
namespace {

TEST(SearchLabels, PickListLabelsInTheItemsLanguage) {
    // Kept alive for the whole test, so every label lookup in the table below can load its bundle.
    test::Sandbox sandbox;  // the translation bundles
    struct Case {
        std::string label;
        std::string_view expected;
    };
    // The labels are computed while the table is built, so all lookups happen inside the sandbox's
    // lifetime.
    const Case cases[] = {
        {theme_filter_label({Language::English, PuzzleTheme::All}), "All themes"},
        {theme_filter_label({Language::French, PuzzleTheme::All}), "Tous les th\u00e8mes"},
        {theme_filter_label({Language::English, PuzzleTheme::Mate}), "Checkmate"},
        {theme_filter_label({Language::French, PuzzleTheme::PillsburyMate}), "Mat de Pillsbury"},
        {opening_filter_label({Language::English, OpeningFamily::Any}), "Any opening"},
        {opening_filter_label({Language::French, OpeningFamily::Sicilian}), "D\u00e9fense sicilienne"},
        {variation_filter_label({Variation{}, Language::French}), "Toutes les variantes"},
        {variation_filter_label(
             {{"Sicilian_Defense_Najdorf_Variation", OpeningFamily::Sicilian}, Language::English}),
         "Sicilian Defense: Najdorf Variation"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.label, c.expected);
}

TEST(SearchLabels, VariationChoicesCarryTheLanguage) {
    const auto sicilian = variation_choices(OpeningFamily::Sicilian, Language::Dutch);
    // The Sicilian list holds 31 entries, with the catch-all Any_Variation at the front and
    // Najdorf at index 4.
    ASSERT_EQ(sicilian.size(), 31u);
    EXPECT_EQ(sicilian.front(),
              (VariationChoice{{"Any_Variation", OpeningFamily::Sicilian}, Language::Dutch}));
    EXPECT_EQ(sicilian[4].variation.name, "Sicilian_Defense_Najdorf_Variation");
    for (const auto& c : sicilian) EXPECT_EQ(c.language, Language::Dutch);
    // A family with no listed variations gets one entry, a default Variation, still tagged with
    // the caller's language.
    EXPECT_EQ(variation_choices(OpeningFamily::PhilidorDefense, Language::Spanish),
              (std::vector<VariationChoice>{{Variation{}, Language::Spanish}}));
    // The stored default (Any_Variation of Any) is none of a listed family's entries.
    const auto french = variation_choices(OpeningFamily::French, Language::English);
    EXPECT_EQ(std::count(french.begin(), french.end(), VariationChoice{}), 0);
}

}  // namespace
}  // namespace velmora
