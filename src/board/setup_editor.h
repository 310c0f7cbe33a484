#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "board/setup_page.h"
#include "chess/position.h"
#include "runtime/task.h"
#include "ui/element.h"

namespace velmora {

struct App;
struct Message;

// The editor as FEN: its placement and side to move, the castling rights its kings and rooks on their
// home squares allow, no en-passant square, clocks 0 and 1.
std::string editor_fen(const BoardEditor& editor);

// Empties the board; when the FEN reads, puts in its pieces and side to move. The notation stays.
void board_editor_load_fen(BoardEditor& editor, std::string_view fen);

// The named variations "Select Variation:" offers for a family, after "Any".
std::vector<std::string_view> setup_variations(OpeningFamily family);

// The SAN moves "Load Setup" plays: the variation's own line (the same name means the same line in
// every family), else the family's default line; empty for a family without one.
std::string_view setup_line(OpeningFamily system, std::string_view variation_name);

// Every line by name: the family default lines under the family's name, then every variation (the
// recognised KGDeclined included).
std::vector<std::pair<std::string, std::string_view>> all_setup_lines();

// "1. e4 c5 2. Nf3" for "e4 c5 Nf3".
std::string numbered_moves(std::string_view line);

// A line played from the start position; a move that does not read as SAN where it stands is skipped.
struct PlayedLine {
    chess::Position position;
    std::vector<std::string> skipped;
};
PlayedLine play_setup_line(std::string_view line);

// The toolbar's "Setup": the editor takes the game's current position and the page opens.
void open_setup(App& app);

// The page's messages. Only the two drops (drop-zone queries) and a successful Apply (the position
// tasks) return a task.
runtime::Task<Message> setup_page_update(App& app, SetupPageMessage message);

// The page: opening explorer, editor board and controls; `piece_images` as App::piece_images.
ui::Element<Message> setup_page_view(const BoardEditor& editor, const std::vector<std::string>& piece_images);

}  // namespace velmora
