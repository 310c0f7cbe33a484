#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/app.h"
#include "app/message.h"
#include "chess/position.h"
#include "chess/types.h"
#include "runtime/shared.h"

namespace velmora {

// FEN prefix (four, three or two fields) -> label.
using OpeningNames = std::unordered_map<std::string, std::string>;

// The opening table as the program stores it, scrambled.
std::string_view embedded_opening_table();

// The opening table in plain text, unscrambled anew on every call. One opening a line:
// "e4 e5 Nf3|King's Knight Opening[|variation]", the moves in English SAN from the start position.
std::string opening_table_text();

// The name without " opening", " defence", " defense" and " game" (lower case only).
std::string clean_opening_name(std::string name);

// One table line cut at its bars; views into the table text.
struct OpeningLine {
    std::string_view moves;
    std::string_view name;
    std::string_view variation;  // empty when the line has none
};

// None for a line with fewer than two parts.
std::optional<OpeningLine> parse_opening_line(std::string_view line);

// The line naming a game text (moves joined by single spaces): among the lines whose moves equal the
// text or begin it followed by a space, the one with most moves; the later line wins a tie.
std::optional<OpeningLine> match_opening_line(std::string_view table, std::string_view game_text);

// Each playable line of the table under the FEN of its final position: the first four fields and the
// first three plus " -" (later lines replace earlier ones), the first two (the first line keeps it).
OpeningNames opening_names_from_table(std::string_view table);

// The names of the embedded table, built on first use and then shared by every App of the process.
const runtime::Shared<OpeningNames>& embedded_opening_names();

// Fills app.opening_names from the embedded table; called once at start.
void build_opening_names(App& app);

// A move of the English move list as the table writes it: castling with letters, no " e.p.".
std::string table_move_text(std::string_view english_move);

// "Opening: {}" for White, "Defense: {}" for Black, with " | Variation: {}" when the line has one;
// "Starting Position" when no line matches and empty for a game without moves.
std::string opening_label_for_moves(std::string_view table, const std::vector<std::string>& english_moves,
                                    chess::Color user_color);

// The last square, in index order, that holds a piece after the move and held something else before;
// none when there is no such square.
std::optional<int> last_move_square(const chess::Position& before, const chess::Position& after);
// The square the move that leads from `before` to `after` starts on; none when no legal move does.
std::optional<int> last_move_origin(const chess::Position& before, const chess::Position& after);

// After a position change: both ends of the last-move mark from the last two positions, the label
// from the game's moves, the explorer lists emptied and, outside puzzles with the online explorer
// off, filled from the loaded games.
void refresh_last_move_and_opening(App& app);
void refresh_last_move_and_opening(App& app, std::string_view table);

// The label from the newest position of the game found in app.opening_names, and the follow-ups of
// a position change: the position for a running engine and, in analysis or stored-game mode, the
// explorer refresh (explorer on) or the stored game's next move (explorer off).
Task opening_name_for_game(App& app);

}  // namespace velmora
