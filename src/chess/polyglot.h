#pragma once

#include <cstdint>

#include "chess/position.h"

namespace velmora::chess {

// The Polyglot opening-book key of a position. The en-passant file counts only when the side to move
// has a legal en-passant capture.
std::uint64_t polyglot_key(const Position& pos);

// polyglot_key(after) for `after`, the position `m` leads to from `before`, worked out from the key
// of `before` and the few squares and rights the move changes.
std::uint64_t polyglot_key_after(std::uint64_t before_key, const Position& before, Move m,
                                 const Position& after);

// The 64-bit key that tells positions apart in a game history (repetitions, book lookups): equal for
// positions with the same pieces, side to move, castling rights and en-passant capture.
inline std::uint64_t position_key(const Position& pos) {
    return polyglot_key(pos);
}
inline std::uint64_t position_key_after(std::uint64_t before_key, const Position& before, Move m,
                                        const Position& after) {
    return polyglot_key_after(before_key, before, m, after);
}

}  // namespace velmora::chess
