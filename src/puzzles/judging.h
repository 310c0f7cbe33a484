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
// - Puzzle: against the solution on `puzzle_board`, the opponent's reply played at once; only while
//   the puzzle is being solved, whoever `play_side` and `user_color` name;
// - Analysis and VsEngine: a new move of the game (VsEngine only on the user's turn), following a
//   recorded continuation or leaving the main line;
// - PlayAlongPgn: only on the user's turn and only a move of the reference games (`explorer_arrows`);
// - OpeningTrainer: only a move of `trainer_book_moves`.
// Returns the position tasks when the game moved, StepForward when the move reached the recorded
// next position, otherwise no task.
Task handle_puzzle_move(App& app, int from, int to);

// The legal move of `pos` that a UCI text names: origin and destination from characters 1-4, the
// promotion from a fifth (`uci_promotion_role`); none otherwise.
std::optional<chess::Move> puzzle_move(const chess::Position& pos, std::string_view uci);

// Origin and destination (a1 = 0) of a UCI text; none when characters 1-4 are not two squares.
std::optional<SquarePair> uci_move_squares(std::string_view uci);

// Plays a legal move of `puzzle_board` and records it: the new position on the history, the move's
// texts (falling back to `uci`) on both move lists.
void play_puzzle_move(App& app, chess::Move move, std::string_view uci);

}  // namespace velmora
