#pragma once

#include <cstddef>
#include <string_view>

#include "app/app.h"
#include "app/message.h"

namespace velmora {

// The text's first game, set up at the start with all its moves on the redo stacks, in Analysis
// mode on the Notation page; the labels and side lines are emptied. Text without a game: nothing.
void load_game_from_pgn_text(App& app, std::string_view pgn);

// Game `index` of the loaded list, the same way, with its comments as labels and its side lines; a
// game without comments gets "📖 Book" on its first ten plies. An index past the list: nothing.
void open_game_from_list(App& app, std::size_t index);

// The paste box's first game onto the board; all its games become the reference list. The page
// and the engine are left alone.
void load_pasted_pgn(App& app);

// In PlayAlongPgn mode on the program's turn: plays the reference games' most played move and
// returns the position tasks; otherwise no task.
Task check_and_make_pgn_move(App& app);

// LoadPgnText: the players from the paste box's tags, then `load_pasted_pgn`.
Task on_load_pgn_text(App& app);
// MasterGameFetched: the downloaded game, or the failure's status text.
Task on_master_game_fetched(App& app, msg::MasterGameFetched fetched);
Task on_pgn_auto_move(App& app);

}  // namespace velmora
