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

}  // namespace velmora::chess
