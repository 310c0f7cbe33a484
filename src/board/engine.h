#pragma once

#include <optional>
#include <string>
#include <vector>

#include "chess/position.h"
#include "runtime/channel.h"

namespace velmora {

// The engine worker's input; the worker restarts whenever one of the three texts changes.
struct EngineSettings {
    std::string engine_path;
    std::string search_limit = "depth 40";  // put after "go "
    std::string start_fen{chess::Position::kStartFen};

    bool operator==(const EngineSettings&) const = default;
};

// What the worker publishes after each silence of the engine.
struct EngineAnalysis {
    std::optional<std::string> eval_text;  // "0.35" or "Mate in 3", White's point of view
    std::optional<std::string> best_move;  // UCI
    std::vector<std::string> pv_lines;     // entry n-1: "<score> | <moves>" of variation n
    std::string fen;                       // the position analysed, as `analysis_fen` writes it
    // The engine's "bestmove" answer to the search of this position, once it came; "(none)" when the
    // line named no move.
    std::optional<std::string> final_move{};

    bool operator==(const EngineAnalysis&) const = default;
};

// The FEN an analysis names its position by, en-passant field fixed.
std::string analysis_fen(const chess::Position& pos);

// Commands to a running worker: a FEN, "STOP" or "EXIT".
using EngineSender = runtime::Sender<std::string>;

}  // namespace velmora
