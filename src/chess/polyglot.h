#pragma once

#include <cstdint>

#include "chess/position.h"

namespace velmora::chess {

// The Polyglot opening-book key of a position. The en-passant file counts only when the side to move
// has a legal en-passant capture.
std::uint64_t polyglot_key(const Position& pos);

// The terms of a position's key that a move can change: the pieces on the squares it touches,
// the castling rights and the en-passant file. Taken on the position before the move and again
// on the one after, they give the key after the move from the key before it:
//     polyglot_key(after) == polyglot_key_after(polyglot_key(before), polyglot_move_terms(before, m), m,
//     after)
// so a game can be replayed in place, without a copy of each position.
std::uint64_t polyglot_move_terms(const Position& pos, Move m);
std::uint64_t polyglot_key_after(std::uint64_t before_key, std::uint64_t before_terms, Move m,
                                 const Position& after);

// The 64-bit key that tells positions apart in a game history (repetitions, book lookups): equal for
// positions with the same pieces, side to move, castling rights and en-passant capture.
inline std::uint64_t position_key(const Position& pos) {
    return polyglot_key(pos);
}
inline std::uint64_t position_move_terms(const Position& pos, Move m) {
    return polyglot_move_terms(pos, m);
}
inline std::uint64_t position_key_after(std::uint64_t before_key, std::uint64_t before_terms, Move m,
                                        const Position& after) {
    return polyglot_key_after(before_key, before_terms, m, after);
}

}  // namespace velmora::chess
