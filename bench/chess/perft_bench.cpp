// Perft speed: nodes per second with bulk counting at the leaves.
#include <benchmark/benchmark.h>

#include "chess/perft.h"
#include "chess/position.h"

namespace {

using namespace velmora::chess;

constexpr const char* kKiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

// The position is parsed once, outside the timed loop, and the FEN must parse: `position` is
// dereferenced without a check.
void run_perft(benchmark::State& state, const char* fen, int depth) {
    const Position pos = *Position::from_fen(fen).position;
    std::uint64_t nodes = 0;
    for (auto _ : state) {
        std::uint64_t n = perft(pos, depth);
        // Keeps the count in use so the perft call cannot be optimised away.
        benchmark::DoNotOptimize(n);
        nodes += n;
    }
    // nodes is the count per iteration; nps divides the summed count by elapsed time because of
    // kIsRate.
    state.counters["nodes"] = double(nodes) / double(state.iterations());
    state.counters["nps"] = benchmark::Counter(double(nodes), benchmark::Counter::kIsRate);
}

void BM_PerftStart6(benchmark::State& state) {
    run_perft(state, Position::kStartFen.data(), 6);
}
void BM_PerftKiwipete5(benchmark::State& state) {
    run_perft(state, kKiwipete, 5);
}

// Each benchmark runs for at least 2 seconds.
BENCHMARK(BM_PerftStart6)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PerftKiwipete5)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
