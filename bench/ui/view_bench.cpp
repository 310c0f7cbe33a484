// One pass of the window's work after a message: view(App), lower, and the Qt renderer bringing
// the mounted widgets in line, timed over many passes on the offscreen platform.
//     view-bench [PASSES] [ASSET_FOLDER]
// ASSET_FOLDER holds pieces/ (default: build/assets of the source tree, made by scripts/fetch-assets).

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/boot.h"
#include "app/theme.h"
#include "app/view.h"
#include "puzzles/db.h"
#include "settings/config.h"
#include "ui/lower.h"
#include "ui/qt/application.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
    using namespace velmora;
    const int passes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    const fs::path assets = argc > 2 ? fs::path(argv[2]) : fs::path(VELMORA_SOURCE_DIR) / "build" / "assets";
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);

    // Settings and data go to a scratch folder, never the user's.
    std::string pattern = (fs::temp_directory_path() / "velmora-bench-XXXXXX").string();
    const fs::path scratch = ::mkdtemp(pattern.data());
    setenv("HOME", scratch.c_str(), 1);
    setenv("XDG_DATA_HOME", (scratch / "data").c_str(), 1);
    std::ofstream(scratch / "engine") << "#!/bin/sh\n";
    // A run folder: the piece images and the translations.
    std::error_code ec;
    fs::create_directory_symlink(fs::absolute(assets / "pieces"), scratch / "pieces", ec);
    fs::create_directory_symlink(fs::path(VELMORA_SOURCE_DIR) / "resources" / "translations",
                                 scratch / "translations", ec);
    fs::current_path(scratch);
    if (!fs::exists("pieces/tamsel/wK.svg"))
        std::fprintf(stderr, "no piece images under %s\n", assets.c_str());

    TessaroConfig config = default_settings();
    config.engine_path = (scratch / "engine").string();
    config.show_coordinates = true;
    App app = boot(true, config);
    app.mode = BoardMode::Analysis;
    app.page = Page::AboutApp;
    app.user_arrows = {{12, 28}, {6, 21}, {51, 35}, {62, 45}};
    app.last_move_from = 12;
    app.last_move_to = 28;

    ui::qt::Application window(ui::qt::WindowSettings{"view-bench", 1010, 680, {}, 0, 0, 16});
    window.show();
    const ui::Theme look = theme(app);
    auto pass = [&] {
        const auto root = view(app);
        window.render(ui::lower(root, [](Message) {}), look);
    };
    for (int i = 0; i < 20; ++i) pass();  // mount once, fill the caches

    const auto measure = [&](const char* label) {
        std::vector<double> ms;
        ms.reserve(static_cast<std::size_t>(passes));
        for (int i = 0; i < passes; ++i) {
            // Every other pass a piece is selected and an arrow is being drawn, as after a click.
            const bool busy = i % 2 == 1;
            app.selected_square = busy ? std::optional<int>(6) : std::nullopt;
            app.drawing_arrow = busy;
            app.arrow_start = 1;
            app.arrow_end = 18;
            const auto start = Clock::now();
            pass();
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            QCoreApplication::processEvents();  // paint and layout outside the timed part
        }
        std::printf("view + lower + reconcile, %s, %d passes: median %.3f ms, p99 %.3f ms\n", label, passes,
                    percentile(ms, 0.5), percentile(ms, 0.99));
    };
    measure("no puzzles");

    // A puzzle list: every pass asks the favourites database about the current puzzle. The database
    // holds 2,000 favourites, the current one among them.
    fs::copy_file(fs::path(VELMORA_SOURCE_DIR) / "resources" / "tzq.db", "tzq.db", ec);
    std::vector<Puzzle> list;
    for (int i = 0; i < 2000; ++i)
        list.push_back(Puzzle{"p" + std::to_string(i), std::string(chess::Position::kStartFen), "e2e4 e7e5",
                              1500, 80, 90, 100, "opening short", "https://lichess.org/x", ""});
    for (std::size_t i = 0; i < list.size(); ++i) {
        app.puzzles = std::vector<Puzzle>{list[i]};
        app.puzzle_index = 0;
        toggle_favorite(app);
    }
    list.resize(300);
    app.puzzles = list;
    app.puzzle_index = 150;
    for (int i = 0; i < 20; ++i) pass();
    measure("300 puzzles listed");
    fs::remove_all(scratch);
    return 0;
}
