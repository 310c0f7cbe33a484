/*
 * Supplies the tag names and variation lists of the opening families, and the keys of the puzzle
 * themes. Opening tags come from a table indexed by OpeningFamily's numeric value. Theme keys are
 * derived once from stored_name and cached. family_variations builds full variation names by
 * joining a family's tag, "_" and each suffix from variation_lists. The cached tables are
 * function-local statics built on first use, so no call order is required.
 */
#include "settings/themes.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "text/text.h"

namespace velmora {
namespace {

// Indexed by OpeningFamily's value, so entries must stay in the enum's order; Any at index 0 has
// the empty tag, and family_variations would then build names with no family prefix.
constexpr std::array<std::string_view, 57> opening_tags = {"",
                                                           "Sicilian_Defense",
                                                           "French_Defense",
                                                           "Queens_Pawn_Game",
                                                           "Italian_Game",
                                                           "Caro-Kann_Defense",
                                                           "Scandinavian_Defense",
                                                           "Queens_Gambit_Declined",
                                                           "English_Opening",
                                                           "Ruy_Lopez",
                                                           "Indian_Defense",
                                                           "Scotch_Game",
                                                           "Russian_Game",
                                                           "Philidor_Defense",
                                                           "Modern_Defense",
                                                           "Four_Knights_Game",
                                                           "Kings_Gambit_Accepted",
                                                           "Zukertort_Opening",
                                                           "Bishops_Opening",
                                                           "Slav_Defense",
                                                           "Pirc_Defense",
                                                           "Kings_Pawn_Game",
                                                           "Vienna_Game",
                                                           "Queens_Gambit_Accepted",
                                                           "Kings_Indian_Defense",
                                                           "Benoni_Defense",
                                                           "Nimzowitsch_Defense",
                                                           "Alekhine_Defense",
                                                           "Nimzo-Larsen_Attack",
                                                           "Horwitz_Defense",
                                                           "Kings_Gambit_Declined",
                                                           "Owen_Defense",
                                                           "Bird_Opening",
                                                           "Dutch_Defense",
                                                           "Nimzo-Indian_Defense",
                                                           "Vant_Kruijs_Opening",
                                                           "Semi-Slav_Defense",
                                                           "Center_Game",
                                                           "Hungarian_Opening",
                                                           "Three_Knights_Opening",
                                                           "Ponziani_Opening",
                                                           "Englund_Gambit",
                                                           "Grunfeld_Defense",
                                                           "Blackmar-Diemer_Gambit",
                                                           "Elephant_Gambit",
                                                           "Polish_Opening",
                                                           "Danish_Gambit",
                                                           "Kings_Indian_Attack",
                                                           "Trompowsky_Attack",
                                                           "English_Defense",
                                                           "Grob_Opening",
                                                           "Rapport-Jobava_System",
                                                           "Tarrasch_Defense",
                                                           "Catalan_Opening",
                                                           "Reti_Opening",
                                                           "Queens_Indian_Defense",
                                                           "London_System"};
// Breaks the build when a family is added to the enum without a tag here, which would otherwise
// shift no index but leave the new family out of range and tagless.
static_assert(opening_tags.size() == std::size_t(OpeningFamily::LondonSystem) + 1);

// Each variation's full name is the family's tag, "_" and the suffix.
struct VariationList {
    // family_variations takes the first list whose family matches, so a family listed twice would
    // have its later list ignored.
    OpeningFamily family;
    // Kept in the order family_variations returns them, after the leading Any_Variation entry.
    std::vector<std::string_view> suffixes;
};

// Built once on the first call and kept for the program's life. Only twenty families have lists;
// the others get no variations beyond the whole family.
const std::vector<VariationList>& variation_lists() {
    static const std::vector<VariationList> lists = {
        {OpeningFamily::Sicilian,
         {"Bowdler_Attack",
          "Old_Sicilian",
          "Closed",
          "Najdorf_Variation",
          "Alapin_Variation",
          "Modern_Variations",
          "Smith-Morra_Gambit",
          "McDonnell_Attack",
          "Open",
          "Taimanov_Variation",
          "French_Variation",
          "Nyezhmetdinov-Rossolimo_Attack",
          "Accelerated_Dragon",
          "Dragon_Variation",
          "Kan_Variation",
          "Lowenthal_Variation",
          "Lasker-Pelikan_Variation",
          "Four_Knights_Variation",
          "OKelly_Variation",
          "Smith-Morra_Gambit_Accepted",
          "Grand_Prix_Attack",
          "Hyperaccelerated_Fianchetto",
          "Hyperaccelerated_Dragon",
          "Delayed_Alapin_Variation",
          "Wing_Gambit",
          "Classical_Variation",
          "Staunton-Cochrane_Variation",
          "Marshall_Gambit",
          "Scheveningen_Variation",
          "Smith-Morra_Gambit_Declined"}},
        {OpeningFamily::French,
         {"Advance_Variation", "Knight_Variation", "Exchange_Variation", "Tarrasch_Variation",
          "Normal_Variation", "Winawer_Variation", "Rubinstein_Variation", "Classical_Variation",
          "La_Bourdonnais_Variation", "Queens_Knight", "Kings_Indian_Attack", "Steiner_Variation",
          "Two_Knights_Variation"}},
        {OpeningFamily::QueensPawnGame,
         {"Accelerated_London_System", "Chigorin_Variation", "Zukertort_Variation", "London_System",
          "Colle_System", "Symmetrical_Variation", "Levitsky_Attack", "Krause_Variation", "Torre_Attack"}},
        {OpeningFamily::ItalianGame,
         {"Two_Knights_Defense", "Classical_Variation", "Giuoco_Pianissimo", "Anti-Fried_Liver_Defense",
          "Giuoco_Piano", "Evans_Gambit", "Scotch_Gambit", "Blackburne-Kostic_Gambit", "Hungarian_Defense"}},
        {OpeningFamily::CaroKann,
         {"Advance_Variation", "Exchange_Variation", "Classical_Variation", "Two_Knights_Attack",
          "Panov_Attack", "Hillbilly_Attack", "Accelerated_Panov_Attack", "Maroczy_Variation",
          "Tartakower_Variation", "Karpov_Variation"}},
        {OpeningFamily::Scandinavian,
         {"Mieses-Kotroc_Variation", "Modern_Variation", "Main_Line", "Gubinsky-Melts_Defense",
          "Icelandic-Palme_Gambit", "Panov_Transfer"}},
        {OpeningFamily::QueensGambitDeclined,
         {"Marshall_Defense", "Albin_Countergambit", "Exchange_Variation", "Modern_Variation",
          "Chigorin_Defense", "Ragozin_Defense", "Queens_Knight_Variation", "Baltic_Defense",
          "Normal_Defense", "Three_Knights_Variation", "Harrwitz_Attack", "Semi-Tarrasch_Defense",
          "Tarrasch_Defense"}},
        {OpeningFamily::English,
         {"Kings_English_Variation", "Symmetrical_Variation", "Anglo-Indian_Defense", "Agincourt_Defense",
          "Anglo-Scandinavian_Defense", "Caro-Kann_Defensive_System"}},
        {OpeningFamily::RuyLopez,
         {"Morphy_Defense", "Berlin_Defense", "Steinitz_Defense", "Classical_Variation", "Exchange_Variation",
          "Bird_Variation", "Cozio_Defense", "Schliemann_Defense", "Closed", "Open", "Marshall_Attack"}},
        {OpeningFamily::IndianDefense, {"Budapest_Defense", "Normal_Variation", "London_System"}},
        {OpeningFamily::ScotchGame,
         {"Scotch_Gambit", "Classical_Variation", "Schmidt_Variation", "Goring_Gambit"}},
        {OpeningFamily::RussianGame,
         {"Stafford_Gambit", "Italian_Variation", "Three_Knights_Game", "Modern_Attack", "Classical_Attack"}},
        {OpeningFamily::KingsGambitAccepted,
         {"MacLeod_Defense", "Fischer_Defense", "Kings_Knights_Gambit", "Bishops_Gambit",
          "Cunningham_Defense", "Modern_Defense", "Schallopp_Defense"}},
        {OpeningFamily::SlavDefense,
         {"Exchange_Variation", "Three_Knights_Variation", "Modern_Line", "Quiet_Variation"}},
        {OpeningFamily::ViennaGame, {"Vienna_Gambit", "Stanley_Variation", "Max_Lange_Defense"}},
        {OpeningFamily::QueensGambitAccepted, {"Old_Variation", "Central_Variation"}},
        {OpeningFamily::KingsIndianDefense,
         {"Normal_Variation", "Orthodox_Variation", "Fianchetto_Variation", "Samisch_Variation",
          "Four_Pawns_Attack"}},
        {OpeningFamily::Benoni,
         {"Old_Benoni", "Benoni_Gambit_Accepted", "French_Benoni", "Modern_Variation"}},
        {OpeningFamily::KingsGambitDeclined,
         {"Queens_Knight_Defense", "Falkbeer_Countergambit", "Classical_Variation"}},
        {OpeningFamily::GrunfeldDefense, {"Exchange_Variation", "Three_Knights_Variation"}},
    };
    return lists;
}

// The variant name with a lower-case first letter, but for three keys the puzzle file spells
// differently.
std::string theme_key_of(PuzzleTheme theme) {
    // These three cases cannot come from the stored name: All gives an empty key, and two themes
    // are spelt differently in the puzzle file than their stored names would give.
    switch (theme) {
        case PuzzleTheme::All:
            return "";
        case PuzzleTheme::AtackingF2F7:
            return "attackingF2F7";
        case PuzzleTheme::PillsburyMate:
            return "pillsburysMate";
        default:
            break;
    }
    // An out-of-range theme has an empty stored name, so the guard below keeps it empty instead of
    // writing to index 0 of an empty string.
    std::string key(stored_name(theme));
    // Only the first letter changes; if the stored name were "MateIn2", the key would be
    // "mateIn2", keeping the inner capitals.
    if (!key.empty()) key[0] = text::to_lower(key[0]);
    return key;
}

const std::vector<std::string>& theme_keys() {
    // Computed once on first use, so each later lookup is a vector index with no string building.
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> all;
        // all_puzzle_themes lists the variants in enum order, so position i in this vector holds
        // the key of the theme whose value is i, which puzzle_theme_key depends on.
        for (PuzzleTheme theme : all_puzzle_themes()) all.push_back(theme_key_of(theme));
        return all;
    }();
    return keys;
}

}  // namespace

