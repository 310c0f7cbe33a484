#pragma once

#include <string>
#include <vector>

#include "puzzles/search_tab.h"
#include "settings/enums.h"

namespace velmora {

// Pick-list labels in the item's language: "themes_all" for All, else the theme key translated.
std::string theme_filter_label(const ThemeChoice& choice);

// "any_opening" for Any, else the family's opening tag translated.
std::string opening_filter_label(const OpeningChoice& choice);

// The variation's name translated.
std::string variation_filter_label(const VariationChoice& choice);

// The variation pick list of a family: `family_variations`, each labelled in `language`.
std::vector<VariationChoice> variation_choices(OpeningFamily family, Language language);

}  // namespace velmora
