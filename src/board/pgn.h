#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace velmora {

// One game of a PGN collection: its header values, its legal moves from the start position and a
// position key after each move.
struct PgnGame {
    std::string white;
    std::string black;
    std::string result;
    std::string date;
    std::vector<std::string> moves;                 // cleaned SAN
    std::vector<std::uint64_t> position_hashes;     // entry i: the key after moves 0..i
    std::map<std::size_t, std::string> comments;    // keyed by the number of moves before the comment
    std::map<std::size_t, std::string> variations;  // top-level side lines, keyed the same way

    bool operator==(const PgnGame&) const = default;
};

}  // namespace velmora
