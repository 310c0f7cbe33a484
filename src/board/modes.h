#pragma once

#include "board/board_mode.h"
#include "chess/types.h"
#include "settings/enums.h"

namespace velmora {

struct App;

// Whether the user may move for `side` when it is to move: always while solving a puzzle (whatever
// side was chosen for the games), in analysis and in the trainer; against the engine and along the
// reference games only for `user_color`, or for both sides with BothSides.
bool user_may_move(const App& app, chess::Color side);

// These handlers leave their tasks to the caller.

// SetMode: switches to `mode`, shows its page and clears the marks of the old one; back in a puzzle
// its own last-move mark is drawn again. Leaving a puzzle starts the game afresh from the puzzle's
// position; leaving for any mode but Puzzle stops a running
// engine (its "STOP" dropped when the queue is full). Against the engine with an engine file, the
// engine starts on the current position; entering the trainer lets it play its first book move when
// the user does not move first. The caller returns the position tasks.
void set_mode(App& app, BoardMode mode);

// SetPlaySide: `play_side` and, unless BothSides, `user_color`; against a running engine the position
// is offered again so it answers when it is its turn, and the trainer replies when it is its turn. True when
// the position tasks follow (stored-game mode, where they bring the program's reply).
bool set_play_side(App& app, PlaySide side);

}  // namespace velmora
