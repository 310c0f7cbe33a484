#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "chess/position.h"

namespace velmora {

// Texts keyed by ply: review labels, PGN comments, side lines.
using PlyTexts = std::map<std::size_t, std::string>;

// Continuations replaced when a move left the main line, keyed by the ply where they branched.
using SideLines = PlyTexts;

// The game as it stood when a move first left the recorded continuation.
struct MainLine {
    std::vector<chess::Position> positions;
    std::vector<std::string> san_moves;
    std::vector<std::string> english_moves;
    std::vector<float> evals;
    PlyTexts review_labels;

    bool operator==(const MainLine&) const = default;
};

}  // namespace velmora
