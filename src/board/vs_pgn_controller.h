#pragma once

#include <cstddef>
#include <string_view>

#include "app/app.h"
#include "app/message.h"

namespace velmora {

// The text's first game as a new game (`start_new_game`) with its result and tags, set up at the start
// with all its moves on the redo stacks, in Analysis mode on the Notation page. Text without a game:
// nothing, and false.
bool load_game_from_pgn_text(App& app, std::string_view pgn);

// `game` onto the board the same way, with its players, its comments as labels and its side lines; a
// game without comments gets "📖 Book" on its first ten plies.
void open_pgn_game(App& app, const PgnGame& game);

// Game `index` of the loaded list, as `open_pgn_game` does. An index past the list: nothing.
void open_game_from_list(App& app, std::size_t index);

// The paste box's first game onto the board as `load_game_from_pgn_text` does; all its games become the
// reference list. The page and the engine are left alone. False, changing nothing, without a game.
bool load_pasted_pgn(App& app);

// In PlayAlongPgn mode on the program's turn: plays the reference games' most played move and
// returns the position tasks; otherwise no task.
Task check_and_make_pgn_move(App& app);

// LoadPgnText: `load_pasted_pgn`, then the players from the paste box's tags; the position tasks.
Task on_load_pgn_text(App& app);
// MasterGameFetched: the downloaded game, or the failure's status text.
Task on_master_game_fetched(App& app, msg::MasterGameFetched fetched);
Task on_pgn_auto_move(App& app);

}  // namespace velmora
