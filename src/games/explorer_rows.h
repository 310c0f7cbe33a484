#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velmora {

// One next move of the current position with its statistics.
struct ExplorerRow {
    std::string move_text;  // SAN
    std::uint64_t games = 0;
    std::string summary;  // "W:{:.0}% D:{:.0}% L:{:.0}%"; the Reference DB page reads the numbers back
    bool operator==(const ExplorerRow&) const = default;
};

// A game that reached the current position; a click opens it with `OpenGame`.
struct ExplorerGameEntry {
    std::string line;
    std::size_t game_index = 0;  // into the loaded games, or into the masters' top games
    bool master = false;         // a masters' top game of the online explorer
    bool operator==(const ExplorerGameEntry&) const = default;
};

// Games that continued from a position with one move, and how they ended.
struct PgnMoveStats {
    std::uint64_t games = 0;
    std::uint64_t white_wins = 0;
    std::uint64_t black_wins = 0;
    std::uint64_t draws = 0;
    bool operator==(const PgnMoveStats&) const = default;
};

}  // namespace velmora
