#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "chess/position.h"

namespace velmora::chess {

// Origin, destination and a lower-case promotion letter: "e2e4", "e7e8q", castling as "e1g1".
// The null move gives "0000".
std::string to_uci(Move m);

// The legal move of pos that the UCI text names; none for malformed text or a move that is not legal.
// A promotion needs its letter.
std::optional<Move> parse_uci(const Position& pos, std::string_view text);

// The two squares a UCI text names in its first four characters, read without a position and
// whatever follows them; none for a shorter text or one whose characters are not two squares.
struct UciSquares {
    Square from;
    Square to;
    bool operator==(const UciSquares&) const = default;
};
std::optional<UciSquares> uci_squares(std::string_view text);

// The piece of a lower-case promotion letter (n, b, r, q); none for any other character.
std::optional<PieceType> promotion_piece(char letter);

// Castling written as the king moving onto its own rook (e1h1, as the explorer writes it and as a
// king dropped on its rook means it): the king's target square (g1). None for any other two squares,
// whatever stands on them.
std::optional<Square> castling_onto_rook(Square king, Square rook);

}  // namespace velmora::chess
