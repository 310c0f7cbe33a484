/*
 * Checks the tables that map puzzle themes and opening families to external strings: theme keys,
 * opening tag names and labels, and each family's variation list. Puzzle theme All and family Any
 * map to empty strings. Every key and tag must be distinct across its enumeration. Each variation
 * list starts with Any_Variation tied to its family. Twenty families have longer lists with pinned
 * first and last entries, and the rest offer only the default Variation.
 */
#include "settings/themes.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>

namespace velmora {
namespace {

// Keys are lower camel case but need not follow the enum names: PillsburyMate gives
// pillsburysMate, AtackingF2F7 gives attackingF2F7 and All gives an empty key.
TEST(Themes, ThemeKeys) {
    struct Case {
        PuzzleTheme theme;
        std::string_view key;
    };
    const Case cases[] = {
        {PuzzleTheme::All, ""},
        {PuzzleTheme::Opening, "opening"},
        {PuzzleTheme::RookEndgame, "rookEndgame"},
        {PuzzleTheme::AtackingF2F7, "attackingF2F7"},
        {PuzzleTheme::XRayAttack, "xRayAttack"},
        {PuzzleTheme::MateIn1, "mateIn1"},
        {PuzzleTheme::BackRankMate, "backRankMate"},
        {PuzzleTheme::PillsburyMate, "pillsburysMate"},
        {PuzzleTheme::MorphysMate, "morphysMate"},
        {PuzzleTheme::EnPassant, "enPassant"},
        {PuzzleTheme::MasterVsMaster, "masterVsMaster"},
        {PuzzleTheme::SuperGM, "superGM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(stored_name(c.theme));
        EXPECT_EQ(puzzle_theme_key(c.theme), c.key);
    }
    // All 70 keys, the empty one included, must give 70 set entries, so no two themes share a key.
    std::set<std::string_view> keys;
    for (PuzzleTheme theme : all_puzzle_themes()) keys.insert(puzzle_theme_key(theme));
    EXPECT_EQ(keys.size(), 70u);
}

// Tags use underscores and keep hyphens such as Caro-Kann, while labels are short forms without
// separators. Any has an empty tag but the label Any.
TEST(Themes, OpeningTagsAndLabels) {
    struct Case {
        OpeningFamily family;
        std::string_view tag;
        std::string_view label;
    };
    const Case cases[] = {
        {OpeningFamily::Any, "", "Any"},
        {OpeningFamily::Sicilian, "Sicilian_Defense", "Sicilian"},
        {OpeningFamily::CaroKann, "Caro-Kann_Defense", "CaroKann"},
        {OpeningFamily::English, "English_Opening", "English"},
        {OpeningFamily::Benoni, "Benoni_Defense", "Benoni"},
        {OpeningFamily::Bird, "Bird_Opening", "Bird"},
        {OpeningFamily::VantKruijsOpening, "Vant_Kruijs_Opening", "VantKruijsOpening"},
        {OpeningFamily::RapportJobavaSystem, "Rapport-Jobava_System", "RapportJobavaSystem"},
        {OpeningFamily::Reti, "Reti_Opening", "Reti"},
        {OpeningFamily::LondonSystem, "London_System", "LondonSystem"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(opening_tag_name(c.family), c.tag);
        EXPECT_EQ(opening_family_label(c.family), c.label);
    }
    // As with theme keys, 57 distinct tags for 57 families means no tag repeats.
    std::set<std::string_view> tags;
    for (OpeningFamily family : all_opening_families()) tags.insert(opening_tag_name(family));
    EXPECT_EQ(tags.size(), 57u);
}

// Counts leave out the leading Any_Variation entry, so the asserted size is one more: Sicilian has
// 30 named variations in a list of 31.
TEST(Themes, VariationListsOfEachFamily) {
    struct Case {
        OpeningFamily family;
        std::size_t variations;  // besides Any_Variation
        std::string_view first;
        std::string_view last;
    };
    const Case cases[] = {
        {OpeningFamily::Sicilian, 30, "Sicilian_Defense_Bowdler_Attack",
         "Sicilian_Defense_Smith-Morra_Gambit_Declined"},
        {OpeningFamily::French, 13, "French_Defense_Advance_Variation",
         "French_Defense_Two_Knights_Variation"},
        {OpeningFamily::QueensPawnGame, 9, "Queens_Pawn_Game_Accelerated_London_System",
         "Queens_Pawn_Game_Torre_Attack"},
        {OpeningFamily::ItalianGame, 9, "Italian_Game_Two_Knights_Defense", "Italian_Game_Hungarian_Defense"},
        {OpeningFamily::CaroKann, 10, "Caro-Kann_Defense_Advance_Variation",
         "Caro-Kann_Defense_Karpov_Variation"},
        {OpeningFamily::Scandinavian, 6, "Scandinavian_Defense_Mieses-Kotroc_Variation",
         "Scandinavian_Defense_Panov_Transfer"},
        {OpeningFamily::QueensGambitDeclined, 13, "Queens_Gambit_Declined_Marshall_Defense",
         "Queens_Gambit_Declined_Tarrasch_Defense"},
        {OpeningFamily::English, 6, "English_Opening_Kings_English_Variation",
         "English_Opening_Caro-Kann_Defensive_System"},
        {OpeningFamily::RuyLopez, 11, "Ruy_Lopez_Morphy_Defense", "Ruy_Lopez_Marshall_Attack"},
        {OpeningFamily::IndianDefense, 3, "Indian_Defense_Budapest_Defense", "Indian_Defense_London_System"},
        {OpeningFamily::ScotchGame, 4, "Scotch_Game_Scotch_Gambit", "Scotch_Game_Goring_Gambit"},
        {OpeningFamily::RussianGame, 5, "Russian_Game_Stafford_Gambit", "Russian_Game_Classical_Attack"},
        {OpeningFamily::KingsGambitAccepted, 7, "Kings_Gambit_Accepted_MacLeod_Defense",
         "Kings_Gambit_Accepted_Schallopp_Defense"},
        {OpeningFamily::SlavDefense, 4, "Slav_Defense_Exchange_Variation", "Slav_Defense_Quiet_Variation"},
        {OpeningFamily::ViennaGame, 3, "Vienna_Game_Vienna_Gambit", "Vienna_Game_Max_Lange_Defense"},
        {OpeningFamily::QueensGambitAccepted, 2, "Queens_Gambit_Accepted_Old_Variation",
         "Queens_Gambit_Accepted_Central_Variation"},
        {OpeningFamily::KingsIndianDefense, 5, "Kings_Indian_Defense_Normal_Variation",
         "Kings_Indian_Defense_Four_Pawns_Attack"},
        {OpeningFamily::Benoni, 4, "Benoni_Defense_Old_Benoni", "Benoni_Defense_Modern_Variation"},
        {OpeningFamily::KingsGambitDeclined, 3, "Kings_Gambit_Declined_Queens_Knight_Defense",
         "Kings_Gambit_Declined_Classical_Variation"},
        {OpeningFamily::GrunfeldDefense, 2, "Grunfeld_Defense_Exchange_Variation",
         "Grunfeld_Defense_Three_Knights_Variation"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(stored_name(c.family));
        const auto list = family_variations(c.family);
        // ASSERT ends this case on a wrong size before list[1] and back() are read.
        ASSERT_EQ(list.size(), c.variations + 1);
        // Unlike a default Variation, the leading entry carries the family itself rather than Any.
        EXPECT_EQ(list.front(), (Variation{"Any_Variation", c.family}));
        EXPECT_EQ(list[1].name, c.first);
        EXPECT_EQ(list.back().name, c.last);
        // Every entry, the leading one included, must belong to the family asked for.
        for (const auto& v : list) EXPECT_EQ(v.family, c.family);
    }

    // Every other family, Any included, offers only Any_Variation of Any.
    std::size_t without_list = 0;
    for (OpeningFamily family : all_opening_families()) {
        const auto list = family_variations(family);
        // Longer lists were covered by the table above, and the final count shows there are no
        // others.
        if (list.size() > 1) continue;
        SCOPED_TRACE(stored_name(family));
        // An empty list also fails here, since it differs from the single default entry.
        EXPECT_EQ(list, std::vector<Variation>{Variation{}});
        ++without_list;
    }
    // The 57 families minus the 20 in the table leave 37 that must give only the default list.
    EXPECT_EQ(without_list, 57u - std::size(cases));
}

// Only the exact text Any_Variation counts as unspecific. The empty string, other casing and a
// trailing space all count as specific.
TEST(Themes, SpecificVariation) {
    EXPECT_FALSE(is_specific_variation("Any_Variation"));
    EXPECT_TRUE(is_specific_variation(""));
    EXPECT_TRUE(is_specific_variation("any_variation"));
    EXPECT_TRUE(is_specific_variation("Any_Variation "));
    EXPECT_TRUE(is_specific_variation("Sicilian_Defense_Najdorf_Variation"));
}

}  // namespace
}  // namespace velmora
