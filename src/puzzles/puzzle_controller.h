#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "app/message.h"
#include "chess/position.h"

namespace velmora {

// Where a puzzle starts: its FEN read, its moves split, and the opponent's first move legal there.
struct PuzzleStart {
    chess::Position position;
    std::vector<std::string> moves;
    chess::Move first;
};

// Nothing when the FEN does not read or the first move is not a legal move of it.
std::optional<PuzzleStart> puzzle_start(std::string_view fen, std::string_view moves);

// Starts the puzzle at `puzzle_index` (after moving to the next one when `advance` is set): the board
// marks and move lists cleared, its position set up, the opponent's first move played and the solver
// prompted; a running engine gets the new position. A puzzle that cannot start is reported by its id
// in `status_text` and leaves nothing to solve.
void start_puzzle(App& app, bool advance);

// The last-move mark of the puzzle being solved, from its record: the move the solver answers. None
// when no puzzle is being solved.
void mark_puzzle_last_move(App& app);

// Back in Puzzle mode: the puzzle's moves so far become the game on the board again, as they stood
// when another mode's game took their place; the puzzle's board is not changed. Without a puzzle being
// solved, or when its moves do not lead to its board, the game is its board alone.
void resume_puzzle_game(App& app);

// `puzzle_index` += 1, with `puzzle_number_text` the new 1-based number.
void advance_puzzle_index(App& app);

// The number a go-to text names: an optional "+", then decimal digits only; nothing otherwise.
std::optional<std::size_t> read_puzzle_number(std::string_view text);

// The solving flow.
Task on(App& app, msg::ShowHint);
Task on(App& app, msg::NextPuzzle);
Task on(App& app, msg::PreviousPuzzle);
Task on(App& app, msg::RedoPuzzle);  // the current puzzle from its start
Task on(App& app, msg::PuzzleNumberChanged m);
Task on(App& app, msg::GoToPuzzle);

// The search tab, the search's progress and its end, and the current-puzzle page.
Task on(App& app, msg::SearchTab m);
Task on(App& app, msg::SearchProgress m);
Task on(App& app, msg::SearchFinished m);
Task on(App& app, msg::CurrentPuzzleTab m);

}  // namespace velmora
