/*
 * Counts legal move sequences by recursive expansion; the divide form splits the count by root
 * move.
 */
#include "chess/perft.h"

namespace velmora::chess {

std::uint64_t perft(const Position& pos, int depth) {
    if (depth <= 0) return 1;
    // At the last ply, counting moves stands in for playing each one.
    if (depth == 1) return pos.count_legal_moves();
    std::uint64_t nodes = 0;
    for (Move m : pos.legal_moves()) nodes += perft(pos.play(m), depth - 1);
    return nodes;
}

std::vector<std::pair<Move, std::uint64_t>> perft_divide(const Position& pos, int depth) {
    std::vector<std::pair<Move, std::uint64_t>> result;
    // A depth of 1 or less gives each move a count of 1.
    for (Move m : pos.legal_moves()) result.emplace_back(m, perft(pos.play(m), depth - 1));
    return result;
}

}  // namespace velmora::chess
