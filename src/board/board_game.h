#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "board/main_line.h"
#include "chess/pgn.h"
#include "chess/position.h"

namespace velmora {

// The line under "📥 Save" and "➕ Update": the outcome of the last of the two.
struct GameFileStatus {
    std::string text;
    bool failed = false;
    std::uint64_t request = 0;  // counts the saves and appends; an answer counts only while it is the last

    bool operator==(const GameFileStatus&) const = default;
};

// The game on the board: its position and history with the plies taken back, the players, result and
// tags it came with, its labels and side lines, the main line saved when a move left it, and the lines
// that speak of it. A new game (reset, loaded, pasted, set up, a puzzle, leaving a puzzle) replaces the
// whole record, so nothing of the game before can stay; only `generation` goes on counting.
struct BoardGame {
    chess::Position board = chess::Position::startpos();
    PositionLine position_history{chess::Position::startpos()};
    PositionLine redo_positions;
    MoveLine san_moves;  // the user's language
    MoveLine san_redo;
    MoveLine english_moves;
    MoveLine english_redo;
    EvalLine evals{0.0f};
    EvalLine redo_evals;
    std::optional<MainLine> main_line_snapshot;
    runtime::Shared<SideLines> side_lines;
    SharedPlyTexts review_labels;
    std::string white_player = "White Player";
    std::string black_player = "Black Player";
    std::string game_result = "*";
    std::optional<PgnTags> pgn_tags;  // the tags of the PGN the game came from; none for a game made here
    std::string status_text;          // what the review, the trainer and the stored game last said of it
    GameFileStatus file_status;
    // Counts the games, and the main line's return: answers for an older game are not applied.
    std::uint64_t generation = 0;

    bool operator==(const BoardGame&) const = default;
};

}  // namespace velmora
