#pragma once

#include <optional>
#include <string_view>

#include "app/app.h"
#include "app/message.h"
#include "chess/position.h"

namespace velmora {

// Every move the user makes on the board, in every mode: `from` and `to` (a1 = 0) become a move
// (castling given as king onto rook, promotion to the search tab's `promotion_piece`), judged and
// played by the rules of `app.mode`:
// - Puzzle: against the solution on `puzzle_board`; only while the puzzle is being solved and no reply
//   is due, whoever `play_side` and `user_color` name. The opponent's reply is played at once when
//   sounds are off; with sounds, 250 ms later: the task is then a timer answering PuzzleReplyDue;
// - Analysis and VsEngine: a new move of the game (VsEngine only on the user's turn), following a
//   recorded continuation or leaving the main line;
// - PlayAlongPgn: only on the user's turn and only a move of the reference games (`explorer_arrows`);
// - OpeningTrainer: only a move of `trainer_book_moves`.
// Returns the position tasks when the game moved, StepForward when the move reached the recorded
// next position, the reply's timer (Puzzle), otherwise no task.
Task handle_puzzle_move(App& app, int from, int to);

// The legal move of `pos` that a UCI text names: origin and destination from characters 1-4, the
// promotion from a fifth (`uci_promotion_role`); none otherwise.
std::optional<chess::Move> puzzle_move(const chess::Position& pos, std::string_view uci);

// Origin and destination (a1 = 0) of a UCI text; none when characters 1-4 are not two squares.
std::optional<SquarePair> uci_move_squares(std::string_view uci);

// The timed reply: played only while the puzzle, its position and the move it answers are those it
// was timed for (a new puzzle, a mode change or a redo since drops it); no task.
Task play_puzzle_reply(App& app, const msg::PuzzleReplyDue& due);

// Plays a legal move of `puzzle_board` and records it: the new position on the history, the move's
// texts (falling back to `uci`) on both move lists.
void play_puzzle_move(App& app, chess::Move move, std::string_view uci);

}  // namespace velmora
