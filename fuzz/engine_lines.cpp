// Engine output lines: the input's first byte says whose move it is, the rest are lines an engine
// printed, applied one after another. Each scored first line sets the evaluation from its score,
// the best move is the first move of the first line shown, and no more lines are kept than allowed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "board/engine_worker.h"
#include "fuzz_support.h"
#include "text/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    if (size == 0) return 0;
    const bool black_to_move = data[0] & 1;
    EngineAnalysis analysis;
    for (std::string_view line : text::split(fuzz::as_text(data + 1, size - 1), '\n')) {
        const EngineAnalysis before = analysis;
        read_engine_line(line, black_to_move, analysis);
        FUZZ_CHECK(analysis.pv_lines.size() <= 256);
        if (const auto score = first_variation_score(line)) {
            const float value = black_to_move ? -score->value : score->value;
            // "mate 0": the side to move is the mated one.
            const std::string mated(black_to_move ? kBlackMated : kWhiteMated);
            const std::string mate = value == 0 ? mated : fmt::format("Mate in {}", value);
            FUZZ_CHECK(analysis.eval_text == (score->mate ? mate : fmt::format("{:.2f}", value / 100)));
        }
        if (analysis.best_move != before.best_move) {
            FUZZ_CHECK(analysis.best_move.has_value() && !analysis.pv_lines.empty());
            FUZZ_CHECK(line_first_move(analysis.pv_lines.front()) == *analysis.best_move);
        }
        for (const std::string& pv : analysis.pv_lines)
            FUZZ_CHECK(pv.empty() || pv.find(" | ") != std::string::npos);
        if (analysis.eval_text)
            FUZZ_CHECK(analysis.eval_text->find("nan") == std::string::npos &&
                       analysis.eval_text->find("inf") == std::string::npos);
    }
    return 0;
}
