/*
 * Checks that every network feature (engine download, puzzle archive, update check, game
 * downloads, reports) works when fetched from an https loopback server signed by a test CA, and
 * fails with kInsecure when that server redirects to a plain http loopback server. The suite
 * fixture starts three servers once: a plain one that serves the files and logs each request, a
 * direct https one that serves the same files, and an https one that redirects every request to
 * the plain one. Each test runs a direct pass and then a redirected pass. The redirected pass
 * checks that the message reaches the app state and the view, and that the plain server logged no
 * request.
 */
#include <gtest/gtest.h>
#include <zstd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/boot.h"
#include "app/update.h"
#include "app/update_check.h"
#include "app/view.h"
#include "board/chess_engine_downloader.h"
#include "games/dashboard.h"
#include "games/downloads.h"
#include "games/report_controller.h"
#include "puzzles/download_db.h"
#include "runtime/sha256.h"
#include "settings/config.h"
#include "support/app_fixtures.h"
#include "support/loopback_server.h"
#include "support/temp_folder.h"
#include "support/test_ca.h"
#include "ui/query.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// The exact text that each feature must put in its state field and on screen when a redirect
// leaves https.
constexpr const char* kInsecure = "The server redirected to an insecure address.";

// Builds the puzzle archive: the buffer is first sized by ZSTD_compressBound, the worst case for
// this input, and is then cut to the byte count ZSTD_compress returns, at level 3.
std::string zstd(const std::string& bytes) {
    std::string out(ZSTD_compressBound(bytes.size()), '\0');
    out.resize(ZSTD_compress(out.data(), out.size(), bytes.data(), bytes.size(), 3));
    return out;
}

