// Long games opened through the program's own messages, in a window on the offscreen platform: a
// game of 8,000 plies, one of 80,000 and one of 80 plies with a 20 MB comment, each opened with Open
// File (PgnFileChosen, then OpenGame from the list) and pasted into the Notation page (PgnTextChanged,
// then LoadPgnText). For each: the seconds from the opening message until the window has drawn the
// game (update, the jobs, view, lower, the renderer, Qt's layout and paint), the resident memory
// that added and the process's peak, then Right arrow presses, each until drawn. Each case runs in a
// process of its own, so that one case's memory does not count in the next; a case that runs past
// the limit is stopped.
//     long-game-bench [--limit SECONDS] [--steps N] [--only CASE] [--plies N] [ASSET_FOLDER]
// --plies N: a game of N plies, opened both ways, in place of the three games.
// ASSET_FOLDER holds pieces/ (default: build/assets of the source tree).

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "app/theme.h"
#include "app/update.h"
#include "app/view.h"
#include "runtime/loop.h"
#include "support/bench_support.h"
#include "ui/lower.h"
#include "ui/qt/application.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace velmora;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Kilobytes of a field of /proc/self/status (VmRSS, VmHWM).
long status_kb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.starts_with(prefix)) return std::atol(line.c_str() + prefix.size());
    return 0;
}

// A game of `plies` knight moves out and back, numbered as PGN writes them, with `comment` (when
// not empty) after White's first move.
std::string game_text(int plies, const std::string& comment) {
    static const char* const kCycle[] = {"Nf3", "Nf6", "Ng1", "Ng8"};
    std::string out =
        "[Event \"Long game\"]\n[White \"White player\"]\n[Black \"Black player\"]\n"
        "[Result \"*\"]\n\n";
    out.reserve(out.size() + static_cast<std::size_t>(plies) * 8 + comment.size() + 16);
    for (int ply = 0; ply < plies; ++ply) {
        if (ply % 2 == 0) out += fmt::format("{}. ", ply / 2 + 1);
        out += kCycle[ply % 4];
        out += ' ';
        if (ply == 0 && !comment.empty()) out += "{" + comment + "} ";
        if (ply % 16 == 15) out += '\n';
    }
    out += "*\n";
    return out;
}

// About `bytes` of prose in lines of 80 characters.
std::string long_comment(std::size_t bytes) {
    const std::string line =
        "The knight goes out and comes back; a long note on what the position asks of both sides.\n";
    std::string out;
    out.reserve(bytes + line.size());
    while (out.size() < bytes) out += line;
    return out;
}

struct Case {
    std::string name;
    int plies;
    std::size_t comment_bytes;
    bool pasted;
};

// The window and the program's loop, turned by hand as the window's event loop turns it.
class Window {
  public:
    explicit Window(App app)
        : window_(ui::qt::WindowSettings{"long-game-bench", 1010, 680, {}, 0, 0, 16}),
          loop_(std::move(app), {update, {}}, window_.host(), [] {}) {
        window_.show();
        draw();
    }
    ~Window() { loop_.shutdown(); }

    App& state() { return loop_.state(); }

    // Seconds from posting `m` until every job it started has answered and the window has drawn
    // the outcome.
    double until_drawn(Message m) {
        const auto start = Clock::now();
        loop_.post(std::move(m));
        draw();
        return seconds_since(start);
    }

