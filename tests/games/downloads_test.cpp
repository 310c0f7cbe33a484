/*
 * Exercises the Lichess and Chess.com downloads against a loopback server, from the HTTP requests
 * they send to what the download page and App show afterwards. Lichess answers are streamed into a
 * ".part" file and moved over the colour's .pgn file, while Chess.com months are gathered in
 * memory and stored scrambled in a .dat file; in both, any failure keeps the previous file. The
 * Downloads fixture gives each test a sandbox data folder and an App booted from saved settings,
 * and run() drives a task's jobs through update until nothing is left, so the app's whole answer
 * can be checked. Other tests cover cancellation through a stop token, read-only and full disks
 * inside a private mount, late answers and status colours.
 */
#include "games/downloads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "app/boot.h"
#include "app/update.h"
#include "games/game_collection.h"
#include "runtime/headless.h"
#include "runtime/scramble.h"
#include "settings/config.h"
#include "support/app_fixtures.h"
#include "support/loopback_server.h"
#include "support/private_mount.h"
#include "support/temp_folder.h"
#include "ui/ui.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using Request = test::LoopbackServer::Request;

using test::read_file;

using test::write_file;

// Counts occurrences of `piece`, resuming one character past each match, so overlapping matches
// are counted too; the tests use it to count "[Event " tags, one per game.
std::size_t count_of(const std::string& text, const std::string& piece) {
    std::size_t n = 0;
    for (std::size_t pos = text.find(piece); pos != std::string::npos; pos = text.find(piece, pos + 1)) ++n;
    return n;
}

// Request paths in the order the server received them.
std::vector<std::string> paths(const std::vector<Request>& requests) {
    std::vector<std::string> out;
    for (const auto& r : requests) out.push_back(r.path);
    return out;
}

class Downloads : public test::LoopbackTest {
  protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        // Downloads write into the data folder, so it has to exist before any fetch.
        fs::create_directories(sandbox.data_folder());
    }

    fs::path data(const std::string& name) const { return sandbox.data_folder() / name; }
    std::string fixture() const {
        // The PGN that successful Lichess fetches are compared with byte for byte.
        return read_file(fs::path(VELMORA_SOURCE_DIR) / "tests/fixtures/reports/lichess-ana.pgn");
    }

    // settings.json naming `database`, as a user's earlier choice left it.
    void settings_with(const std::string& database) {
        // Saves these settings to settings.json and boots from them, then mirrors the database
        // path into app.settings and the settings page so tests can see whether a download changed
        // either.
        TessaroConfig config = default_settings();
        config.pgn_database_path = database;
        config.engine_limit = "depth 22";
        save_settings(config);
        app = boot(true, config);
        app.settings = config;
        app.settings_page.pgn_path = database;
    }

    // Runs the jobs of `task` and feeds their answers back, until nothing is left.
    void run(Task task) {
        // Depth first: every message a job returns goes through update, and the task update
        // returns is run in turn before the next message.
        for (auto& m : test::run_jobs(std::move(task))) run(update(app, std::move(m)));
    }

    // Members are destroyed in reverse order, so app goes before sandbox.
    test::Sandbox sandbox;
    App app;
};

TEST_F(Downloads, LichessRequestAsTheServerSeesIt) {
    // The first and third calls must succeed, and the second only has to send its request; the
    // three requests are then read back in order.
    ASSERT_TRUE(fetch_lichess_games(base(), "ana", "white").pgn);
    fetch_lichess_games(base(), "a b/c?d", "black");
    ASSERT_TRUE(fetch_lichess_games(base(), " ana\t\n", "white").pgn);
    const auto requests = server_->take_requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].path, "/api/games/user/ana");
    EXPECT_EQ(requests[0].query, "max=1000&color=white");
    EXPECT_EQ(requests[0].headers.at("User-Agent"), "Velmora/1.0");
    EXPECT_EQ(requests[0].headers.at("Accept"), "application/x-chess-pgn");
    // Space, slash and question mark are percent-encoded so the name stays a single path segment.
    EXPECT_EQ(requests[1].path, "/api/games/user/a%20b%2Fc%3Fd");
    EXPECT_EQ(requests[1].query, "max=1000&color=black");
    EXPECT_EQ(requests[2].path, "/api/games/user/ana") << "the white space around a name is not sent";
}

