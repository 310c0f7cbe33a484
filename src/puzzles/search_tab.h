#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "settings/enums.h"

namespace velmora {

// Pick-list items of the search tab: a value with the language its label is shown in.
struct ThemeChoice {
    Language language = Language::English;
    PuzzleTheme theme = PuzzleTheme::All;
    bool operator==(const ThemeChoice&) const = default;
};

struct OpeningChoice {
    Language language = Language::English;
    OpeningFamily family = OpeningFamily::Any;
    bool operator==(const OpeningChoice&) const = default;
};

struct VariationChoice {
    Variation variation;
    Language language = Language::English;
    bool operator==(const VariationChoice&) const = default;
};

// `SearchTabState::side` and `PuzzleSearchFilter::side`: 0 any, 1 White, 2 Black; this one (no side
// stored in the settings) also counts as any.
inline constexpr std::uint8_t kNoSide = 255;

// The input of both search jobs.
struct PuzzleSearchFilter {
    Variation variation;
    std::uint64_t result_limit = 0;
    std::int32_t min_rating = 0;
    std::int32_t max_rating = 0;
    std::int32_t min_popularity = 0;
    std::uint8_t side = 0;
    OpeningFamily opening = OpeningFamily::Any;
    PuzzleTheme theme = PuzzleTheme::All;
    bool operator==(const PuzzleSearchFilter&) const = default;
};

// Images of the promotion buttons: index 0 a white pawn of the default set (shown by no button),
// then the set's white knight, bishop, rook and queen. The glyph set has no images: its buttons draw
// with the font, so those four paths stay empty.
inline std::vector<std::string> piece_preview_paths(PieceTheme theme) {
    if (theme == PieceTheme::FontAlpha) return {"pieces/tamsel/wP.svg", "", "", "", ""};
    const std::string folder = "pieces/" + std::string(piece_theme_dir_name(theme)) + "/";
    return {"pieces/tamsel/wP.svg", folder + "wN.svg", folder + "wB.svg", folder + "wR.svg",
            folder + "wQ.svg"};
}

struct SearchTabState {
    std::vector<std::string> promotion_icons = piece_preview_paths(PieceTheme::Tamsel);
    VariationChoice variation_choice;
    std::uint64_t scanned_count = 0;
    std::uint64_t total_count = 0;
    std::uint64_t matched_count = 0;
    std::int32_t min_rating = 0;
    std::int32_t max_rating = 4500;
    std::int32_t min_popularity = 0;
    ThemeChoice theme_choice;
    OpeningChoice opening_choice;
    bool searching = false;
    bool use_favorites = false;
    std::uint8_t side = 0;
    std::uint8_t promotion_piece = 4;  // 1 knight, 2 bishop, 3 rook, anything else queen
    Language language = Language::English;
    PieceTheme piece_theme = PieceTheme::Tamsel;

    bool operator==(const SearchTabState&) const = default;
};

namespace search_tab_msg {

struct MinRatingChanged {
    std::int32_t value = 0;
    bool operator==(const MinRatingChanged&) const = default;
};
struct MaxRatingChanged {
    std::int32_t value = 0;
    bool operator==(const MaxRatingChanged&) const = default;
};
struct MinPopularityChanged {
    std::int32_t value = 0;
    bool operator==(const MinPopularityChanged&) const = default;
};
struct ThemeSelected {
    ThemeChoice choice;
    bool operator==(const ThemeSelected&) const = default;
};
struct OpeningSelected {
    OpeningChoice choice;
    bool operator==(const OpeningSelected&) const = default;
};
struct VariationSelected {
    VariationChoice choice;
    bool operator==(const VariationSelected&) const = default;
};
struct SideSelected {
    std::uint8_t side = 0;
    bool operator==(const SideSelected&) const = default;
};
struct PromotionPieceSelected {
    std::uint8_t piece = 4;
    bool operator==(const PromotionPieceSelected&) const = default;
};
struct Search {
    bool operator==(const Search&) const = default;
};
struct SourceSelected {
    bool favorites = false;
    bool operator==(const SourceSelected&) const = default;
};

}  // namespace search_tab_msg

using SearchTabMessage = std::variant<search_tab_msg::MinRatingChanged, search_tab_msg::MaxRatingChanged,
                                      search_tab_msg::MinPopularityChanged, search_tab_msg::ThemeSelected,
                                      search_tab_msg::OpeningSelected, search_tab_msg::VariationSelected,
                                      search_tab_msg::SideSelected, search_tab_msg::PromotionPieceSelected,
                                      search_tab_msg::Search, search_tab_msg::SourceSelected>;

}  // namespace velmora
