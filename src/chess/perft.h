#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "chess/position.h"

namespace velmora::chess {

// Number of move sequences of the given length from pos (depth 0 counts the position itself).
std::uint64_t perft(const Position& pos, int depth);

// The perft count below each legal move, in generation order.
std::vector<std::pair<Move, std::uint64_t>> perft_divide(const Position& pos, int depth);

}  // namespace velmora::chess
