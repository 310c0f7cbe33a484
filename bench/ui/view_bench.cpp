// One pass of the window's work after a message: view(App), lower, and the Qt renderer bringing
// the mounted widgets in line, timed over many passes on the offscreen platform: the main window
// (without and with a puzzle list), then the report dashboard showing two reports of 500 games.
//     view-bench [PASSES] [ASSET_FOLDER]
// ASSET_FOLDER holds pieces/ (default: build/assets of the source tree, made by scripts/fetch-assets).

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "app/theme.h"
#include "app/view.h"
#include "games/player_report.h"
#include "puzzles/db.h"
#include "support/bench_support.h"
#include "support/report_answer.h"
#include "ui/lower.h"
#include "ui/qt/application.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    using namespace velmora;
    const int passes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    const fs::path assets = argc > 2 ? fs::path(argv[2]) : fs::path(VELMORA_SOURCE_DIR) / "build" / "assets";
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);

    const bench::ScratchFolder scratch;
    // A run folder: the piece images and the translations.
    scratch.link(assets / "pieces", "pieces");
    scratch.link(fs::path(VELMORA_SOURCE_DIR) / "resources" / "translations", "translations");
    if (!fs::exists("pieces/tamsel/wK.svg"))
        std::fprintf(stderr, "no piece images under %s\n", assets.c_str());

    TessaroConfig config = default_settings();
    config.show_coordinates = true;
    App app = bench::booted_app(scratch, config);
    app.page = Page::AboutApp;
    app.user_arrows = {{12, 28}, {6, 21}, {51, 35}, {62, 45}};
    app.last_move_from = 12;
    app.last_move_to = 28;

    ui::qt::Application window(ui::qt::WindowSettings{"view-bench", 1010, 680, {}, 0, 0, 16});
    window.show();
    const ui::Theme look = theme(app);
    std::vector<double> view_ms;  // of the passes measured: view(App) alone
    auto pass = [&] {
        const auto start = std::chrono::steady_clock::now();
        const auto root = view(app);
        view_ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        window.render(ui::lower(root, [](Message) {}), look);
    };
    for (int i = 0; i < 20; ++i) pass();  // mount once, fill the caches

    const auto measure = [&](const char* label) {
        view_ms.clear();
        const auto ms = bench::time_each(
            passes,
            [&](int i) {
                // Every other pass a piece is selected and an arrow is being drawn, as after a click.
                const bool busy = i % 2 == 1;
                app.selected_square = busy ? std::optional<int>(6) : std::nullopt;
                app.drawing_arrow = busy;
                app.arrow_start = 1;
                app.arrow_end = 18;
                pass();
            },
            [](int) { QCoreApplication::processEvents(); });  // paint and layout outside the timed part
        std::printf(
            "view + lower + reconcile, %s, %d passes: median %.3f ms, p99 %.3f ms (view alone: median "
            "%.3f ms)\n",
            label, passes, bench::percentile(ms, 0.5), bench::percentile(ms, 0.99),
            bench::percentile(view_ms, 0.5));
    };
    measure("no puzzles");

    // A puzzle list: every pass asks the favourites database about the current puzzle. The database
    // holds 2,000 favourites, the current one among them.
    std::error_code ec;
    fs::copy_file(fs::path(VELMORA_SOURCE_DIR) / "resources" / "tzq.db", "tzq.db", ec);
    std::vector<Puzzle> list;
    for (int i = 0; i < 2000; ++i)
        list.push_back(Puzzle{fmt::format("p{}", i), std::string(chess::Position::kStartFen), "e2e4 e7e5",
                              1500, 80, 90, 100, "opening short", "https://lichess.org/x", ""});
    for (const Puzzle& p : list) {
        app.puzzles = std::vector<Puzzle>{p};
        app.puzzle_index = 0;
        toggle_favorite(app);
    }
    list.resize(300);
    app.puzzles = list;
    app.puzzle_index = 150;
    for (int i = 0; i < 20; ++i) pass();
    measure("300 puzzles listed");

    const std::string answer = bench::lichess_answer(kMaxReportGames);
    app.lichess_report = compute_player_report(answer, "player", "Lichess");
    app.chesscom_report = compute_player_report(answer, "player", "Chess.com");
    app.report_open = true;
    for (int i = 0; i < 20; ++i) pass();
    measure("report dashboard, two reports");
    return 0;
}
