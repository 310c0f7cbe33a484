// A hostile header line: `[White "` followed by N pairs of `"]`, each of which the header reader
// takes out of the value. The parse of one such game must grow with N, not with N squared.
//     pgn-header-bench [benchmark flags]
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "chess/pgn.h"

namespace {

std::string hostile_game(std::size_t pairs) {
    std::string text = "[Event \"x\"]\n[White \"";
    text.reserve(text.size() + 2 * pairs + 32);
    for (std::size_t i = 0; i < pairs; ++i) text += "\"]";
    return text + "\n\n1. e4 e5 *\n";
}

void HeaderLineOfPairs(benchmark::State& state) {
    const std::string text = hostile_game(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto games = velmora::parse_pgn_games(text);
        benchmark::DoNotOptimize(games);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(HeaderLineOfPairs)->Arg(500'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
