#pragma once

#include <cstdint>

namespace velmora {

// How the board plays; the values are those of the mode buttons under the board.
enum class BoardMode : std::uint8_t { Puzzle, Analysis, VsEngine, PlayAlongPgn, OpeningTrainer };

}  // namespace velmora
