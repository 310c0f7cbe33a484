// append-bench: "➕ Update" of a 40-move game to generated PGN files of 50 and 200 MB.
//     append-bench [--benchmark_filter=...]
// gui_thread times the update that handles the chosen file, which is all the main thread does;
// whole adds the work of the task it returns (the append itself). The files live in a temporary
// folder under $TMPDIR and are removed at the end.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stop_token>
#include <string>
#include <variant>

#include "app/app.h"
#include "app/message.h"
#include "app/update.h"

namespace {

using namespace velmora;
namespace fs = std::filesystem;

constexpr const char* kGame =
    "[Event \"Rated blitz game\"]\n[Site \"Bench\"]\n[Date \"2024.05.31\"]\n[White \"A\"]\n[Black \"B\"]\n"
    "[Result \"1-0\"]\n[WhiteElo \"2100\"]\n[BlackElo \"2050\"]\n\n"
    "1. e4 c5 2. Nf3 d6 3. d4 cxd4 4. Nxd4 Nf6 5. Nc3 a6 6. Be3 e5 7. Nb3 Be6 8. f3 Be7 9. Qd2 O-O\n"
    "10. O-O-O Nbd7 11. g4 b5 12. g5 b4 13. Ne2 Ne8 14. f4 a5 15. f5 a4 16. Nbd4 exd4 17. Nxd4 b3\n"
    "18. Kb1 bxc2+ 19. Nxc2 Bb3 20. axb3 axb3 21. Na3 Ne5 22. h4 Ra5 23. Qc3 Qa8 24. Bh3 Rxa3 1-0\n\n";

fs::path folder() {
    static const fs::path path = [] {
        std::string pattern = (fs::temp_directory_path() / "append-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        return fs::path(pattern);
    }();
    return path;
}

// A PGN file of at least `megabytes` MB of games, made once.
fs::path pgn_file(int megabytes) {
    const fs::path path = folder() / (std::to_string(megabytes) + "mb.pgn");
    if (fs::exists(path)) return path;
    std::string block;
    while (block.size() < (1u << 20)) block += kGame;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) std::abort();
    for (std::size_t written = 0; written < std::size_t(megabytes) << 20; written += block.size())
        std::fwrite(block.data(), 1, block.size(), out);
    std::fclose(out);
    return path;
}

// An analysis board with the 40 moves of kGame's first 20 move pairs played.
App game_on_the_board() {
    App app;
    app.mode = BoardMode::Analysis;
    app.explorer_on = false;
    for (const char* san : {"e4",   "c5",   "Nf3",  "d6",  "d4",  "cxd4",  "Nxd4", "Nf6", "Nc3",   "a6",
                            "Be3",  "e5",   "Nb3",  "Be6", "f3",  "Be7",   "Qd2",  "O-O", "O-O-O", "Nbd7",
                            "g4",   "b5",   "g5",   "b4",  "Ne2", "Ne8",   "f4",   "a5",  "f5",    "a4",
                            "Nbd4", "exd4", "Nxd4", "b3",  "Kb1", "bxc2+", "Nxc2", "Bb3", "axb3",  "axb3"})
        update(app, msg::PlayMoveText{san});
    return app;
}

// Runs what the update handed back: a job's work, with no stop.
void run(Task& task) {
    if (auto* job = std::get_if<Task::Job>(&task.kind())) job->work(std::stop_token{});
}

void append(benchmark::State& state, bool whole) {
    const fs::path file = pgn_file(int(state.range(0)));
    App app = game_on_the_board();
    for (auto _ : state) {
        Task task = update(app, msg::AppendPgnPathChosen{file.string()});
        if (!whole) state.PauseTiming();
        run(task);
        if (!whole) state.ResumeTiming();
    }
    state.counters["file_MB"] = double(fs::file_size(file)) / (1 << 20);
}

void gui_thread(benchmark::State& state) {
    append(state, false);
}
void whole(benchmark::State& state) {
    append(state, true);
}

BENCHMARK(gui_thread)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(whole)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(folder(), ec);
    return 0;
}
