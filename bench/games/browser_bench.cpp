// One pass of the window's work on the game browser ("Explorer" page) with 3000 loaded games:
// view(App), lower and the Qt renderer bringing the mounted widgets in line, on the offscreen
// platform, with and without a search text.
//     browser-bench [PASSES] [PGN]
// PGN defaults to the self-play collection pgn-vs-pgn-extract makes (build/bench-data).
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/boot.h"
#include "app/theme.h"
#include "app/view.h"
#include "games/game_collection.h"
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
    const int passes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    const std::string pgn =
        argc > 2 ? argv[2] : std::string(VELMORA_SOURCE_DIR) + "/build/bench-data/selfplay-3000-n1500.pgn";
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);

    const auto text = read_pgn_text(pgn);
    if (!text) {
        std::fprintf(stderr, "browser-bench: cannot read %s (run bench/games/pgn-vs-pgn-extract first)\n",
                     pgn.c_str());
        return 1;
    }

    // Settings and data go to a scratch folder, never the user's.
    std::string pattern = (fs::temp_directory_path() / "velmora-bench-XXXXXX").string();
    const fs::path scratch = ::mkdtemp(pattern.data());
    setenv("HOME", scratch.c_str(), 1);
    setenv("XDG_DATA_HOME", (scratch / "data").c_str(), 1);
    std::FILE* engine = std::fopen((scratch / "engine").c_str(), "w");
    if (engine) std::fclose(engine);
    fs::current_path(scratch);

    TessaroConfig config = default_settings();
    config.engine_path = (scratch / "engine").string();
    App app = boot(true, config);
    app.mode = BoardMode::Analysis;
    app.page = Page::Explorer;
    app.loaded_games = parse_pgn_games(*text);
    std::printf("%zu games from %s\n", app.loaded_games.size(), pgn.c_str());

    ui::qt::Application window(ui::qt::WindowSettings{"browser-bench", 1010, 680, {}, 0, 0, 16});
    window.show();
    const ui::Theme look = theme(app);
    auto pass = [&] { window.render(ui::lower(view(app), [](Message) {}), look); };

    for (const char* search : {"", "carlsen"}) {
        app.game_search_text = search;
        for (int i = 0; i < 20; ++i) pass();  // mount once, fill the caches
        std::vector<double> ms;
        ms.reserve(static_cast<std::size_t>(passes));
        for (int i = 0; i < passes; ++i) {
            const auto start = Clock::now();
            pass();
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            QCoreApplication::processEvents();  // paint and layout outside the timed part
        }
        std::printf("search \"%s\": view + lower + reconcile, %d passes: median %.3f ms, p99 %.3f ms\n",
                    search, passes, percentile(ms, 0.5), percentile(ms, 0.99));
    }
    fs::remove_all(scratch);
    return 0;
}
