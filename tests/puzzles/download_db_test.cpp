/*
 * Tests the puzzle-database download worker and how the app reacts to what it reports. A static
 * file server, built once per suite, serves a zstd archive of a generated CSV. Each test points a
 * PuzzleDbDownload at that server and at a per-test sandbox, and runs download_puzzle_db
 * synchronously through a sink that records every message in an Outcome. The tests then check the
 * files left on disk and the messages. The UI tests replay those messages through update and query
 * view and subscription, as the running app would.
 */
#include "puzzles/download_db.h"

#include <gtest/gtest.h>
#include <zstd.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/boot.h"
#include "app/subscription.h"
#include "app/update.h"
#include "app/view.h"
#include "l10n/lang.h"
#include "settings/config.h"
#include "support/loopback_server.h"
#include "support/temp_folder.h"
#include "ui/query.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

using test::read_file;
using test::write_file;

// 20000 rows with the header first; the rating cycles as 1000 + i % 900, so it runs from 1000 to
// 1899, and row 905 gets 1005. The text is deterministic, so the unpacked file can be compared
// byte for byte with csv_.
std::string puzzle_csv() {
    std::string csv =
        "PuzzleId,FEN,Moves,Rating,RatingDeviation,Popularity,NbPlays,Themes,GameUrl,OpeningTags\n";
    for (int i = 0; i < 20000; ++i)
        csv += fmt::format(
            "p{},8/8/8/8/8/8/8/K6k w - - 0 1,a1a2 h1h2,{},80,90,100,endgame short,https://lichess.org/x{},\n",
            i, 1000 + i % 900, i);
    return csv;
}

std::string compress(const std::string& bytes) {
    // The buffer starts at zstd's worst-case bound so one call always has room, then shrinks to
    // the n bytes written. Level 3 is used. EXPECT rather than ASSERT, because gtest's ASSERT
    // macros need a void function.
    std::string out(ZSTD_compressBound(bytes.size()), '\0');
    const std::size_t n = ZSTD_compress(out.data(), out.size(), bytes.data(), bytes.size(), 3);
    EXPECT_FALSE(ZSTD_isError(n));
    out.resize(n);
    return out;
}

// Every message the worker sent, in the order the sink received it.
struct Outcome {
    std::vector<Message> messages;

    // Failure texts are included, since a failure is also a PuzzleDbDownloadProgress with failed
    // set.
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& m : messages)
            if (const auto* p = std::get_if<msg::PuzzleDbDownloadProgress>(&m)) out.push_back(p->text);
        return out;
    }
    bool finished() const {
        // Only the last message counts, so a success followed by anything else is not finished.
        return !messages.empty() && std::holds_alternative<msg::PuzzleDbDownloaded>(messages.back());
    }
    // The failure's text, when the last message is one.
    std::optional<std::string> failure() const {
        if (messages.empty()) return std::nullopt;
        const auto* p = std::get_if<msg::PuzzleDbDownloadProgress>(&messages.back());
        // A progress message without the failed flag is ordinary progress, not a failure.
        if (!p || !p->failed) return std::nullopt;
        return p->text;
    }
};

// The loopback server publishes archives from a folder of its own; the worker writes into the sandbox.
class PuzzleDbDownloadTest : public ::testing::Test {
  protected:
    // The server and the CSV are shared by every test in the suite, so they live behind static raw
    // pointers that TearDownTestSuite deletes. good.zst goes into the server's own folder and is
    // fetched as "/files/good.zst".
    static void SetUpTestSuite() {
        web_ = new test::FileServer;
        csv_ = new std::string(puzzle_csv());
        write_file(web_->files.path() / "good.zst", compress(*csv_));
    }
    static void TearDownTestSuite() {
        delete web_;
        delete csv_;
    }
    // A server that failed to start would make every test meaningless, so each one stops here.
    void SetUp() override { ASSERT_TRUE(web_->server.running()); }