// The returned view points into the static cache, so it stays valid for the rest of the program.
std::string_view puzzle_theme_key(PuzzleTheme theme) {
    const auto& keys = theme_keys();
    const auto index = static_cast<std::size_t>(theme);
    // A value outside the enumeration gives an empty view, the same as All.
    return index < keys.size() ? std::string_view(keys[index]) : std::string_view{};
}

// The tag of the family, or empty for Any and for any value past London_System.
std::string_view opening_tag_name(OpeningFamily family) {
    const auto index = static_cast<std::size_t>(family);
    return index < opening_tags.size() ? opening_tags[index] : std::string_view{};
}

// The stored name doubles as the label.
std::string_view opening_family_label(OpeningFamily family) {
    return stored_name(family);
}

// Compares exactly and case-sensitively; any other text, even a differently cased spelling of
// Any_Variation, counts as a specific variation.
bool is_specific_variation(std::string_view name) {
    return name != kAnyVariation;
}

// The whole-family entry comes first, then one entry per suffix, in list order. ViennaGame, for
// example, gives four: Any_Variation, "Vienna_Game_Vienna_Gambit", "Vienna_Game_Stanley_Variation"
// and "Vienna_Game_Max_Lange_Defense".
std::vector<Variation> family_variations(OpeningFamily family) {
    const auto& lists = variation_lists();
    const auto list =
        std::find_if(lists.begin(), lists.end(), [&](const VariationList& l) { return l.family == family; });
    // A family without a list, Any included, gets the single default Variation, whose family is
    // Any rather than the one asked for.
    if (list == lists.end()) return {Variation{}};
    // This entry carries the requested family, so choosing it still filters by the family as a
    // whole.
    std::vector<Variation> variations{{std::string(kAnyVariation), family}};
    // The prefix comes from the tag table, not the stored name: Benoni gives "Benoni_Defense_", so
    // its first suffix becomes "Benoni_Defense_Old_Benoni".
    const std::string prefix = std::string(opening_tag_name(family)) + "_";
    for (std::string_view suffix : list->suffixes)
        variations.push_back({prefix + std::string(suffix), family});
    return variations;
}

}  // namespace velmora
