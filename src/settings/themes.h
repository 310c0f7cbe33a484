#pragma once

#include <string_view>
#include <vector>

#include "settings/enums.h"

namespace velmora {

// The text the puzzle file's Themes column uses for the theme; "" for All, which matches every row.
std::string_view puzzle_theme_key(PuzzleTheme theme);

// The text the puzzle file's OpeningTags column uses for the family; "" for Any.
std::string_view opening_tag_name(OpeningFamily family);

// The untranslated display of a bare family: its variant name.
std::string_view opening_family_label(OpeningFamily family);

// False exactly for kAnyVariation (byte for byte); true for every other name, "" included.
bool is_specific_variation(std::string_view name);

// The variations offered for a family: kAnyVariation first (with the family itself when it has a
// list of its own, else with Any), then the family's variations in order.
std::vector<Variation> family_variations(OpeningFamily family);

}  // namespace velmora