// A name typed with a space around it is the name: the request, the wait line and the answer's
// words leave the space out.
TEST_F(Downloads, UserNamesAreTrimmedOnBothCards) {
    settings_with("old.pgn");
    app.lichess_username = "missing ";
    app.chesscom_username = "\tunknown ";
    Task lichess = on_fetch_lichess_games(app, base());
    // The wait line is set when the task is made, before its job runs, and already shows the
    // trimmed name.
    EXPECT_EQ(app.lichess_status, "Fetching last 1000 games for missing...");
    run(std::move(lichess));
    run(on_fetch_chesscom_games(app, base()));
    const auto page = download_games_page(app);
    EXPECT_TRUE(ui::has_text(page, "No Lichess user missing."));
    EXPECT_TRUE(ui::has_text(page, "No Chess.com user unknown."));
    EXPECT_EQ(paths(server_->take_requests()),
              (std::vector<std::string>{"/api/games/user/missing", "/pub/player/unknown/games/archives"}));
}

TEST_F(Downloads, LichessGamesAreStoredAsReceived) {
    struct Case {
        const char* color;
        const char* file;
    };
    for (const Case c : {Case{"white", "LichessWhite.pgn"}, Case{"black", "LichessBlack.pgn"}}) {
        const auto games = fetch_lichess_games(base(), "ana", c.color);
        ASSERT_TRUE(games.pgn) << c.color << ": " << games.failure;
        // Both colours receive the same answer, so each file holds exactly the fixture and the
        // returned path names that colour's file.
        EXPECT_EQ(*games.pgn, fixture());
        EXPECT_EQ(games.path, data(c.file).string());
        EXPECT_EQ(games.failure, "");
        EXPECT_EQ(read_file(data(c.file)), fixture());
    }
    // Masking with perms::all drops special bits, leaving owner read and write alone.
    EXPECT_EQ(fs::status(data("LichessWhite.pgn")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(Downloads, LichessFailuresAreToldAndLeaveThePreviousFile) {
    write_file(data("LichessWhite.pgn"), "previous games");
    struct Case {
        std::string user;
        std::string failure;  // its start
    };
    // 3 << 30 is 3,221,225,472 bytes, far over the 32 MB limit; one case announces that length and
    // the other streams without a length.
    const std::string huge = std::to_string(std::uint64_t{3} << 30);
    const Case cases[] = {
        {"missing", "No Lichess user missing."},
        {"limited", "Lichess is limiting requests: try again in a minute."},
        {"broken", "Lichess answered 500."},
        {"unavailable", "Lichess answered 503."},
        {"empty", "No games found for empty."},
        {"garbage", "Failed to fetch. Check username or internet connection."},
        {"nonsense", "No games found for nonsense."},
        {"truncated", "The connection closed before the end ("},
        {"dropped", "Failed to fetch. Check username or internet connection."},
        {"huge-" + huge, "The server's answer is larger than 32 MB."},
        {"huge-" + huge + "-nolength", "The server's answer is larger than 32 MB."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        const FetchedGames games = fetch_lichess_games(base(), c.user, "white");
        EXPECT_FALSE(games.pgn);
        EXPECT_FALSE(games.path);
        // Compared by prefix, as the truncated case appends its own detail.
        EXPECT_TRUE(games.failure.starts_with(c.failure)) << games.failure;
        EXPECT_EQ(read_file(data("LichessWhite.pgn")), "previous games");
        // The folder holds one entry, the previous file: no ".part" file remains after a failure.
        EXPECT_EQ(std::distance(fs::directory_iterator(sandbox.data_folder()), fs::directory_iterator()), 1)
            << "no temporary file is left behind";
    }
    // Port 1 on loopback has no listener, so the connection itself fails.
    EXPECT_EQ(fetch_lichess_games("http://127.0.0.1:1", "ana", "white").failure,
              "Failed to fetch. Check username or internet connection.")
        << "nobody listening";
}

// The answer goes to its file as it comes; closing the window in the middle of it ends the job at
// once and leaves the old file and nothing else.
TEST_F(Downloads, ClosingDuringALichessDownloadKeepsTheOldFile) {
    write_file(data("LichessWhite.pgn"), "previous games");
    struct Quiet {};
    // The runner's update ignores every message, so it only hosts the blocking task whose stop
    // token shutdown triggers.
    runtime::HeadlessRunner<Quiet, std::string> runner(
        Quiet{}, {[](Quiet&, std::string) { return runtime::Task<std::string>::none(); }, {}});
    std::atomic<bool> done{false};
    runner.loop().start(runtime::Task<std::string>::blocking(
        [&, b = base()](std::stop_token stop) {
            fetch_lichess_games(b, "stalled", "white", stop);
            done = true;
            return std::string("fetched");
        },
        "not fetched"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls every 5 ms for up to 20 s until the ".part" file appears, which proves the answer is
    // being written when shutdown comes.
    while (!fs::exists(data("LichessWhite.pgn.part")) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(fs::exists(data("LichessWhite.pgn.part"))) << "the download did not start";
    runner.loop().shutdown();
    // done is true after shutdown, so shutdown waits for the stopped job to return.
    EXPECT_TRUE(done);
    EXPECT_EQ(read_file(data("LichessWhite.pgn")), "previous games");
    EXPECT_FALSE(fs::exists(data("LichessWhite.pgn.part")));
}

TEST_F(Downloads, ChessComWalksTheMonthsNewestFirst) {
    const auto games = fetch_chesscom_games(base(), "bob", 0);
    ASSERT_TRUE(games.pgn) << games.failure;
    const std::string& pgn = *games.pgn;
    // Bob as White, letter case aside: the draw of March, then the win of January; "bobby" is another.
    EXPECT_EQ(count_of(pgn, "[Event "), 2u);
    EXPECT_LT(pgn.find("[Date \"2026.03.01\"]"), pgn.find("[Date \"2026.01.05\"]"));
    EXPECT_EQ(pgn.find("bobby"), std::string::npos);
    EXPECT_EQ(games.path, data("ChessComWhite.dat").string());
    // The stored file is the scrambled text, and read_scrambled_games turns it back into the same
    // PGN.
    EXPECT_EQ(read_file(data("ChessComWhite.dat")), runtime::scramble(pgn));
    EXPECT_EQ(read_scrambled_games(data("ChessComWhite.dat")), pgn);

    const auto requests = server_->take_requests();
    // The archive list comes first, then one request per month from newest to oldest.
    EXPECT_EQ(paths(requests),
              (std::vector<std::string>{"/pub/player/bob/games/archives", "/pub/player/bob/games/2026/05",
                                        "/pub/player/bob/games/2026/04", "/pub/player/bob/games/2026/03",
                                        "/pub/player/bob/games/2026/02", "/pub/player/bob/games/2026/01"}));
    for (const auto& r : requests) {
        EXPECT_EQ(r.headers.at("User-Agent"), "Velmora/1.0") << r.path;
        // Chess.com requests carry the user agent but no Accept header, unlike the Lichess ones.
        EXPECT_EQ(r.headers.count("Accept"), 0u) << r.path;
    }

    // An upper-case name still matches, and colour 1 stores to the Black file.
    const auto black = fetch_chesscom_games(base(), "BOB", 1);
    ASSERT_TRUE(black.pgn);
    EXPECT_EQ(count_of(*black.pgn, "[Event "), 1u);
    EXPECT_NE(black.pgn->find("[White \"y\"]"), std::string::npos);
    EXPECT_EQ(read_scrambled_games(data("ChessComBlack.dat")), *black.pgn);
}

TEST_F(Downloads, ChessComStopsAt1000Games) {
    const auto games = fetch_chesscom_games(base(), "many", 0);
    ASSERT_TRUE(games.pgn);
    const std::string& pgn = *games.pgn;
    EXPECT_EQ(count_of(pgn, "[Event "), 1000u);
    // All 800 of February, then January's first 200 in array order.
    EXPECT_EQ(count_of(pgn, "[Round \"2026.02 #"), 800u);
    EXPECT_NE(pgn.find("[Round \"2026.01 #199\"]"), std::string::npos);
    EXPECT_EQ(pgn.find("[Round \"2026.01 #200\"]"), std::string::npos);
}

TEST_F(Downloads, ChessComFollowsMonthUrlsOnlyOnTheService) {
    const auto games = fetch_chesscom_games(base(), "elsewhere", 0);
    ASSERT_TRUE(games.pgn);
    EXPECT_EQ(count_of(*games.pgn, "[Event "), 1u);
    for (const auto& r : server_->take_requests())
        EXPECT_EQ(r.headers.at("Host"), "127.0.0.1:" + server_->port()) << r.path;
}

TEST_F(Downloads, ChessComFailuresAreToldAndLeaveThePreviousFile) {
    write_file(data("ChessComWhite.dat"), "previous");
    struct Case {
        const char* user;
        const char* failure;
    };
    const Case cases[] = {
        {"broken", "Chess.com answered 500."},
        {"limited", "Chess.com is limiting requests: try again in a minute."},
        {"unknown", "No Chess.com user unknown."},
        {"garbage", "Failed to fetch Chess.com games."},
        {"nolist", "Failed to fetch Chess.com games."},
        {"notalist", "Failed to fetch Chess.com games."},
        {"dropped", "Failed to fetch Chess.com games."},
        {"emptylist", "No games found for emptylist."},
        {"nogames", "No games found for nogames."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        const FetchedGames games = fetch_chesscom_games(base(), c.user, 0);
        EXPECT_FALSE(games.pgn);
        EXPECT_EQ(games.failure, c.failure);
        EXPECT_EQ(read_file(data("ChessComWhite.dat")), "previous");
    }
}

// Storing the games on a read-only folder or a full disk tells the file and why, and the old file
// stays. Lichess games, which go straight to their file, are not loaded then; Chess.com games, put
// together in memory, are.
TEST_F(Downloads, GamesThatCannotBeStoredSayWhere) {
    const fs::path folder = sandbox.data_folder();
    struct Case {
        const char* name;
        test::Disk disk;
        bool lichess;
        const char* file;
        std::string reason;
    };
    const Case cases[] = {
        {"Lichess, read-only", test::Disk::ReadOnly, true, "LichessWhite.pgn",
         "The folder " + folder.string() + " is read-only."},
        {"Lichess, full", test::Disk::Full, true, "LichessWhite.pgn", "No space left on the device."},
        {"Chess.com, read-only", test::Disk::ReadOnly, false, "ChessComWhite.dat",
         "The folder " + folder.string() + " is read-only."},
        {"Chess.com, full", test::Disk::Full, false, "ChessComWhite.dat", "No space left on the device."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings_with("old.pgn");
        const std::string settings_before = read_file(settings_file_path());
        // The child's answer: the failure, whether games came, then the old file as it is after.
        const auto answer = test::with_folder_as(
            c.disk, folder, [&] { write_file(folder / c.file, "previous games"); },
            [&] {
                const FetchedGames games = c.lichess ? fetch_lichess_games(base(), "ana", "white")
                                                     : fetch_chesscom_games(base(), "Bob", 0);
                // Packs the failure, whether games came, whether a path was set, and the old
                // file's text into one newline-separated string; the expected empty third line
                // means no path in any case.
                return games.failure + "\n" + (games.pgn ? "games" : "none") + "\n" +
                       (games.path ? "path" : "") + "\n" + read_file(folder / c.file);
            });
        if (!answer) GTEST_SKIP() << "no mount namespace can be made here";
        const std::string path = (folder / c.file).string();
        const std::string failure = "The games could not be stored in " + path + ": " + c.reason;
        EXPECT_EQ(*answer, failure + "\n" + (c.lichess ? "none" : "games") + "\n\nprevious games");

        // What the card shows of such an answer.
        std::optional<std::string> pgn;
        if (!c.lichess) pgn = fixture();
        if (c.lichess) {
            app.lichess_username = "ana";
            // Starting a fetch against a dead port makes the app's current request; the crafted
            // answer then carries that request's id so update accepts it.
            test::run_jobs(on_fetch_lichess_games(app, "http://127.0.0.1:1"));
            run(update(app, msg::LichessGamesFetched{pgn, std::nullopt, app.lichess_request, failure}));
        } else {
            app.chesscom_username = "Bob";
            test::run_jobs(on_fetch_chesscom_games(app, "http://127.0.0.1:1"));
            run(update(app, msg::ChessComGamesFetched{pgn, std::nullopt, app.chesscom_request, failure}));
        }
        const auto page = download_games_page(app);
        // Lichess shows only the failure, while Chess.com games still load and the failure follows
        // the success line.
        const std::string shown = c.lichess ? failure : "Chess.com games loaded! " + failure;
        const auto* line = ui::find_text(page, shown);
        ASSERT_NE(line, nullptr) << (c.lichess ? app.lichess_status : app.chesscom_status);
        EXPECT_EQ(line->props.color, ui::rgb(0.8f, 0.2f, 0.2f));
        // Neither failure changes the database path on the page or in settings.json.
        EXPECT_EQ(app.loaded_games.size(), c.lichess ? 0u : 2u);
        EXPECT_EQ(app.settings_page.pgn_path, "old.pgn");
        EXPECT_EQ(read_file(settings_file_path()), settings_before);
    }
}

TEST_F(Downloads, BlankUserNamesAreRefusedWithoutARequest) {
    settings_with("old.pgn");
    app.lichess_username = " \t ";
    app.chesscom_username = "";
    // A blank or whitespace-only name yields no job and no request, and leaves the fetching flags
    // down.
    EXPECT_TRUE(test::run_jobs(update(app, msg::FetchLichessGames{})).empty());
    EXPECT_TRUE(test::run_jobs(update(app, msg::FetchChessComGames{})).empty());
    EXPECT_EQ(app.lichess_status, "Please enter a Lichess username.");
    EXPECT_EQ(app.chesscom_status, "Please enter a Chess.com username.");
    EXPECT_FALSE(app.lichess_fetching);
    EXPECT_FALSE(app.chesscom_fetching);
    EXPECT_TRUE(server_->take_requests().empty());
}

TEST_F(Downloads, LichessDownloadLoadsTheGamesAndBecomesTheDatabase) {
    settings_with("old.pgn");
    const std::string settings_before = read_file(settings_file_path());
    app.page = Page::DownloadGames;
    update(app, msg::LichessUsernameChanged{"ana"});
    Task job = on_fetch_lichess_games(app, base());
    EXPECT_TRUE(app.lichess_fetching);
    EXPECT_EQ(app.lichess_status, "Fetching last 1000 games for ana...");
    EXPECT_TRUE(
        ui::has_text(download_games_page(app), "⏳ Fetching games from Lichess APIs... Please wait..."));
    // Switching colour mid-download does not change the target: the White file is written and no
    // Black file appears.
    update(app, msg::LichessColorChanged{1});  // while the download runs
    run(std::move(job));

    EXPECT_FALSE(app.lichess_fetching);
    EXPECT_EQ(app.lichess_status, "Games fetched successfully! Loading into PGN...");
    EXPECT_EQ(app.page, Page::Explorer);
    EXPECT_EQ(app.library_pgn_text, fixture());
    EXPECT_EQ(app.loaded_games.size(), 2u);
    // The parsed games are installed both as the loaded list and as the database's games.
    EXPECT_EQ(app.pgn_db_games, app.loaded_games);
    // The file the job wrote, whatever colour is shown now.
    const std::string path = data("LichessWhite.pgn").string();
    EXPECT_FALSE(fs::exists(data("LichessBlack.pgn")));
    EXPECT_EQ(app.settings_page.pgn_path, path);
    EXPECT_EQ(app.settings.pgn_database_path, path);
    const auto saved = read_settings_file();
    ASSERT_EQ(saved.state, SettingsFileState::Read);
    // The saved settings must equal the earlier ones with only the database path replaced.
    TessaroConfig expected = parse_settings(settings_before).config;
    expected.pgn_database_path = path;
    EXPECT_EQ(saved.config, expected);
}

TEST_F(Downloads, FailedDownloadChangesNothingButTheStatus) {
    settings_with("old.pgn");
    write_file(data("LichessWhite.pgn"), "previous games");
    const std::string settings_before = read_file(settings_file_path());
    // Starting from another page shows that a failure leaves the current page alone.
    app.page = Page::AboutApp;
    struct Case {
        const char* user;
        const char* status;
    };
    const Case cases[] = {
        {"missing", "No Lichess user missing."},
        {"limited", "Lichess is limiting requests: try again in a minute."},
        {"broken", "Lichess answered 500."},
        {"empty", "No games found for empty."},
        {"garbage", "Failed to fetch. Check username or internet connection."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        app.lichess_username = c.user;
        run(on_fetch_lichess_games(app, base()));
        EXPECT_EQ(app.lichess_status, c.status);
        EXPECT_TRUE(ui::has_text(download_games_page(app), c.status));
        EXPECT_FALSE(app.lichess_fetching);
        EXPECT_EQ(app.page, Page::AboutApp);
        EXPECT_EQ(app.settings_page.pgn_path, "old.pgn");
        EXPECT_EQ(read_file(settings_file_path()), settings_before);
        EXPECT_EQ(read_file(data("LichessWhite.pgn")), "previous games");
    }
}

TEST_F(Downloads, UnwritableFileKeepsTheOldDatabasePath) {
    settings_with("old.pgn");
    const std::string settings_before = read_file(settings_file_path());
    // A directory under the target name makes the final rename fail, while the games are still in
    // memory.
    fs::create_directory(data("LichessWhite.pgn"));  // the rename over it fails
    app.lichess_username = "ana";
    run(on_fetch_lichess_games(app, base()));
    EXPECT_EQ(app.lichess_status,
              "Games fetched successfully! Loading into PGN... The games could not be stored in " +
                  data("LichessWhite.pgn").string() + ": Is a directory.");
    EXPECT_FALSE(fs::exists(data("LichessWhite.pgn.part")));
    EXPECT_EQ(app.loaded_games.size(), 2u);  // loaded from memory
    EXPECT_EQ(app.settings_page.pgn_path, "old.pgn");
    EXPECT_EQ(app.settings.pgn_database_path, "old.pgn");
    EXPECT_EQ(read_file(settings_file_path()), settings_before);
}

TEST_F(Downloads, ChessComDownloadKeepsTheStatusWhileRunning) {
    settings_with("old.pgn");
    app.page = Page::DownloadGames;
    app.chesscom_status = "earlier text";
    app.chesscom_username = "Bob";
    app.chesscom_color = 0;
    Task job = on_fetch_chesscom_games(app, base());
    EXPECT_TRUE(app.chesscom_fetching);
    // Unlike Lichess, starting a Chess.com fetch leaves the earlier status text until the answer
    // arrives.
    EXPECT_EQ(app.chesscom_status, "earlier text");
    run(std::move(job));
    EXPECT_EQ(app.chesscom_status, "Chess.com games loaded!");
    EXPECT_EQ(app.page, Page::Explorer);
    EXPECT_EQ(app.loaded_games.size(), 2u);
    const std::string path = data("ChessComWhite.dat").string();
    EXPECT_EQ(app.settings_page.pgn_path, path);
    EXPECT_EQ(read_settings_file().config.pgn_database_path, path);

    app.chesscom_username = "nogames";
    run(on_fetch_chesscom_games(app, base()));
    EXPECT_EQ(app.chesscom_status, "No games found for nogames.");
    EXPECT_EQ(read_settings_file().config.pgn_database_path, path);
    // The failed second fetch left the stored file holding the first user's games.
    EXPECT_EQ(read_scrambled_games(path)->find("[White \"Bob\"]") != std::string::npos, true);
}

// The player went on while the games came: they are installed, but the page and game the player
// went on to stay; an answer to a download no longer running changes nothing.
TEST_F(Downloads, ALateAnswerLeavesWhereThePlayerWent) {
    settings_with("old.pgn");
    app.page = Page::DownloadGames;
    app.mode = BoardMode::Analysis;
    app.explorer_on = false;
    app.lichess_username = "ana";
    // The job's single answer is captured before the player moves on.
    std::vector<Message> answers = test::run_jobs(on_fetch_lichess_games(app, base()));
    ASSERT_EQ(answers.size(), 1u);
    const Message answer = answers[0];

    update(app, msg::SelectPage{Page::Notation});
    for (const char* san : {"d4", "d5"}) update(app, msg::PlayMoveText{san});
    // A copy of the app to compare the game afterwards.
    const App playing = app;
    run(update(app, Message(answer)));
    EXPECT_EQ(app.lichess_status, "Games fetched successfully! Loading into PGN...");
    EXPECT_EQ(app.loaded_games.size(), 2u);
    EXPECT_EQ(app.page, Page::Notation);
    EXPECT_EQ(app.game.position_history, playing.game.position_history);
    EXPECT_EQ(app.game.english_moves, playing.game.english_moves);

    // The same answer again: its download is over.
    const App installed = app;
    run(update(app, Message(answer)));
    // Applying the same answer a second time leaves the app equal to its state after the first.
    EXPECT_EQ(app, installed);
}

// Failures are drawn in red, successes in green (each made readable on the card).
TEST_F(Downloads, StatusLinesSayFailureInRed) {
    constexpr bool red = true, green = false;
    settings_with("old.pgn");
    struct Case {
        const char* name;
        void (*enter)(App&);
        const char* status;
        bool failure;
    };
    const Case cases[] = {
        {"Chess.com without games", [](App& a) { a.chesscom_username = "nogames"; },
         "No games found for nogames.", red},
        {"Chess.com unknown", [](App& a) { a.chesscom_username = "nobody"; }, "No Chess.com user nobody.",
         red},
        {"Chess.com games", [](App& a) { a.chesscom_username = "Bob"; }, "Chess.com games loaded!", green},
        {"Lichess unknown", [](App& a) { a.lichess_username = "missing"; }, "No Lichess user missing.", red},
        {"Lichess games", [](App& a) { a.lichess_username = "ana"; },
         "Games fetched successfully! Loading into PGN...", green},
        {"a blank name", [](App& a) { a.lichess_username = std::string(" "); },
         "Please enter a Lichess username.", red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both names are cleared each case so an earlier case's name cannot choose the service.
        app.lichess_username.clear();
        app.chesscom_username.clear();
        c.enter(app);
        // Which service runs depends on which name is set; the blank-name case has neither set and
        // so goes through the Lichess path.
        if (!app.chesscom_username.empty())
            run(on_fetch_chesscom_games(app, base()));
        else
            run(on_fetch_lichess_games(app, base()));
        const auto page = download_games_page(app);
        const auto* shown = ui::find_text(page, c.status);
        ASSERT_NE(shown, nullptr);
        ASSERT_TRUE(shown->props.color);
        // Red versus green is judged by the red channel exceeding the green one.
        EXPECT_EQ(shown->props.color->r > shown->props.color->g, c.failure);
    }
}

TEST_F(Downloads, PageShowsBothCardsAndSendsTheirMessages) {
    settings_with("old.pgn");
    const auto page = download_games_page(app);
    for (const char* t :
         {"Lichess Game Fetcher", "Chess.com Game Fetcher", "Lichess Username:", "Chess.com Username:",
          "Download Lichess games directly into your local PGN library database.",
          "Download your historical Chess.com games instantly into custom PGN structures."})
        EXPECT_TRUE(ui::has_text(page, t)) << t;
    const auto* fetch = ui::find_button(page, "📥 Fetch & Analyze Games");
    ASSERT_NE(fetch, nullptr);
    // Each card's fetch button sends its own fetch message.
    EXPECT_EQ(fetch->on_press, Message(msg::FetchLichessGames{}));
    const auto* chesscom = ui::find_button(page, "📥 Fetch Chess.com Games");
    ASSERT_NE(chesscom, nullptr);
    EXPECT_EQ(chesscom->on_press, Message(msg::FetchChessComGames{}));

    app.chesscom_fetching = true;
    app.chesscom_status = "Chess.com games loaded!";
    const auto running = download_games_page(app);
    // While a Chess.com fetch runs, its button is replaced by the wait line and the status text
    // stays shown.
    EXPECT_EQ(ui::find_button(running, "📥 Fetch Chess.com Games"), nullptr);
    EXPECT_TRUE(ui::has_text(running, "⏳ Connecting to Chess.com server pipelines..."));
    EXPECT_TRUE(ui::has_text(running, "Chess.com games loaded!"));
}

}  // namespace
}  // namespace velmora
