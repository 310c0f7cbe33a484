#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "app/message.h"
#include "app/settings_page.h"
#include "puzzles/puzzles.h"
#include "puzzles/search_tab.h"
#include "settings/config.h"
#include "settings/enums.h"
#include "ui/element.h"

namespace velmora {

// The side panel's first three pages, built afresh from the state on every view pass.

// Search & Puzzles: the source, rating, popularity, theme and opening filters, the promotion piece
// and Search; while a search runs, its progress instead. Labels in the tab's language.
ui::Element<SearchTabMessage> search_page(const SearchTabState& tab);

// Settings: the draft's paths, token and numbers with the appearance and language in force, in that
// language.
ui::Element<SettingsMessage> settings_page_view(const SettingsPage& page, const TessaroConfig& settings);

// What the current-puzzle page shows of one puzzle; `fen` is the position the solver faces.
struct CurrentPuzzleProps {
    const Puzzle* puzzle = nullptr;  // none: no current puzzle
    std::string fen;
    Language language = Language::English;
    std::string failed_link;      // a link that could not be opened, told under its field
    std::string link_failure;     // why
    std::string export_status{};  // what the last export could not do, under the export buttons
};

// Current Puzzle: its link, position, numbers, themes and game link, with copy and open buttons and
// the screenshot and export buttons; only "no_puzzle" without a current puzzle.
ui::Element<PuzzleTabMessage> current_puzzle_page(const CurrentPuzzleProps& props);

// The Lichess training page of a puzzle.
std::string puzzle_link(const Puzzle& puzzle);

}  // namespace velmora
