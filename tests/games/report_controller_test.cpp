/*
 * Tests of the player-report controller against a loopback HTTP server. The fetch functions are
 * called directly to check request paths, headers, Chess.com month stepping and error texts.
 * GenerateReport and other report messages go through report_update, whose task run_jobs executes,
 * collecting one message per started source. Feeding those back through update completes the
 * request, and the dashboard view is then searched for status texts and report columns.
 */
#include "games/report_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/boot.h"
#include "app/update.h"
#include "app/view.h"
#include "games/dashboard.h"
#include "support/app_fixtures.h"
#include "support/loopback_server.h"
#include "support/temp_folder.h"
#include "ui/ui.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using namespace report_msg;

// Midday UTC of the given calendar day.
system_clock::time_point utc(int y, unsigned m, unsigned d) {
    return sys_days{year{y} / month{m} / day{d}} + hours{12};
}

using test::read_file;

// Each test gets a booted App, a file sandbox and services aimed at the fixture's server; base_
// keeps that address so cases can restore it.
class Reports : public test::LoopbackTest {
  protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        app = boot(true);
        services.lichess = base_;
        services.chesscom = base_;
        // A fixed clock makes the Chess.com months asked the same on every run.
        services.now = [] { return utc(2026, 3, 31); };
    }

    // report_update may change app at once and returns the task holding the download jobs.
    Task send(ReportMessage m) { return report_update(app, std::move(m), services); }

    test::Sandbox sandbox;
    App app;
    ReportServices services;
    std::string base_ = base();
};

TEST_F(Reports, LichessReportRequestAndFigures) {
    // The fixture's games for "ana" give one win and one loss; exactly one request asks for at
    // most 500 games with openings, as PGN.
    const auto report = fetch_report_lichess(base(), "ana").report;
    ASSERT_TRUE(report);
    EXPECT_EQ(report->source, "Lichess");
    EXPECT_EQ(report->wins, 1u);    // as White against Anand
    EXPECT_EQ(report->losses, 1u);  // as Black against Anand
    const auto requests = server_->take_requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/api/games/user/ana");
    EXPECT_EQ(requests[0].query, "max=500&opening=true");
    EXPECT_EQ(requests[0].headers.at("User-Agent"), "Velmora");
    EXPECT_EQ(requests[0].headers.at("Accept"), "application/x-chess-pgn");

    fetch_report_lichess(base(), "ana lee");
    EXPECT_EQ(server_->take_requests().at(0).path, "/api/games/user/ana%20lee");

    // Ids as player_ids.txt or the dashboard's boxes may hold them.
    EXPECT_TRUE(fetch_report_lichess(base(), " ana\n").report);
    // Whitespace around an id is trimmed before it enters the path, for both sources.
    EXPECT_EQ(server_->take_requests().at(0).path, "/api/games/user/ana");
    EXPECT_TRUE(fetch_report_chesscom(base(), "\tcarla ", utc(2026, 3, 31)).report);
    EXPECT_TRUE(server_->take_requests().at(0).path.starts_with("/pub/player/carla/games/"));
}

TEST_F(Reports, LichessAnswers) {
    struct Case {
        const char* id;
        bool report;
        const char* error;  // its start
    };
    // Each id makes the server answer differently; error holds only the expected start, and an
    // empty start matches any reason, so truncated and dropped answers need only give one.
    const Case cases[] = {
        {"missing", false, "No Lichess user missing."},
        {"limited", false, "Lichess is limiting requests: try again in a minute."},
        {"broken", false, "Lichess answered 500."},
        {"unavailable", false, "Lichess answered 503."},
        {"garbage", false, "the answer is not text"},
        {"truncated", false, ""},
        {"dropped", false, ""},
        {"empty", true, ""},     // a player without games
        {"nonsense", true, ""},  // a text without games
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const auto [report, error, status] = fetch_report_lichess(base(), c.id);
        EXPECT_EQ(report.has_value(), c.report);
        EXPECT_EQ(error.empty(), c.report) << error;  // a reason whenever there is no report
        EXPECT_TRUE(error.starts_with(c.error)) << error;
        if (report) {
            EXPECT_EQ(report->total_games, 0u);
        }
    }
}