    // The archive sits at the sandbox root and the CSV in a "puzzles" subfolder, created
    // beforehand. expect_no_puzzle_file can then list that subfolder and treat any entry as a
    // leftover.
    PuzzleDbDownload download(const std::string& path) const {
        PuzzleDbDownload d;
        d.url = web_->server.url(path);
        d.archive_path = sandbox_.path() / "lichess_db_puzzle.csv.zst";
        d.csv_path = sandbox_.path() / "puzzles" / "lichess_db_puzzle.csv";
        fs::create_directories(d.csv_path.parent_path());
        return d;
    }

    // Both sink callbacks record the message and return true. The worker runs on this thread with
    // an empty stop token, so nothing can stop it, and it returns only when it is done.
    static Outcome run(const PuzzleDbDownload& d) {
        Outcome outcome;
        runtime::Sink<Message> sink{[&](Message m) {
                                        outcome.messages.push_back(std::move(m));
                                        return true;
                                    },
                                    [&](Message m) {
                                        outcome.messages.push_back(std::move(m));
                                        return true;
                                    }};
        download_puzzle_db(d, {}, sink);
        return outcome;
    }

    // Nothing at the puzzle file's place, nor a temporary file beside it.
    static void expect_no_puzzle_file(const PuzzleDbDownload& d) {
        EXPECT_FALSE(fs::exists(d.csv_path));
        // The puzzle folder starts empty, so every entry found here was left by the worker.
        for (const auto& entry : fs::directory_iterator(d.csv_path.parent_path()))
            ADD_FAILURE() << "left behind: " << entry.path();
    }

    test::Sandbox sandbox_;
    static test::FileServer* web_;
    static std::string* csv_;
};
// Set in SetUpTestSuite before any test runs.
test::FileServer* PuzzleDbDownloadTest::web_ = nullptr;
std::string* PuzzleDbDownloadTest::csv_ = nullptr;

// A loopback port nobody listens on: connecting to it fails at once, as without network.
int closed_port() {
    // Binding to port 0 makes the kernel choose a free loopback port, and getsockname reads back
    // which one. Closing the socket then leaves that port with no listener.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), len), 0);
    EXPECT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    ::close(fd);
    return ntohs(addr.sin_port);
}

TEST_F(PuzzleDbDownloadTest, AFailedDownloadStaysOnScreenWithTheButtonAndTheManualWay) {
    // The engine path names an existing file, and the boot below is asserted to open the
    // puzzle-database dialog.
    write_file(sandbox_.path() / "engine", "#!/bin/sh\n");
    TessaroConfig config = default_settings();
    config.engine_path = (sandbox_.path() / "engine").string();
    App app = boot(false, config);
    ASSERT_EQ(choose_screen(app), Screen::PuzzleDbDialog);
    const std::string download_label = translate(Language::English, "download_btn");
    const auto dialog = view(app);
    const auto* button = ui::find_button(dialog, download_label);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->on_press);
    // Pressing the button only starts the download in the app's state; the worker is run by hand
    // below.
    update(app, *button->on_press);

    // The worker as the subscription runs it, against a server that cannot be reached.
    auto d = download("/lichess_db_puzzle.csv.zst");
    // The URL is replaced so the connection is refused at once.
    d.url = fmt::format("http://127.0.0.1:{}/lichess_db_puzzle.csv.zst", closed_port());
    const Outcome outcome = run(d);
    ASSERT_TRUE(outcome.failure());
    // The messages are replayed in order, as the subscription would deliver them.
    for (const Message& m : outcome.messages) update(app, m);

    const auto failed = view(app);
    EXPECT_TRUE(ui::has_text(failed, *outcome.failure()));
    EXPECT_EQ(*outcome.failure(), "The server could not be reached. Check the internet connection.");
    const auto* again = ui::find_button(failed, download_label);
    ASSERT_NE(again, nullptr);
    // The retry button sends the same start message as the first press.
    EXPECT_EQ(again->on_press, Message(msg::StartPuzzleDbDownload{}));
    EXPECT_TRUE(ui::has_text(failed, translate(Language::English, "puzzle_file_by_hand")));
    // Beside the button, the dialog still shows the manual way: the instruction text and the
    // configured puzzle file location.
    EXPECT_TRUE(ui::has_text(failed, config.puzzle_db_location));

    // Trying again shows the download under way, without the old failure.
    update(app, *again->on_press);
    const auto retried = view(app);
    // Once the download has started again, the button carries the "downloading" label.
    EXPECT_NE(ui::find_button(retried, translate(Language::English, "downloading")), nullptr);
    EXPECT_FALSE(ui::has_text(retried, *outcome.failure()));
}

