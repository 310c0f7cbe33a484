#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "chess/position.h"
#include "runtime/shared.h"

namespace velmora {

// Texts keyed by ply: review labels, PGN comments, side lines.
using PlyTexts = std::map<std::size_t, std::string>;

// Continuations replaced when a move left the main line, keyed by the ply where they branched.
using SideLines = PlyTexts;

// A game's lines as the state holds them: shared, since the state is copied around every message
// and a long game's positions are its biggest part.
using PositionLine = runtime::Shared<std::vector<chess::Position>>;
using MoveLine = runtime::Shared<std::vector<std::string>>;
using EvalLine = runtime::Shared<std::vector<float>>;
using SharedPlyTexts = runtime::Shared<PlyTexts>;

// The game as it stood when a move first left the recorded continuation.
struct MainLine {
    PositionLine positions;
    MoveLine san_moves;
    MoveLine english_moves;
    EvalLine evals;
    SharedPlyTexts review_labels;

    bool operator==(const MainLine&) const = default;
};

}  // namespace velmora