TEST_F(Reports, ChessComStepsBackOneCalendarMonthAtATime) {
    struct Case {
        system_clock::time_point now;
        std::vector<std::string> months;
    };
    // Twelve months are asked, the current one first, stepping back one calendar month each; the
    // first day of a month asks the same months as its last day.
    const Case cases[] = {
        {utc(2026, 3, 31),
         {"2026/03", "2026/02", "2026/01", "2025/12", "2025/11", "2025/10", "2025/09", "2025/08", "2025/07",
          "2025/06", "2025/05", "2025/04"}},
        {utc(2026, 3, 1),
         {"2026/03", "2026/02", "2026/01", "2025/12", "2025/11", "2025/10", "2025/09", "2025/08", "2025/07",
          "2025/06", "2025/05", "2025/04"}},
    };
    for (const auto& c : cases) {
        const auto report = fetch_report_chesscom(base(), "carla", c.now).report;
        ASSERT_TRUE(report);
        EXPECT_EQ(report->source, "Chess.com");
        EXPECT_EQ(report->wins, 2u);    // March, as White
        EXPECT_EQ(report->losses, 1u);  // January, as Black ("Carla")
        std::vector<std::string> asked;
        for (const auto& r : server_->take_requests()) {
            EXPECT_EQ(r.headers.at("User-Agent"), "Velmora") << r.path;
            // Chess.com requests carry no Accept header, unlike Lichess ones.
            EXPECT_EQ(r.headers.count("Accept"), 0u) << r.path;
            ASSERT_TRUE(r.path.starts_with("/pub/player/carla/games/") && r.path.ends_with("/pgn")) << r.path;
            // "/pub/player/carla/games/" is 24 characters, so the next 7 are "YYYY/MM".
            asked.push_back(r.path.substr(24, 7));
        }
        EXPECT_EQ(asked, c.months);
    }
}

TEST_F(Reports, ChessComStopsPast499Games) {
    // After the first month 300 games is not past 499, so a second month is asked; 600 is past it,
    // so fetching stops and the report counts 500.
    const auto report = fetch_report_chesscom(base(), "busy", utc(2026, 3, 31)).report;
    ASSERT_TRUE(report);
    EXPECT_EQ(report->total_games, 500u);
    EXPECT_EQ(server_->take_requests().size(), 2u);  // 300 games in each month
}

