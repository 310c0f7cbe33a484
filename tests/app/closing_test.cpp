// Closing leaves nothing running: no engine process, whatever started it, and no job that keeps the
// loop from ending.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/boot.h"
#include "app/subscription.h"
#include "app/update.h"
#include "games/game_collection.h"
#include "puzzles/db.h"
#include "runtime/headless.h"
#include "settings/config.h"
#include "support/endless_inputs.h"
#include "support/engines.h"
#include "support/stoppable.h"
#include "support/temp_folder.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Runner = runtime::HeadlessRunner<App, Message>;

// Ended: no such process, or one that only waits to be reaped by whoever adopted it.
bool ended(pid_t pid) {
    const std::string stat = test::read_proc_file("/proc/" + std::to_string(pid) + "/stat");
    const auto name_end = stat.rfind(')');
    return stat.empty() || (name_end != std::string::npos && stat.compare(name_end, 3, ") Z") == 0);
}

bool eventually(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// An engine reached through a launcher script, as packaged engines often are. The engine answers
// the handshake, then ignores "quit" and the end of its input; the launcher ignores signals but
// the one that cannot be.
TEST(Closing, AnEngineBehindALauncherThatIgnoresQuitIsLeftRunningNowhere) {
    test::Sandbox sandbox;
    const fs::path pid_file = sandbox.path() / "engine.pid";
    const fs::path engine = sandbox.path() / "engine.sh";
    test::write_script(engine, "echo $$ > '" + pid_file.string() +
                                   "'\n"
                                   "trap '' TERM INT HUP\n"
                                   "while IFS= read -r line; do\n"
                                   "  case \"$line\" in\n"
                                   "    uci) echo 'id name stubborn'; echo uciok ;;\n"
                                   "    isready) echo readyok ;;\n"
                                   "  esac\n"
                                   "done\n"
                                   "sleep 300\n");
    const fs::path launcher = sandbox.path() / "launcher.sh";
    test::write_script(launcher, "trap '' TERM INT HUP\n/bin/sh '" + engine.string() + "'\n");

    TessaroConfig config = default_settings();
    config.engine_path = launcher.string();
    App app = boot(true, config);
    app.mode = BoardMode::Analysis;
    Runner r(std::move(app), Runner::Functions{update, subscription});
    r.settle();
    r.send(msg::StartEngine{});
    ASSERT_TRUE(r.wait_until([](const App& a) { return a.engine_sender.has_value(); }, 60s));
    ASSERT_TRUE(eventually([&] { return !test::read_file(pid_file).empty(); }));
    const pid_t engine_pid = static_cast<pid_t>(std::stol(test::read_file(pid_file)));

    r.event(runtime::event::CloseRequested{});
    EXPECT_TRUE(r.wait_until([&] { return r.host().closed; }, 60s));
    EXPECT_EQ(test::child_processes(), std::vector<pid_t>{});  // the launcher went
    EXPECT_TRUE(eventually([&] { return ended(engine_pid); })) << "the engine " << engine_pid << " runs on";
}

// Closing while a job works on input that never ends: every job looks at its stop token, so the
// loop's close returns.
TEST(Closing, EndsWhileASlowJobRuns) {
    struct Case {
        const char* name;
        std::function<Task(const test::Sandbox&)> start;
    };
    // Pipes whose writer stays open, and never ends the game it began.
    std::unique_ptr<test::EndlessPipe> pipe;
    const auto endless_pipe = [&pipe](const fs::path& path) {
        pipe = std::make_unique<test::EndlessPipe>(path, "[Event \"e\"]\n\n1. e4 e5 2. Nf3");
        EXPECT_TRUE(pipe->open());
        return path.string();
    };
    const Case cases[] = {
        {"the database read at start from a pipe",
         [&](const test::Sandbox& sandbox) {
             return load_games_task(endless_pipe(sandbox.path() / "db.pgn"), LoadVariant::AtStart);
         }},
        {"the database read whole after a save",
         [&](const test::Sandbox& sandbox) {
             return load_games_task(endless_pipe(sandbox.path() / "db.pgn"), LoadVariant::AfterSave);
         }},
        {"a file opened with Open File from a pipe",
         [&](const test::Sandbox& sandbox) {
             App app;
             return on_pgn_file_chosen(app, endless_pipe(sandbox.path() / "opened.pgn"));
         }},
        {"a scrambled database",
         [&](const test::Sandbox& sandbox) {
             return load_games_task(endless_pipe(sandbox.path() / "games.dat"), LoadVariant::AtStart);
         }},
        {"the favourites search over a table without end",
         [](const test::Sandbox& sandbox) {
             EXPECT_TRUE(test::make_endless_favorites(sandbox.data_folder() / "tzq.db"));
             PuzzleSearchFilter filter;
             filter.min_rating = 1000;
             filter.max_rating = 2000;
             filter.result_limit = 10;
             return search_favorites(filter);
         }},
        {"a pasted game of 30 million tokens",
         [](const test::Sandbox&) {
             std::string text = "1. e4 ";
             for (int i = 0; i < 30'000'000; ++i) text += "x ";
             return parse_games_task(std::move(text));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::Sandbox sandbox;
        auto r = std::make_unique<Runner>(App(), Runner::Functions{update, subscription});
        r->loop().start(c.start(sandbox));
        std::this_thread::sleep_for(200ms);  // the job is under way
        const bool closed = test::returns_within([&loop = r->loop()] { loop.shutdown(); });
        EXPECT_TRUE(closed) << "the close waits for the job";
        if (!closed) {
            (void)r.release();  // still in use by the close that never returned
            (void)pipe.release();
        }
        pipe.reset();
    }
}

}  // namespace
}  // namespace velmora
