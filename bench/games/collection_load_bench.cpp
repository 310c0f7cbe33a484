// The two loads of a game collection that run through the real messages, with their time and memory:
//     collection-load-bench start FILE    the database load at start (FILE as the settings' database)
//     collection-load-bench reopen FILE   "Open File" on FILE, then again on the same file
// Each prints one line of "name value" pairs; memory in MiB of resident memory (peak: VmHWM).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "app/subscription.h"
#include "app/update.h"
#include "app/view.h"
#include "runtime/headless.h"
#include "support/bench_support.h"

namespace {

using namespace velmora;
using Clock = std::chrono::steady_clock;
using Runner = runtime::HeadlessRunner<App, Message>;

constexpr const char* kUsage =
    "usage: collection-load-bench start FILE | reopen FILE\n"
    "  start: the database load at start, FILE as the settings' database\n"
    "  reopen: \"Open File\" on FILE twice\n";

// A field of /proc/self/status in MiB.
double status_mib(std::string_view field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':')
            return std::stod(line.substr(field.size() + 1)) / 1024.0;
    }
    return 0;
}

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// User and system time of all the process's threads: what the work cost, however busy the machine.
double cpu_seconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The window's view pass after every message that changed the state, on the game browser.
std::unique_ptr<Runner> runner(App app) {
    app.page = Page::Explorer;
    app.explorer_on = false;
    return std::make_unique<Runner>(std::move(app), Runner::Functions{update, subscription},
                                    [](const App& state) { (void)view(state); });
}

int start(const bench::ScratchFolder& scratch, const std::string& file) {
    TessaroConfig config = default_settings();
    config.pgn_database_path = file;
    App app = bench::booted_app(scratch, config);
    auto r = runner(std::move(app));
    const double booted = status_mib("VmRSS");
    const auto begin = Clock::now();
    const double cpu = cpu_seconds();
    r->send(msg::RefreshPositionTasks{});
    if (!r->wait_until([](const App& app) { return !app.loaded_games.empty(); }, std::chrono::minutes(5)))
        return 1;
    std::printf("games %zu seconds %.3f cpu_seconds %.3f booted_mib %.1f loaded_mib %.1f peak_mib %.1f\n",
                r->state().loaded_games.size(), seconds_since(begin), cpu_seconds() - cpu, booted,
                status_mib("VmRSS"), status_mib("VmHWM"));
    return 0;
}

int reopen(const bench::ScratchFolder& scratch, const std::string& file) {
    auto r = runner(bench::booted_app(scratch));
    const double booted = status_mib("VmRSS");
    double opened[2] = {};
    double took[2] = {};
    for (int i = 0; i < 2; ++i) {
        const std::uint64_t request = r->state().pgn_file_request + 1;
        const auto begin = Clock::now();
        r->send(msg::PgnFileChosen{file});
        if (!r->wait_until(
                [request](const App& app) {
                    return app.pgn_file_request == request && !app.loaded_games.empty();
                },
                std::chrono::minutes(5)) ||
            !r->settle(std::chrono::minutes(1)))
            return 1;
        took[i] = seconds_since(begin);
        // One more message, so the loop's copy of the last good state is the new one too.
        r->send(msg::TogglePanel{});
        r->send(msg::TogglePanel{});
        opened[i] = status_mib("VmRSS");
    }
    std::printf(
        "games %zu booted_mib %.1f first_mib %.1f first_seconds %.3f again_mib %.1f again_seconds %.3f "
        "peak_mib %.1f\n",
        r->state().loaded_games.size(), booted, opened[0], took[0], opened[1], took[1], status_mib("VmHWM"));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string command = argv[1];
    const std::string file = std::filesystem::absolute(argv[2]).string();
    const bench::ScratchFolder scratch;
    if (command == "start") return start(scratch, file);
    if (command == "reopen") return reopen(scratch, file);
    std::fputs(kUsage, stderr);
    return 2;
}
