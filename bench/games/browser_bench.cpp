// One pass of the window's work on the game browser ("Explorer" page) with 3000 loaded games:
// view(App), lower and the Qt renderer bringing the mounted widgets in line, on the offscreen
// platform, with and without a search text.
//     browser-bench [PASSES] [PGN]
// PGN defaults to the self-play collection pgn-vs-pgn-extract makes (build/bench-data).
#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/theme.h"
#include "app/view.h"
#include "games/game_collection.h"
#include "support/bench_support.h"
#include "ui/lower.h"
#include "ui/qt/application.h"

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

    const bench::ScratchFolder scratch;
    App app = bench::booted_app(scratch);
    app.page = Page::Explorer;
    app.loaded_games = parse_pgn_games(*text);
    std::printf("%zu games from %s\n", app.loaded_games.size(), pgn.c_str());

    ui::qt::Application window(ui::qt::WindowSettings{"browser-bench", 1010, 680, {}, 0, 0, 16});
    window.show();
    const ui::Theme look = theme(app);
    auto pass = [&](int) { window.render(ui::lower(view(app), [](Message) {}), look); };

    for (const char* search : {"", "carlsen"}) {
        app.game_search_text = search;
        for (int i = 0; i < 20; ++i) pass(i);  // mount once, fill the caches
        const auto ms = bench::time_each(passes, pass, [](int) {
            QCoreApplication::processEvents();  // paint and layout outside the timed part
        });
        std::printf("search \"%s\": view + lower + reconcile, %d passes: median %.3f ms, p99 %.3f ms\n",
                    search, passes, bench::percentile(ms, 0.5), bench::percentile(ms, 0.99));
    }
    return 0;
}
