#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/message.h"
#include "board/main_line.h"
#include "chess/position.h"
#include "chess/types.h"

namespace velmora {

struct App;

// The whole game in playing order, the taken-back plies included, with a copy of the labels.
MainLine whole_game(const App& app);

// The line on the board, taken-back plies included, is not the saved main line: there is a side line
// to leave.
bool on_side_line(const App& app);

// A move's entries for the two move lists.
struct MoveTexts {
    std::string san;      // the user's language
    std::string english;  // language 0
};

// What became of a move offered to the game.
enum class PushOutcome {
    Illegal,        // nothing changed
    FollowsRecord,  // it reaches the recorded next position; nothing changed, follow with StepForward
    Recorded,
};

// Starts a new game from `start`, the next generation: the game record is replaced whole, so nothing of
// the game before stays (moves, plies taken back, evaluations, labels, side lines, the saved main line,
// players, result, tags, its status lines).
void start_new_game(App& app, const chess::Position& start);

// Moves the newest ply onto the redo stacks; false (nothing changes) with a single position.
bool take_back_step(App& app);

// Brings the newest taken-back ply back; false when nothing was taken back.
bool forward_step(App& app);

// The move's texts in the user's language and in English, a promotion with its piece, each falling
// back to the move's UCI text.
MoveTexts move_texts(const App& app, chess::Move move);

// The texts of a whole UCI text, each falling back to the UCI text itself.
MoveTexts uci_texts(const App& app, std::string_view uci);

// Records a legal move of `board`: pushes the new position and the texts, sets `board` and the
// last-move squares, and empties the redo stacks of positions and texts (not `redo_evals`).
void record_move(App& app, chess::Move move, MoveTexts texts);

// Before a legal `move` of `board` is played over a recorded continuation: saves the main line (once)
// and the continuation as the side line at the current ply. FollowsRecord, changing nothing, when the
// move reaches the recorded next position; otherwise Recorded (also with nothing recorded).
PushOutcome leave_main_line(App& app, chess::Move move);

// A new move of the game from the user: leaves the main line when needed, then records the move.
PushOutcome push_move(App& app, chess::Move move, MoveTexts texts);
PushOutcome push_move(App& app, chess::Move move);  // with `move_texts`

// The job that follows the recorded continuation one ply: it delivers StepForward.
Task follow_recorded_line();

// The forward step of the arrow key: the next recorded ply; at the end of the record, in PlayAlongPgn
// mode the explorer's best move and in OpeningTrainer mode the first book move, each with the current
// evaluation appended to `evals`. Refreshes the last-move mark and the opening; returns no task.
void step_forward(App& app);

// After the language changed from `before`: every move text of the game (played, taken back and in the
// saved main line) written again in the current language, from the two positions it joins, with or
// without its promotion piece as before. A text that is not a move text of `before` stays as it is.
void retranslate_moves(App& app, Language before);

// Puts the FEN of `board` into a running engine's command queue, waiting for room.
void send_position_to_engine(const App& app);

// Message handlers; each returns the position tasks unless it says otherwise.
// One ply back; against the engine back to before the user's last move, the engine's reply with it.
Task on_takeback(App& app);
Task on_step_forward(App& app);
// Takes back or steps forward until `ply` plies are played (as far as the stacks reach).
Task on_go_to_ply(App& app, std::size_t ply);
Task on_reset_game(App& app);
// A SAN move of `board`; no task in Puzzle mode or for a text that is not a legal move. The recorded
// next move answers with `follow_recorded_line`.
Task on_play_move_text(App& app, std::string_view san);
// No task when no main line is saved.
Task on_restore_main_line(App& app);

// Why the game history is inconsistent, or none: the position list is empty or not one longer than the
// move texts, the two text lists or the three redo stacks differ in length, `board` is not the last
// position outside Puzzle mode, or a saved main line breaks the same rules.
std::optional<std::string> history_fault(const App& app);

}  // namespace velmora
