/*
 * Builds the translated labels of the search tab's pick lists from the language each item carries,
 * and makes the variation pick list of an opening family.
 */
#include "puzzles/search_labels.h"

#include <string_view>
#include <utility>

#include "l10n/lang.h"
#include "settings/themes.h"

namespace velmora {

std::string theme_filter_label(const ThemeChoice& choice) {
    return translate(choice.language, choice.theme == PuzzleTheme::All ? std::string_view("themes_all")
                                                                       : puzzle_theme_key(choice.theme));
}

std::string opening_filter_label(const OpeningChoice& choice) {
    return translate(choice.language, choice.family == OpeningFamily::Any ? std::string_view("any_opening")
                                                                          : opening_tag_name(choice.family));
}

std::string variation_filter_label(const VariationChoice& choice) {
    return translate(choice.language, choice.variation.name);
}

std::vector<VariationChoice> variation_choices(OpeningFamily family, Language language) {
    std::vector<VariationChoice> choices;
    // Each variation is moved out of the list `family_variations` gave, in its order, and paired
    // with `language`; a family without variations gives an empty list.
    for (Variation& v : family_variations(family)) choices.push_back({std::move(v), language});
    return choices;
}

}  // namespace velmora