TEST_F(PuzzleDbDownloadTest, TheArchiveBecomesThePuzzleFileAndIsDeleted) {
    const auto d = download("/files/good.zst");
    const Outcome outcome = run(d);
    ASSERT_TRUE(outcome.finished()) << outcome.failure().value_or("");
    const auto texts = outcome.texts();
    ASSERT_FALSE(texts.empty());
    // A progress text is a leading space, a number and a percent sign, at least six characters as
    // in " 0.00%", and the last one is exactly " 100.00%".
    EXPECT_EQ(texts.back(), " 100.00%");
    for (const auto& t : texts) EXPECT_TRUE(t.size() >= 6 && t[0] == ' ' && t.back() == '%') << t;
    EXPECT_EQ(read_file(d.csv_path), *csv_);
    EXPECT_FALSE(fs::exists(d.archive_path));
    // The puzzle folder holds exactly one entry, the CSV itself, with no temporary file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(d.csv_path.parent_path()), fs::directory_iterator()), 1);
}

// Each failure in the player's words; neither a puzzle file nor the archive stays.
TEST_F(PuzzleDbDownloadTest, EveryBrokenDownloadIsToldAndLeavesNothing) {
    const std::string archive = compress(*csv_);
    // The three broken archives: the first half of a good one, an HTML page, and the first half
    // followed by 'x' filler.
    write_file(web_->files.path() / "truncated.zst", archive.substr(0, archive.size() / 2));
    write_file(web_->files.path() / "page.zst", "<html><body>Not the archive</body></html>");
    write_file(web_->files.path() / "damaged.zst",
               archive.substr(0, archive.size() / 2) + std::string(archive.size() / 2, 'x'));

    struct Case {
        const char* name;
        std::string path;
        std::string failure;
        // The defaults are a 4 GiB output cap (4 << 30 = 4294967296 bytes) and a 60-second stall
        // timeout; individual cases override them.
        std::uint64_t cap = std::uint64_t{4} << 30;
        std::chrono::seconds stall{60};
    };
    // The expected short-body text assumes the short route sends the first half of good.zst. For a
    // 10,000-byte archive, missing is 5000 and {:.0f} of 5000 / 1024 ≈ 4.88 prints "5 KB".
    const std::uint64_t missing = archive.size() - archive.size() / 2;
    // The last case uses the good archive with a 4096-byte cap, so decompression must stop once
    // the CSV grows past it.
    const Case cases[] = {
        {"a 404 page", "/html404", "Download failed: the server answered HTTP 404."},
        {"a body shorter than its length", "/short/files/good.zst",
         fmt::format("The connection closed before the end ({:.0f} KB missing).",
                     static_cast<double>(missing) / 1024.0)},
        {"no length", "/nolength/files/good.zst",
         "Download failed: the server did not give the archive's size."},
        {"a stalled transfer", "/stall/files/good.zst", "The download stalled for 1 second.",
         std::uint64_t{4} << 30, std::chrono::seconds(1)},
        {"a truncated archive", "/files/truncated.zst",
         "The puzzle archive ends too early; download it again."},
        {"an error page served as the archive", "/files/page.zst",
         "The server did not send a puzzle archive."},
        {"a damaged archive", "/files/damaged.zst", "The puzzle archive is damaged; download it again."},
        {"more output than the cap", "/files/good.zst",
         "The puzzle file would exceed 4096 bytes; decompression stopped.", 4096},
    };
    // All cases share one sandbox, so expect_no_puzzle_file also catches leftovers from earlier
    // cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = download(c.path);
        d.max_output_bytes = c.cap;
        d.stall_timeout = c.stall;
        const Outcome outcome = run(d);
        EXPECT_FALSE(outcome.finished());
        ASSERT_TRUE(outcome.failure()) << "no failure reported";
        EXPECT_EQ(*outcome.failure(), c.failure);
        expect_no_puzzle_file(d);
        EXPECT_FALSE(fs::exists(d.archive_path)) << "the partial archive stayed";
    }
}

