#pragma once

#include <cstdint>

#include "chess/position.h"

namespace velmora::chess {

// The Polyglot opening-book key of a position. The en-passant file counts only when the side to move
// has a legal en-passant capture.
std::uint64_t polyglot_key(const Position& pos);

// Plays a legal move on `pos` and gives the key after it, worked out from `key`, the key before it,
// so a game can be replayed in place without computing each key anew.
std::uint64_t polyglot_play(Position& pos, Move m, std::uint64_t key);

// The 64-bit key that tells positions apart in a game history (repetitions, book lookups): equal for
// positions with the same pieces, side to move, castling rights and en-passant capture.
inline std::uint64_t position_key(const Position& pos) {
    return polyglot_key(pos);
}
// Plays a legal move and follows the position key (see polyglot_play).
inline std::uint64_t position_play(Position& pos, Move m, std::uint64_t key) {
    return polyglot_play(pos, m, key);
}

}  // namespace velmora::chess
