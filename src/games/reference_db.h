#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "games/explorer_rows.h"

namespace velmora {

struct App;

// "W:{:.0}% D:{:.0}% L:{:.0}%" of the stats, shares in 32-bit floating point, halves to even.
std::string explorer_row_summary(const PgnMoveStats& stats);

// Looks the board up in the loaded games: adds to the game list (at most 30 distinct lines) and the
// arrows, and replaces the rows, best move and summary when some game continues from the position.
// Empties nothing itself.
void pgn_db_explorer(App& app);

}  // namespace velmora
