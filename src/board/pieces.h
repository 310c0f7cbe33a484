#pragma once

#include <string>
#include <vector>

#include "settings/enums.h"

namespace velmora {

// The twelve images of a piece set, in the order wP wR wN wB wQ wK bP bR bN bB bQ bK, as paths
// relative to the working folder. The glyph set draws with the font, so its paths stay empty.
std::vector<std::string> load_piece_set(PieceTheme theme);

}  // namespace velmora
