#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "app/message.h"
#include "ui/element.h"

namespace velmora {

// Page "Reference DB": the opening line, the next moves of the position with their win-draw-loss
// bars, and the games that reached it.
ui::Element<Message> reference_db_panel(const App& app);

// Page "Explorer": the loaded collection as a searchable list, with the buttons that load one.
ui::Element<Message> game_browser(const App& app);

// The share of one letter ('W', 'D' or 'L') read back from an explorer row's summary; 0 when the
// text after the letter does not read as a number.
float summary_share(std::string_view summary, char letter);

// One segment of a row's win-draw-loss bar: its share in per cent and its label ("W:48%").
struct WdlSegment {
    float share = 0;
    std::string label;
};

// The win, draw and loss segments of an explorer row's bar, their shares read back from its summary.
std::array<WdlSegment, 3> wdl_segments(std::string_view summary);

// The indices of the games the browser lists: all of them for an empty search, else those whose
// White, Black, result or date holds the search text, letter case aside.
std::vector<std::size_t> shown_games(const std::vector<PgnGame>& games, std::string_view search);

// An ECO code guessed from the first two moves.
std::string guess_eco(const std::vector<std::string>& moves);

// The last component of the database path as the browser's card shows it; empty when there is none.
std::string database_file_name(const std::string& path);

// Lower case of UTF-8 text: ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic capitals.
std::string lower_text(std::string_view text);

}  // namespace velmora
