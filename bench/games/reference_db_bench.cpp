// The reference-database lookup over 3000 loaded games, as it runs on every position change.
//     reference-db-bench [PGN] [benchmark flags]
// PGN defaults to the self-play collection pgn-vs-pgn-extract makes (build/bench-data).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <initializer_list>
#include <string>

#include "app/app.h"
#include "chess/pgn.h"
#include "chess/san.h"
#include "games/game_collection.h"
#include "games/reference_db.h"

namespace {

using namespace velmora;

std::vector<PgnGame> g_games;

App state_after(std::initializer_list<const char*> moves) {
    App app;
    app.pgn_db_games = g_games;
    for (const char* san : moves) {
        app.game.board.make_move(*chess::parse_san(app.game.board, san));
        app.game.position_history.edit().push_back(app.game.board);
    }
    return app;
}

// The caller's part of the refresh (emptying the lists) and the lookup.
void lookup(benchmark::State& state, App app) {
    for (auto _ : state) {
        app.explorer_rows.clear();
        app.explorer_game_list.clear();
        app.explorer_arrows.clear();
        app.explorer_summary.clear();
        pgn_db_explorer(app);
        benchmark::DoNotOptimize(app.explorer_rows->data());
    }
    state.counters["games"] = static_cast<double>(app.pgn_db_games.size());
    state.counters["rows"] = static_cast<double>(app.explorer_rows.size());
}

void BM_LookupStart(benchmark::State& state) {
    lookup(state, state_after({}));
}
void BM_LookupAfterE4E5Nf3(benchmark::State& state) {
    lookup(state, state_after({"e4", "e5", "Nf3"}));
}
// No game reaches it: every key of every game is compared.
void BM_LookupUnknownPosition(benchmark::State& state) {
    lookup(state, state_after({"a4", "h5", "Ra3", "Rh6", "Rg3", "Ra6"}));
}

BENCHMARK(BM_LookupStart)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LookupAfterE4E5Nf3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LookupUnknownPosition)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    std::string path = std::string(VELMORA_SOURCE_DIR) + "/build/bench-data/selfplay-3000-n1500.pgn";
    if (argc > 1 && argv[1][0] != '-') {
        path = argv[1];
        argv[1] = argv[0];  // benchmark's flags follow the program name
        --argc;
        ++argv;
    }
    const auto text = read_pgn_text(path);
    if (!text) {
        std::fprintf(stderr,
                     "reference-db-bench: cannot read %s (run bench/games/pgn-vs-pgn-extract first)\n",
                     path.c_str());
        return 1;
    }
    g_games = parse_pgn_games(*text);
    std::printf("%zu games from %s\n", g_games.size(), path.c_str());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
