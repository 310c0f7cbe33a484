// The player report: compute_player_report over a Lichess-like answer of 500 games (clock comments,
// opening tags), as each report job runs it, and the dashboard's view of two full reports.
//     report-bench [benchmark flags]
#include <benchmark/benchmark.h>

#include <string>

#include "app/app.h"
#include "games/dashboard.h"
#include "games/player_report.h"
#include "support/report_answer.h"

namespace {

using namespace velmora;

const std::string& answer() {
    static const std::string text = bench::lichess_answer(kMaxReportGames);
    return text;
}

void BM_ComputeReport500Games(benchmark::State& state) {
    const std::string& text = answer();
    for (auto _ : state) {
        PlayerReport r = compute_player_report(text, "player", "Lichess");
        benchmark::DoNotOptimize(r.total_games);
    }
    state.counters["games"] =
        static_cast<double>(compute_player_report(text, "player", "Lichess").total_games);
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}

// The opening table read and mapped, as every report does before its first game.
void BM_ComputeReportNoGames(benchmark::State& state) {
    for (auto _ : state) {
        PlayerReport r = compute_player_report("", "player", "Lichess");
        benchmark::DoNotOptimize(r.total_games);
    }
}

void BM_DashboardView(benchmark::State& state) {
    App app;
    app.report_open = true;
    app.lichess_report = compute_player_report(answer(), "player", "Lichess");
    app.chesscom_report = app.lichess_report;
    app.chesscom_report->source = "Chess.com";
    for (auto _ : state) {
        auto view = report_dashboard(app);
        benchmark::DoNotOptimize(view);
    }
}

BENCHMARK(BM_ComputeReport500Games)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComputeReportNoGames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DashboardView)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