  private:
    void draw() {
        const std::function<void(const App&)> show = [this](const App& a) {
            window_.render(ui::lower(view(a), [this](Message m) { loop_.post_from_view(std::move(m)); }),
                           theme(a));
        };
        for (;;) {
            loop_.turn(show);
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            if (loop_.idle()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The layout's second pass and the paint it asks for.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    ui::qt::Application window_;
    runtime::Loop<App, Message> loop_;
};

void run_case(const Case& c, const fs::path& assets, int steps) {
    const bench::ScratchFolder scratch;
    scratch.link(assets / "pieces", "pieces");
    scratch.link(fs::path(VELMORA_SOURCE_DIR) / "resources" / "translations", "translations");
    const std::string pgn = game_text(c.plies, c.comment_bytes ? long_comment(c.comment_bytes) : "");
    const fs::path file = scratch.path() / "long.pgn";
    if (!c.pasted) std::ofstream(file, std::ios::binary) << pgn;

    // The local reference lookup in place of the online explorer: no request leaves the machine.
    App app = bench::booted_app(scratch);
    app.explorer_on = false;
    Window window(std::move(app));
    window.until_drawn(msg::SelectPage{Page::Notation});
    const long rss_before = status_kb("VmRSS");

    double open_s = 0;
    if (c.pasted) {
        open_s += window.until_drawn(msg::PgnTextChanged{pgn});
        open_s += window.until_drawn(msg::LoadPgnText{});
    } else {
        open_s += window.until_drawn(msg::PgnFileChosen{file.string()});
        open_s += window.until_drawn(msg::OpenGame{0, false});
    }
    const std::size_t opened = window.state().game.san_redo.size();
    if (opened == 0) {
        std::printf("%-24s the game did not open\n", c.name.c_str());
        return;
    }
    const long rss_after = status_kb("VmRSS");
    std::printf("%-24s %8zu %9.3f %12.1f %9.1f", c.name.c_str(), opened, open_s,
                static_cast<double>(rss_after - rss_before) / 1024,
                static_cast<double>(status_kb("VmHWM")) / 1024);
    std::fflush(stdout);

    std::vector<double> step_ms;
    for (int i = 0; i < steps; ++i) {
        runtime::event::KeyPressed right;
        right.key = runtime::event::Key::Right;
        step_ms.push_back(1000 * window.until_drawn(msg::EventOccurred{right}));
    }
    if (window.state().game.san_moves.size() != static_cast<std::size_t>(steps)) std::abort();
    std::printf(" %10.1f %10.1f\n", bench::percentile(step_ms, 0.5), bench::percentile(step_ms, 1.0));
    std::fflush(stdout);
}

// Runs `c` in a child process, stopped after `limit` seconds.
void run_isolated(const Case& c, const fs::path& assets, int steps, double limit) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        run_case(c, assets, steps);
        std::fflush(stdout);
        _exit(0);
    }
    const auto start = Clock::now();
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (seconds_since(start) > limit) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            std::printf("  (%s stopped after %.0f s)\n", c.name.c_str(), limit);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::printf("%-24s failed\n", c.name.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    double limit = 300;
    int steps = 20;
    std::string only;
    int plies = 0;
    fs::path assets = fs::path(VELMORA_SOURCE_DIR) / "build" / "assets";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--limit" && i + 1 < argc) {
            limit = std::atof(argv[++i]);
        } else if (arg == "--steps" && i + 1 < argc) {
            steps = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--plies" && i + 1 < argc) {
            plies = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--only" && i + 1 < argc) {
            only = argv[++i];
        } else {
            assets = arg;
        }
    }
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!fs::exists(assets / "pieces")) std::fprintf(stderr, "no piece images under %s\n", assets.c_str());
    assets = fs::absolute(assets);

    constexpr std::size_t kCommentBytes = 20'000'000;
    std::vector<Case> cases = {
        {"8,000 plies, file", 8000, 0, false},
        {"8,000 plies, pasted", 8000, 0, true},
        {"80,000 plies, file", 80000, 0, false},
        {"80,000 plies, pasted", 80000, 0, true},
        {"20 MB comment, file", 80, kCommentBytes, false},
        {"20 MB comment, pasted", 80, kCommentBytes, true},
    };
    if (plies > 0) {
        const std::string name = fmt::format("{} plies", plies);
        cases = {{name + ", file", plies, 0, false}, {name + ", pasted", plies, 0, true}};
    }
    std::printf("%-24s %8s %9s %12s %9s %10s %10s\n", "case", "plies", "open s", "RSS added MB", "peak MB",
                "step ms", "step max");
    for (const Case& c : cases) {
        if (!only.empty() && c.name.find(only) == std::string::npos) continue;
        run_isolated(c, assets, steps, limit);
    }
    return 0;
}