TEST_F(Reports, ChessComMonthsWithoutGamesGiveNoReport) {
    struct Case {
        const char* id;
        const char* error;
    };
    // Both ids go through all 12 months yet end with different reasons.
    const Case cases[] = {{"quiet", "no games in the last 12 months"},
                          {"unknown", "No Chess.com user unknown."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const ReportOutcome outcome = fetch_report_chesscom(base(), c.id, utc(2026, 6, 15));
        EXPECT_FALSE(outcome.report);
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_EQ(server_->take_requests().size(), 12u);
    }
}

TEST_F(Reports, BlankIdsAreRefusedAndClearEarlierReports) {
    // Reports present beforehand must be cleared; a whitespace-only id counts as blank, so no job
    // starts and the server sees no request.
    app.lichess_report = PlayerReport{};
    app.chesscom_report = PlayerReport{};
    app.lichess_id = "  ";
    app.chesscom_id = "";
    EXPECT_TRUE(test::run_jobs(send(GenerateReport{})).empty());
    EXPECT_EQ(app.report_status, "Please enter at least one Lichess or Chess.com ID.");
    EXPECT_FALSE(app.report_loading);
    EXPECT_FALSE(app.lichess_report);
    EXPECT_FALSE(app.chesscom_report);
    EXPECT_TRUE(server_->take_requests().empty());
}

TEST_F(Reports, OneIdGivesOneColumn) {
    app.lichess_id = "ana";
    // Only Lichess starts, so one message returns; meanwhile the dashboard's button has no
    // on_press, so no second request can start from it.
    auto messages = test::run_jobs(send(GenerateReport{}));
    EXPECT_TRUE(app.report_loading);
    EXPECT_EQ(app.report_status, "Downloading & Analyzing games... Please wait.");
    const auto loading = report_dashboard(app);
    const auto* waiting = ui::find_button(loading, "⏳ Analyzing Data...");
    ASSERT_NE(waiting, nullptr);
    EXPECT_FALSE(waiting->on_press);
    ASSERT_EQ(messages.size(), 1u);
    update(app, std::move(messages[0]));
    EXPECT_FALSE(app.report_loading);
    EXPECT_EQ(app.report_status, "Analysis Complete!");
    ASSERT_TRUE(app.lichess_report);
    EXPECT_FALSE(app.chesscom_report);
    const auto view = report_dashboard(app);
    EXPECT_TRUE(ui::has_text(view, "🏆 Lichess Performance Report"));
    EXPECT_FALSE(ui::has_text(view, "🏆 Chess.com Performance Report"));
}

TEST_F(Reports, CompletionWaitsForEveryStartedSourceWhicheverFails) {
    for (const bool lichess_first : {true, false}) {
        SCOPED_TRACE(lichess_first ? "Lichess answers first" : "Chess.com answers first");
        app.lichess_id = "missing";
        app.chesscom_id = "carla";
        auto messages = test::run_jobs(send(GenerateReport{}));
        // Swapping the two messages checks that loading ends only on the second, whichever failed,
        // and the status appends the failing source's reason to "Analysis Complete!".
        ASSERT_EQ(messages.size(), 2u);
        if (!lichess_first) std::swap(messages[0], messages[1]);
        update(app, std::move(messages[0]));
        EXPECT_TRUE(app.report_loading);
        EXPECT_EQ(app.report_status, "Downloading & Analyzing games... Please wait.");
        update(app, std::move(messages[1]));
        EXPECT_FALSE(app.report_loading);
        EXPECT_EQ(app.report_status, "Analysis Complete! No Lichess user missing.");
        EXPECT_FALSE(app.lichess_report);
        ASSERT_TRUE(app.chesscom_report);
        EXPECT_EQ(app.chesscom_report->total_games, 3u);
    }
}

// A source that fails is named on the dashboard with its id and the reason; "Analysis Complete!" only
// when a report came.
TEST_F(Reports, TheDashboardSaysWhichSourceFailedAndWhy) {
    struct Case {
        const char* name;
        std::string lichess_id, chesscom_id;
        std::string lichess_base;
        std::string status;  // its start
        bool lichess_column, chesscom_column;
    };
    // An empty Chess.com id starts no Chess.com fetch; "no server" aims Lichess at port 1 on
    // loopback, where the fetch fails and the status names the id before the reason.
    const Case cases[] = {
        {"a wrong Lichess id", "missing", "", base_, "No Lichess user missing.", false, false},
        {"Lichess limiting requests", "limited", "", base_,
         "Lichess is limiting requests: try again in a minute.", false, false},
        {"Lichess failing", "broken", "", base_, "Lichess answered 500.", false, false},
        {"a wrong Chess.com id beside a report", "ana", "unknown", base_,
         "Analysis Complete! No Chess.com user unknown.", true, false},
        {"no server", "ana", "", "http://127.0.0.1:1", "No Lichess report for \"ana\": ", false, false},
        {"a player without games", "empty", "", base_, "Analysis Complete!", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.lichess_id = c.lichess_id;
        app.chesscom_id = c.chesscom_id;
        services.lichess = c.lichess_base;
        for (auto& m : test::run_jobs(send(GenerateReport{}))) update(app, std::move(m));
        EXPECT_FALSE(app.report_loading);
        const auto view = report_dashboard(app);
        const auto texts = ui::texts(view);
        const auto status = std::find_if(texts.begin(), texts.end(),
                                         [&](const std::string& t) { return t.starts_with(c.status); });
        EXPECT_NE(status, texts.end()) << app.report_status;
        EXPECT_EQ(ui::has_text(view, "🏆 Lichess Performance Report"), c.lichess_column);
        EXPECT_EQ(ui::has_text(view, "🏆 Chess.com Performance Report"), c.chesscom_column);
    }
}

// Answers to an earlier GenerateReport, arriving after a new one started, change nothing.
TEST_F(Reports, AnswersOfAnEarlierRequestAreDropped) {
    app.lichess_id = "ana";
    std::vector<Message> earlier = test::run_jobs(send(GenerateReport{}));
    app.lichess_id = "missing";
    app.chesscom_id = "carla";
    std::vector<Message> later = test::run_jobs(send(GenerateReport{}));
    ASSERT_EQ(earlier.size(), 1u);
    ASSERT_EQ(later.size(), 2u);

    // Comparing the whole App proves the stale answer changed no field while the newer request
    // still loads.
    const App waiting = app;
    update(app, std::move(earlier[0]));
    EXPECT_EQ(app, waiting);
    const auto still = report_dashboard(app);
    EXPECT_TRUE(ui::has_text(still, "Downloading & Analyzing games... Please wait."));
    EXPECT_FALSE(ui::has_text(still, "🏆 Lichess Performance Report"));

    for (auto& m : later) update(app, std::move(m));
    const auto done = report_dashboard(app);
    EXPECT_TRUE(ui::has_text(done, "Analysis Complete! No Lichess user missing."));
    EXPECT_FALSE(ui::has_text(done, "🏆 Lichess Performance Report"));
    EXPECT_TRUE(ui::has_text(done, "🏆 Chess.com Performance Report"));
}

TEST_F(Reports, SaveIdsWritesTheFileOrSaysWhyNot) {
    const fs::path file = sandbox.data_folder() / "player_ids.txt";
    update(app, msg::Report{LichessIdChanged{"ana"}});
    update(app, msg::Report{ChessComIdChanged{" carla"}});
    update(app, msg::Report{SaveIds{}});
    EXPECT_EQ(app.report_status, "IDs Saved Successfully!");
    // Ids are stored trimmed and joined with ", ", and a fresh boot reads the Chess.com one back.
    EXPECT_EQ(read_file(file), "ana, carla");
    EXPECT_EQ(boot(true).chesscom_id, "carla");

    // A directory under the file's name makes the write fail, and the status carries the reason
    // after a fixed prefix.
    fs::remove(file);
    fs::create_directory(file);
    update(app, msg::Report{SaveIds{}});
    EXPECT_TRUE(app.report_status.starts_with("Could not save IDs: ")) << app.report_status;
}

TEST_F(Reports, DashboardOpensClosesAndTakesStatusTexts) {
    app.settings.engine_path = "/bin/sh";  // an engine file exists
    // OpenReport sets report_open, which makes choose_screen pick the report screen; the full view
    // still holds the toolbar.
    update(app, msg::OpenReport{});
    EXPECT_TRUE(app.report_open);
    EXPECT_EQ(choose_screen(app), Screen::Report);
    const auto screen = view(app);
    EXPECT_TRUE(ui::has_text(screen, "📊 Master Chess Analytics Dashboard"));
    EXPECT_NE(ui::find_by_id(screen, "toolbar"), nullptr);
    update(app, msg::Report{StatusChanged{"hello"}});
    EXPECT_EQ(app.report_status, "hello");
    const auto view = report_dashboard(app);
    EXPECT_TRUE(ui::has_text(view, "hello"));
    const auto* close = ui::find_button(view, "❌ Close Dashboard");
    ASSERT_NE(close, nullptr);
    // The close button's stored message goes back through update, which clears report_open.
    update(app, *close->on_press);
    EXPECT_FALSE(app.report_open);
}

}  // namespace
}  // namespace velmora
