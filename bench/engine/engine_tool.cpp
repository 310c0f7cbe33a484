// engine-tool: the program's engine worker and its analysis handling from the command line.
//     engine-tool analyse ENGINE FEN SECONDS
// Runs the worker on ENGINE for SECONDS, analysing FEN, and prints each publication as the state
// holds it after the handling, tab-separated: evaluation text, eval_score, best move, the first
// line's moves. Last "publications/s N" and "peak RSS N kB".
#include <sys/resource.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "app/app.h"
#include "app/subscription.h"
#include "app/update.h"
#include "chess/position.h"
#include "runtime/headless.h"

namespace {

using namespace velmora;
using Runner = runtime::HeadlessRunner<App, Message>;

constexpr const char* kUsage = "usage: engine-tool analyse ENGINE FEN SECONDS\n";

std::string_view line_moves(const App& app) {
    if (app.engine_lines.empty()) return {};
    std::string_view line = app.engine_lines.front();
    const auto bar = line.find("| ");
    return bar == std::string_view::npos ? std::string_view() : line.substr(bar + 2);
}

long peak_rss_kb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int analyse(const std::string& engine, std::string_view fen_text, std::string_view seconds_text) {
    double seconds = 0;
    const auto [end, ec] =
        std::from_chars(seconds_text.data(), seconds_text.data() + seconds_text.size(), seconds);
    if (ec != std::errc{} || end != seconds_text.data() + seconds_text.size() || seconds <= 0) {
        std::fprintf(stderr, "SECONDS must be a number above 0, not '%.*s'\n", int(seconds_text.size()),
                     seconds_text.data());
        return 2;
    }
    const chess::FenResult position = chess::Position::from_fen(fen_text);
    if (!position) {
        std::fprintf(stderr, "%s\n", position.error.c_str());
        return 2;
    }
    std::error_code error;
    if (!std::filesystem::exists(engine, error)) {
        std::fprintf(stderr, "no engine at %s\n", engine.c_str());
        return 2;
    }

    App app;
    app.mode = BoardMode::Analysis;
    app.game.board = *position.position;
    app.game.position_history = {app.game.board};
    app.engine_settings.engine_path = engine;

    long publications = 0;
    auto handle = [&](App& state, Message message) {
        const auto* output = std::get_if<msg::EngineOutput>(&message);
        const bool current = output && output->worker == state.engine_starts;
        Task task = update(state, std::move(message));
        if (current) {
            ++publications;
            fmt::print("{}\t{}\t{}\t{}\n", state.engine_eval_text, state.eval_score, state.engine_best_move,
                       line_moves(state));
        }
        return task;
    };
    double elapsed = 0;
    {
        const auto started = std::chrono::steady_clock::now();
        Runner runner(std::move(app), Runner::Functions{handle, subscription});
        runner.send(msg::StartEngine{});
        runner.wait_until([] { return false; }, std::chrono::milliseconds(static_cast<long>(seconds * 1000)));
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }  // the worker is dropped and its engine stopped
    fmt::print("publications/s {:.1f}\n", static_cast<double>(publications) / elapsed);
    fmt::print("peak RSS {} kB\n", peak_rss_kb());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string_view(argv[1]) == "analyse") return analyse(argv[2], argv[3], argv[4]);
    std::fputs(kUsage, stderr);
    return 2;
}
