/*
 * Builds the twelve image paths of a piece theme from the theme's folder name and the fixed piece
 * codes.
 */
#include "board/pieces.h"

#include <array>
#include <string_view>

#include <fmt/format.h>

namespace velmora {

std::vector<std::string> load_piece_set(PieceTheme theme) {
    static constexpr std::array<std::string_view, 12> names = {"wP", "wR", "wN", "wB", "wQ", "wK",
                                                               "bP", "bR", "bN", "bB", "bQ", "bK"};
    std::vector<std::string> paths(names.size());
    // The font-drawn theme gets twelve empty strings rather than an empty vector, so callers can
    // still index all twelve entries.
    if (theme == PieceTheme::FontAlpha) return paths;
    for (std::size_t i = 0; i < names.size(); ++i) {
        paths[i] = fmt::format("pieces/{}/{}.svg", piece_theme_dir_name(theme), names[i]);
    }
    return paths;
}

}  // namespace velmora
