// transfer-tool: one of the program's downloads against a server, run as the window runs its jobs,
// for measuring by hand what a large or slow answer costs (memory with /usr/bin/time -v) and how
// long closing the window takes while it runs.
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "board/chess_engine_downloader.h"
#include "games/downloads.h"
#include "games/report_controller.h"
#include "puzzles/download_db.h"
#include "runtime/data_folder.h"
#include "runtime/headless.h"
#include "runtime/http.h"
#include "support/bench_support.h"

namespace {

using namespace velmora;
using Clock = std::chrono::steady_clock;

// Printed with exit 2 unless there are exactly three arguments, or three followed by --close-after
// and a number.
constexpr const char* kUsage =
    "usage: transfer-tool KIND BASE_URL ARG [--close-after SECONDS]\n"
    "  runs one download in a scratch folder, on a worker of the program's runtime loop:\n"
    "    lichess USER     the Lichess games download (stored as LichessWhite.pgn)\n"
    "    chesscom USER    the Chess.com games download\n"
    "    report ID        the Lichess report download and its figures\n"
    "    text PATH        a text answer read into memory, as explorer and version answers are\n"
    "    engine PATH      the engine download into bin/sf18.exe\n"
    "    puzzles PATH     the puzzle archive download and its decompression\n"
    "  and prints, one tab-separated line each:\n"
    "    outcome TEXT     what the download ended with\n"
    "    closed MS        with --close-after: how long closing the loop took, that many seconds in\n"
    "    peak_rss_kb N    the process's peak resident memory\n";

// Runs the download named by kind on the calling thread and turns its end into one line of text: a
// size or count on success, otherwise the failure text; the stop token is passed on so the loop's
// shutdown can cut it short.
std::string run(const std::string& kind, const std::string& base, const std::string& arg,
                const std::stop_token& stop) {
    if (kind == "lichess") {
        // The "white" argument goes with the LichessWhite.pgn named in the usage text.
        const FetchedGames games = fetch_lichess_games(base, arg, "white", stop);
        return games.pgn ? "games of " + std::to_string(games.pgn->size()) + " bytes" : games.failure;
    }
    if (kind == "chesscom") {
        const FetchedGames games = fetch_chesscom_games(base, arg, 0, stop);
        return games.pgn ? "games of " + std::to_string(games.pgn->size()) + " bytes" : games.failure;
    }
    if (kind == "report") {
        const ReportOutcome outcome = fetch_report_lichess(base, arg, stop);
        return outcome.report ? "report of " + std::to_string(outcome.report->total_games) + " games"
                              : outcome.error;
    }
    if (kind == "text") {
        // The URL is BASE_URL followed directly by ARG, so ARG must carry its own leading slash if
        // one is needed.
        const auto r = runtime::http::get(base + arg, {}, stop);
        return r.ok() ? "answer of " + std::to_string(r.body.size()) + " bytes" : r.error;
    }
    if (kind == "engine") {
        // The engine file goes under bin in the working folder, which main has made the scratch
        // folder.
        std::filesystem::create_directories("bin");
        std::string last;
        // The callback returns true for every event; last keeps the latest failure text or
        // "installed", and stays empty if neither event arrives, which is then reported as
        // "stopped".
        download_engine({base + arg, std::filesystem::path("bin") / "sf18.exe"}, stop,
                        [&](EngineDownloadEvent e) {
                            if (const auto* f = std::get_if<engine_download_msg::Failed>(&e)) last = f->error;
                            if (std::holds_alternative<engine_download_msg::Finished>(e)) last = "installed";
                            return true;
                        });
        return last.empty() ? "stopped" : last;
    }
    if (kind == "puzzles") {
        PuzzleDbDownload d;
        d.url = base + arg;
        d.archive_path = runtime::data_file_path("lichess_db_puzzle.csv.zst");
        d.csv_path = "lichess_db_puzzle.csv";
        std::string last;
        // The first callback records a failed progress message or the completion; the second
        // accepts every message without looking at it.
        runtime::Sink<Message> sink{[&](Message m) {
                                        if (const auto* p = std::get_if<msg::PuzzleDbDownloadProgress>(&m);
                                            p && p->failed)
                                            last = p->text;
                                        if (std::holds_alternative<msg::PuzzleDbDownloaded>(m))
                                            last = "installed";
                                        return true;
                                    },
                                    [&](Message) { return true; }};
        download_puzzle_db(d, stop, sink);
        return last.empty() ? "stopped" : last;
    }
    // An unknown kind is not caught when the arguments are checked; it is reported here as the
    // outcome.
    return "unknown kind " + kind;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && !(argc == 6 && std::strcmp(argv[4], "--close-after") == 0)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string kind = argv[1], base = argv[2], arg = argv[3];
    // -1 means no time limit: main waits until the download ends.
    const double close_after = argc == 6 ? std::atof(argv[5]) : -1;
    bench::ScratchFolder scratch;

    // The runner's state is empty and its update returns no task, so messages sent to the loop
    // cause nothing; only the one started job runs.
    struct Quiet {};
    runtime::HeadlessRunner<Quiet, std::string> runner(
        Quiet{}, {[](Quiet&, std::string) { return runtime::Task<std::string>::none(); }, {}});
    std::string outcome = "stopped";
    std::atomic<bool> done{false};
    // A blocking task runs on a worker of the loop; it stores its outcome and then sets done,
    // which the polling below waits on.
    runner.loop().start(runtime::Task<std::string>::blocking(
        [&](std::stop_token stop) {
            outcome = run(kind, base, arg, stop);
            done = true;
            return std::string();
        },
        std::string()));
    const auto started = Clock::now();
    // Polls every 5 ms until the job is done or, with --close-after, until that many seconds have
    // passed, whichever comes first.
    while (!done && (close_after < 0 || Clock::now() - started < std::chrono::duration<double>(close_after)))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Only the shutdown call is timed, so "closed" measures how long stopping the running download
    // takes.
    const auto closing = Clock::now();
    runner.loop().shutdown();
    const auto closed = Clock::now();
    std::printf("outcome\t%s\n", outcome.c_str());
    if (close_after >= 0)
        std::printf("closed\t%lld\n",
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::milliseconds>(closed - closing).count()));
    // ru_maxrss is the process's peak resident size, which Linux reports in kilobytes.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak_rss_kb\t%ld\n", usage.ru_maxrss);
    return 0;
}
