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

// A game that reached the current position; a click opens it with `OpenGame`(game_index).
struct ExplorerGameEntry {
    std::string line;
    std::size_t game_index = 0;  // index into the loaded games, or 1000 + a masters' top game
    bool operator==(const ExplorerGameEntry&) const = default;
};

}  // namespace velmora
