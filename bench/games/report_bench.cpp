// The player report: compute_player_report over a Lichess-like answer of 500 games (clock comments,
// opening tags), as each report job runs it, and the dashboard's view of two full reports.
//     report-bench [benchmark flags]
#include <benchmark/benchmark.h>

#include <string>

#include <fmt/format.h>

#include "app/app.h"
#include "games/dashboard.h"
#include "games/player_report.h"

namespace {

using namespace velmora;

// One Ruy Lopez of 84 plies, each move with a clock comment as Lichess writes it.
const char* const kMoves[] = {
    "e4",   "e5",    "Nf3",  "Nc6",  "Bb5", "a6",   "Ba4",  "Nf6",  "O-O",  "Be7",  "Re1",   "b5",
    "Bb3",  "d6",    "c3",   "O-O",  "h3",  "Nb8",  "d4",   "Nbd7", "c4",   "c6",   "cxb5",  "axb5",
    "Nc3",  "Bb7",   "Bg5",  "b4",   "Nb1", "h6",   "Bh4",  "c5",   "dxe5", "Nxe4", "Bxe7",  "Qxe7",
    "exd6", "Qf6",   "Nbd2", "Nxd6", "Nc4", "Nxc4", "Bxc4", "Nb6",  "Ne5",  "Rae8", "Bxf7+", "Rxf7",
    "Nxf7", "Rxe1+", "Qxe1", "Kxf7", "Qe3", "Qg5",  "Qxg5", "hxg5", "b3",   "Ke6",  "a3",    "Kd6",
    "axb4", "cxb4",  "Ra5",  "Nd5",  "f3",  "Bc8",  "Kf2",  "Bf5",  "Ra7",  "g6",   "Ra6+",  "Kc5",
    "Ke1",  "Nf4",   "g3",   "Nxh3", "Kd2", "Kb5",  "Rd6",  "Kc5",  "Ra6",  "Nf2",  "g4",    "Bd3"};

std::string lichess_answer(std::size_t games) {
    std::string movetext;
    for (std::size_t i = 0; i < std::size(kMoves); ++i) {
        if (i % 2 == 0) movetext += fmt::format("{}. ", i / 2 + 1);
        movetext += fmt::format("{} {{ [%clk 0:0{}:{:02}] }} ", kMoves[i], 2 - i / 60, 59 - i % 60);
    }
    std::string out;
    for (std::size_t g = 0; g < games; ++g) {
        const bool white = g % 2 == 0;
        const char* result = g % 3 == 0 ? "1-0" : g % 3 == 1 ? "0-1" : "1/2-1/2";
        out += fmt::format(
            "[Event \"Rated Blitz game\"]\n[Site \"https://lichess.org/g{:07}\"]\n[Date "
            "\"2026.{:02}.{:02}\"]\n"
            "[White \"{}\"]\n[Black \"{}\"]\n[Result \"{}\"]\n[UTCDate \"2026.{:02}.{:02}\"]\n"
            "[UTCTime \"12:{:02}:00\"]\n[WhiteElo \"{}\"]\n[BlackElo \"{}\"]\n[TimeControl \"180+2\"]\n"
            "[ECO \"C95\"]\n[Opening \"Ruy Lopez: Closed, Breyer Defense\"]\n[Termination "
            "\"Normal\"]\n\n{}{}\n\n",
            g, g % 12 + 1, g % 28 + 1, white ? "Player" : "Rival", white ? "Rival" : "Player", result,
            g % 12 + 1, g % 28 + 1, g % 60, 1500 + g % 200, 1600 - g % 150, movetext, result);
    }
    return out;
}

const std::string& answer() {
    static const std::string text = lichess_answer(kMaxReportGames);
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