// Closing the window in the middle of the download ends the worker and leaves no partial archive.
TEST_F(PuzzleDbDownloadTest, AnInterruptedDownloadLeavesNoArchive) {
    const auto d = download("/stall/files/good.zst");
    // The sink requests a stop as soon as the partial archive has bytes on disk. The stall route
    // keeps the transfer open, so only the stop can end it quickly.
    const auto stop = std::make_unique<std::stop_source>();
    std::vector<Message> messages;
    runtime::Sink<Message> sink{[&](Message m) {
                                    messages.push_back(std::move(m));
                                    // Stopped once the archive has begun on disk.
                                    if (fs::exists(d.archive_path) && fs::file_size(d.archive_path) > 0)
                                        stop->request_stop();
                                    return true;
                                },
                                [&](Message m) {
                                    messages.push_back(std::move(m));
                                    return true;
                                }};
    const auto started = std::chrono::steady_clock::now();
    download_puzzle_db(d, stop->get_token(), sink);
    EXPECT_TRUE(stop->stop_requested()) << "the archive never began";
    // The worker must return within 30 seconds of starting, which shows the stop ended it.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
    EXPECT_FALSE(fs::exists(d.archive_path));
    expect_no_puzzle_file(d);
    // Every message must be progress without the failed flag: a stopped download reports no
    // failure.
    for (const Message& m : messages) {
        const auto* p = std::get_if<msg::PuzzleDbDownloadProgress>(&m);
        EXPECT_TRUE(p && !p->failed) << "a stop is no failure to tell";
    }
}

TEST_F(PuzzleDbDownloadTest, AnEarlierPartialArchiveIsOverwritten) {
    const auto d = download("/files/good.zst");
    // 1 MiB of 'j' already sits where the archive goes. The CSV must still match exactly, so the
    // worker must not keep or append to those bytes.
    write_file(d.archive_path, std::string(1 << 20, 'j'));
    const Outcome outcome = run(d);
    ASSERT_TRUE(outcome.finished()) << outcome.failure().value_or("");
    EXPECT_EQ(read_file(d.csv_path), *csv_);
}

TEST_F(PuzzleDbDownloadTest, TheWorkerRunsWhileTheDownloadIsOnAndAFailureOffersItAgain) {
    // The worker is present exactly while the subscription list holds the id "puzzle-db-download".
    const auto has_worker = [](const App& app) {
        const auto subs = subscription(app);
        return std::any_of(subs.begin(), subs.end(),
                           [](const auto& s) { return s.id == "puzzle-db-download"; });
    };
    App app;
    EXPECT_FALSE(has_worker(app));
    // Starting returns no task; the work comes from the subscription that
    // app.puzzle_db_downloading now enables.
    EXPECT_TRUE(update(app, msg::StartPuzzleDbDownload{}).is_none());
    EXPECT_TRUE(app.puzzle_db_downloading);
    EXPECT_TRUE(has_worker(app));

    update(app, msg::PuzzleDbDownloadProgress{" 12.50%"});
    EXPECT_EQ(app.download_status_text, " 12.50%");
    EXPECT_TRUE(app.puzzle_db_downloading);

    // A failed progress message ends the download: the flag clears and the worker's subscription
    // disappears, while the text stays for the dialog.
    update(app, msg::PuzzleDbDownloadProgress{"Download failed: HTTP 404", true});
    EXPECT_EQ(app.download_status_text, "Download failed: HTTP 404");
    EXPECT_FALSE(app.puzzle_db_downloading);
    EXPECT_FALSE(has_worker(app));

    update(app, msg::StartPuzzleDbDownload{});
    // Success also clears the flag and records that the puzzle database now exists.
    update(app, msg::PuzzleDbDownloaded{});
    EXPECT_FALSE(app.puzzle_db_downloading);
    EXPECT_TRUE(app.puzzle_db_exists);
    EXPECT_FALSE(has_worker(app));
}

}  // namespace
}  // namespace velmora