// Every request the program makes, started on an https server of a test CA: served there, it works;
// sent on by that server to a plain http one, it is refused before anything is asked there, and the
// player is told where they acted.
class SecureRedirect : public ::testing::Test {
  protected:
    // Runs once for the whole suite, so the servers and files outlive every test; SetUp then
    // checks, for each test, that they came up.
    static void SetUpTestSuite() {
        ca_ = new test::TestCa;
        files_ = new test::TempFolder;
        test::write_file(*files_ / "sf", engine());
        // The digest file holds the hex SHA-256 of exactly the bytes served as sf, then two spaces
        // and the name, so the direct download matches its published digest.
        runtime::Sha256 sha;
        sha.update(engine());
        test::write_file(*files_ / "sf.sha256", sha.hex_digest() + "  sf\n");
        // A one-row CSV with the header row that the puzzle import reads, compressed so the
        // download also passes through decompression.
        test::write_file(*files_ / "puzzles.zst",
                         zstd("PuzzleId,FEN,Moves,Rating,RatingDeviation,Popularity,NbPlays,Themes,GameUrl,"
                              "OpeningTags\np1,8/8/8/8/8/8/8/K6k w - - 0 1,a1a2 h1h2,1500,80,90,100,endgame,"
                              "https://lichess.org/x,\n"));
        // A version manifest for the update check; the direct pass expects update_info to be set
        // from it.
        test::write_file(
            *files_ / "version.json",
            R"({"latest_version": "9.0.0", "force_update": false, "downloads": )"
            R"({"windows_x64": "https://x/w64", "windows_x86": "w", "linux": "l", "mac": "m"}})");
        // --log-all makes the plain server record every request, which
        // expect_nothing_asked_in_the_clear drains and inspects.
        plain_ = new test::LoopbackServer({"--log-all", "--files", files_->path().string()});
        // Both https servers get the test CA's arguments, so they present certificates of that CA.
        std::vector<std::string> tls = ca_->server_args();
        tls.insert(tls.end(), {"--files", files_->path().string()});
        direct_ = new test::LoopbackServer(tls);
        // The same vector is extended, so the redirecting server gets the CA and file arguments
        // plus --redirect-all; direct_ must be created before this append, or it would redirect
        // too.
        tls.insert(tls.end(), {"--redirect-all", plain_->base_url()});
        redirecting_ = new test::LoopbackServer(tls);
    }
    // Deletes in reverse order of creation, so the redirecting server goes before the plain server
    // it points at.
    static void TearDownTestSuite() {
        delete redirecting_;
        delete direct_;
        delete plain_;
        delete files_;
        delete ca_;
    }
    // Each test gets a fresh sandbox; take_requests clears whatever an earlier test left on the
    // plain server, so the checks see only this test's traffic.
    void SetUp() override {
        ASSERT_TRUE(ca_->made()) << ca_->error();
        ASSERT_TRUE(plain_->running() && direct_->running() && redirecting_->running());
        plain_->take_requests();
        // The engine download writes to the relative path bin/sf18.exe, so that folder must exist.
        fs::create_directories("bin");
        // A stub script, so the configured engine path names an existing file and boot shows the
        // main screens rather than the engine dialog.
        std::ofstream(sandbox.path() / "engine") << "#!/bin/sh\n";
        config = default_settings();
        config.engine_path = (sandbox.path() / "engine").string();
        // Saved, so code that reloads the settings file sees the same engine path as config.
        save_settings(config);
    }

    // Rebuilt on each call; the same 65536 bytes are served, hashed for the digest and compared
    // after download.
    static std::string engine() { return std::string(64 * 1024, 'e'); }
    // Base URL, with scheme https, of whichever server the current pass uses.
    static std::string https(bool redirected) { return (redirected ? redirecting_ : direct_)->base("https"); }

    // Runs `task`'s jobs and what their answers start, to the end.
    void run(App& app, Task task) {
        // Recursive: each message from a finished job goes to update, and the task that update
        // returns is run the same way until no jobs remain.
        for (auto& m : test::run_jobs(std::move(task))) run(app, update(app, std::move(m)));
    }

    // The plain server saw nothing of it.
    static void expect_nothing_asked_in_the_clear() {
        // take_requests also empties the log, so a second call in the same test sees only the
        // traffic since the first.
        EXPECT_TRUE(plain_->take_requests().empty()) << "a request went out over http";
    }

    test::Sandbox sandbox;
    TessaroConfig config;
    static inline test::TestCa* ca_ = nullptr;
    static inline test::TempFolder* files_ = nullptr;
    static inline test::LoopbackServer* plain_ = nullptr;
    static inline test::LoopbackServer* direct_ = nullptr;
    static inline test::LoopbackServer* redirecting_ = nullptr;
};

// The engine executable, its size probe and its published digest.
TEST_F(SecureRedirect, TheEngineDownload) {
    // Each pass removes the file first, so a copy left by the direct pass cannot spoil the absence
    // check.
    for (const bool redirected : {false, true}) {
        SCOPED_TRACE(redirected ? "redirected to http" : "served on https");
        fs::remove("bin/sf18.exe");
        App app = boot(true, config);
        // Puts the install state into progress before the download events are fed in.
        on_engine_install(app, engine_download_msg::StartRequested{});
        // Runs the download in place; the callback forwards every event to the app's install
        // handler and returns true.
        download_engine({https(redirected) + "/files/sf", fs::path("bin") / "sf18.exe"}, {},
                        [&](EngineDownloadEvent e) {
                            on_engine_install(app, std::move(e));
                            return true;
                        });
        if (!redirected) {
            EXPECT_EQ(test::read_file("bin/sf18.exe"), engine());
            continue;
        }
        EXPECT_FALSE(fs::exists("bin/sf18.exe"));
        EXPECT_EQ(app.engine_download.error_text, std::optional<std::string>(kInsecure));
        // With no engine path, the view shows the engine dialog, which is where the failure text
        // is drawn.
        app.settings.engine_path.reset();
        EXPECT_TRUE(ui::has_text(view(app), std::string("❌ Verification failure: ") + kInsecure));
        expect_nothing_asked_in_the_clear();
    }
}

TEST_F(SecureRedirect, ThePuzzleArchive) {
    for (const bool redirected : {false, true}) {
        SCOPED_TRACE(redirected ? "redirected to http" : "served on https");
        App app = boot(false, config);
        update(app, msg::StartPuzzleDbDownload{});
        PuzzleDbDownload d;
        d.url = https(redirected) + "/files/puzzles.zst";
        d.archive_path = sandbox.path() / "archive.zst";
        // A different CSV name for each pass, so the redirected pass cannot find the direct pass's
        // output.
        d.csv_path = sandbox.path() / (redirected ? "redirected.csv" : "direct.csv");
        std::vector<Message> messages;
        // Both callbacks of the sink collect into messages, so every message of either kind is
        // replayed to update after the download returns.
        const runtime::Sink<Message> sink{[&](Message m) {
                                              messages.push_back(std::move(m));
                                              return true;
                                          },
                                          [&](Message m) {
                                              messages.push_back(std::move(m));
                                              return true;
                                          }};
        download_puzzle_db(d, {}, sink);
        for (auto& m : messages) update(app, std::move(m));
        // The CSV exists only when the archive was fetched and unpacked.
        EXPECT_EQ(fs::exists(d.csv_path), !redirected);
        if (!redirected) continue;
        EXPECT_TRUE(ui::has_text(view(app), kInsecure));
        expect_nothing_asked_in_the_clear();
    }
}

TEST_F(SecureRedirect, TheUpdateCheck) {
    for (const bool redirected : {false, true}) {
        SCOPED_TRACE(redirected ? "redirected to http" : "served on https");
        App app = boot(true, config);
        run(app, check_for_update(https(redirected) + "/files"));
        EXPECT_EQ(app.update_info.has_value(), !redirected);
    }
    // Checked once after both passes, because the direct pass must not touch the plain server
    // either.
    expect_nothing_asked_in_the_clear();
}

TEST_F(SecureRedirect, TheGameDownloads) {
    for (const bool redirected : {false, true}) {
        SCOPED_TRACE(redirected ? "redirected to http" : "served on https");
        App app = boot(true, config);
        // Both accounts must be set so that each fetch has a user to ask for; the test server's
        // base stands in for the services' addresses.
        app.lichess_username = "ana";
        app.chesscom_username = "bob";
        run(app, on_fetch_lichess_games(app, https(redirected)));
        run(app, on_fetch_chesscom_games(app, https(redirected)));
        if (!redirected) {
            EXPECT_EQ(app.lichess_status, "Games fetched successfully! Loading into PGN...");
            EXPECT_EQ(app.chesscom_status, "Chess.com games loaded!");
            continue;
        }
        const auto page = download_games_page(app);
        EXPECT_EQ(app.lichess_status, kInsecure);
        EXPECT_EQ(app.chesscom_status, kInsecure);
        EXPECT_TRUE(ui::has_text(page, kInsecure));
        expect_nothing_asked_in_the_clear();
    }
}

TEST_F(SecureRedirect, TheReports) {
    for (const bool redirected : {false, true}) {
        SCOPED_TRACE(redirected ? "redirected to http" : "served on https");
        App app = boot(true, config);
        app.lichess_id = "ana";
        app.chesscom_id = "carla";
        ReportServices services;
        const std::string base = https(redirected);
        services.lichess = services.chesscom = base;
        // A fixed clock, so the report asks for the same period on every run.
        services.now = [] { return std::chrono::sys_days{std::chrono::year{2026} / 3 / 31}; };
        // Unlike run, this applies the jobs' answers once and does not follow any task that update
        // returns.
        for (auto& m : test::run_jobs(report_update(app, report_msg::GenerateReport{}, services)))
            update(app, std::move(m));
        EXPECT_EQ(app.lichess_report.has_value(), !redirected);
        EXPECT_EQ(app.chesscom_report.has_value(), !redirected);
        if (!redirected) continue;
        EXPECT_TRUE(ui::has_text(report_dashboard(app), std::string("No Lichess report for \"ana\": ") +
                                                            kInsecure +
                                                            " No Chess.com "
                                                            "report for \"carla\": " +
                                                            kInsecure));
        expect_nothing_asked_in_the_clear();
    }
}

}  // namespace
}  // namespace velmora
