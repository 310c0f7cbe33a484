#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "chess/position.h"

namespace velmora::chess {

// Standard algebraic notation of a legal move of pos: "Nbd7", "exd6", "e8=Q+", "O-O-O#". The origin is
// given by file, else by rank, else in full, whichever first tells the move apart from the other
// pieces of its kind able to reach the same square. An empty text when m is not legal in pos.
std::string to_san(const Position& pos, Move m);

// Reads SAN as PGN files hold it: "O-O" or "0-0", promotions with or without "=", check marks and
// annotations ("+", "#", "!", "?", "!?" ...), more disambiguation than needed ("Ng1f3"). None when the
// text names no legal move or more than one.
std::optional<Move> parse_san(const Position& pos, std::string_view san);

}  // namespace velmora::chess
