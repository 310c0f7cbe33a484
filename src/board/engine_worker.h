#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/message.h"
#include "board/engine.h"
#include "runtime/subscription.h"

namespace velmora {

// The engine worker: runs the UCI engine at `settings.engine_path` as a child process, from the
// handshake to its stop, analysing `start_fen` first and then every FEN it is sent. It answers
// EngineReady with its command queue, publishes EngineOutput after each 50 ms of engine silence
// (or 100 ms of talk), and StopEngine once it has stopped the engine. Its messages carry `start`.
runtime::Subscription<Message> engine_worker_init(EngineSettings settings, std::uint64_t start);

// The worker's subscription id: the three texts, each after its length, and the start.
std::string engine_worker_id(const EngineSettings& settings, std::uint64_t start);

// Applies one line of engine output to the analysis being gathered (evaluation, best move and
// lines); `black_to_move` turns the engine's scores to White's point of view. Lines that are no
// scored info lines leave it as it was.
void read_engine_line(std::string_view line, bool black_to_move, EngineAnalysis& analysis);

// A score as the engine gives it, from the side to move: centipawns, or moves to mate.
struct LineScore {
    bool mate = false;
    float value = 0;
};

// The score of an output line by the same token rules as `read_engine_line`: "score" anywhere in
// the line, variation 1 only; none for other lines.
std::optional<LineScore> first_variation_score(std::string_view line);

// The evaluation text of a position whose side to move is checkmated.
inline constexpr std::string_view kWhiteMated = "White is mated";
inline constexpr std::string_view kBlackMated = "Black is mated";

// Pawns from White's side for an evaluation text: a mate, or a mated side, counts 100 for the side it
// favours ("Mate in 3", "Mate in -2", "Black is mated"); other texts read as numbers, 0 when they do not.
float evaluation_score(std::string_view eval_text);

// The first move of a line of `EngineAnalysis::pv_lines` ("0.35 | e7e5 g1f3" gives "e7e5"); empty
// when it has none.
std::string_view line_first_move(std::string_view line);

// The text as a finite 32-bit number ("0.35", "-2", "+1e3"); none for anything else.
std::optional<float> read_float(std::string_view text);

}  // namespace velmora
