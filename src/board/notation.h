#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "chess/position.h"
#include "settings/enums.h"

namespace velmora {

// Origin and destination names, plus the promotion letter for a pawn reaching its last rank:
// selector 1 "n", 2 "b", 3 "r", anything else "q".
std::string move_to_uci(const chess::Position& board, int promotion_selector, int from, int to);

// The promotion piece of a UCI text: none below five characters, else r, n, b or (anything else) queen.
std::optional<chess::PieceType> uci_promotion_role(std::string_view uci);

// The move as the notation list shows it, with translated piece words; none when the text is not a
// move from an occupied square.
std::optional<std::string> uci_move_text(const chess::Position& board, std::string_view uci,
                                         Language language);

// The translated piece word of a promotion letter ("Q", "R", "B", "N"; anything else: king).
std::string promotion_text(Language language, char letter);

// The moves numbered as PGN numbers them, White's moves from `first_number`: "1. e4 e5 2. Nf3", and
// from Black's move "1... e5 2. Nf3". Empty without moves.
std::string numbered_moves(std::span<const std::string> moves, chess::Color first_mover,
                           int first_number = 1);

// Makes the en-passant field name the target square (rank 3 or 6) and joins fields with one space.
std::string fix_fen_en_passant(std::string_view fen);

}  // namespace velmora
