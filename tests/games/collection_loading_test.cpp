/*
 * Tests how the app installs a game collection: the configured PGN database read at start (cut at
 * 2000 games) or after a settings save (read whole), files opened through a dialog or
 * PgnFileChosen (parsed in a job, cut at 3000), and pasted or downloaded text installed by
 * GamesLoaded and LoadPgnPath. Most tests build a headless runner around update and subscription
 * through the fixture's runner(), send messages, and check loaded_games, pgn_db_games,
 * library_games and the rendered view. Sharing is checked by comparing the games' data()
 * addresses, so an equal address means the same stored games. Two tests call update directly to
 * hold job answers and apply them in a chosen order.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/boot.h"
#include "app/subscription.h"
#include "app/update.h"
#include "app/view.h"
#include "games/game_collection.h"
#include "runtime/headless.h"
#include "runtime/scramble.h"
#include "settings/config.h"
#include "support/temp_folder.h"
#include "ui/query.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using Runner = runtime::HeadlessRunner<App, Message>;

// Builds count games numbered from 1, each with White named `white` plus its number (the last of
// 2500 with "O" is "O2500") and the same moves starting 1. e4; a count of 0 gives an empty string.
std::string games_text(int count, const char* white = "W") {
    std::ostringstream out;
    for (int i = 1; i <= count; ++i)
        out << "[Event \"Game " << i << "\"]\n[White \"" << white << i
            << "\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 1-0\n\n";
    return out.str();
}

// Each test gets its own sandbox folder, and write puts files into it.
class CollectionLoading : public ::testing::Test {
  protected:
    // Binary mode writes the bytes unchanged, so scrambled and non-UTF-8 content reaches the
    // reader as given; writing an existing name replaces its content, which the reload test relies
    // on.
    fs::path write(const std::string& name, const std::string& bytes) {
        const fs::path path = sandbox.path() / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Boots an app with the given database path, or none, in analysis mode with the explorer off,
    // and settles the runner before handing it out.
    std::unique_ptr<Runner> runner(std::optional<std::string> database = std::nullopt) {
        TessaroConfig config = default_settings();
        config.pgn_database_path = std::move(database);
        App app = boot(true, config);
        app.settings = config;  // as the settings file holds it
        app.mode = BoardMode::Analysis;
        app.explorer_on = false;
        auto r = std::make_unique<Runner>(std::move(app), Runner::Functions{update, subscription});
        r->settle();
        return r;
    }

    test::Sandbox sandbox;
};

// The start-up read, triggered by RefreshPositionTasks, stops at 2000 of the file's 2500 games,
// and the database list and the loaded list hold the same games.
TEST_F(CollectionLoading, AtStartTheLineReaderCutsAt2000Games) {
    const fs::path db = write("db.pgn", games_text(2500));
    auto r = runner(db.string());
    r->send(msg::RefreshPositionTasks{});
    ASSERT_EQ(r->state().loaded_games.size(), 2000u);
    EXPECT_EQ(r->state().pgn_db_games, r->state().loaded_games);
    // The statistics follow the new list at once.
    ASSERT_EQ(r->state().explorer_rows.size(), 1u);
    // Every game starts 1. e4, so the single row counts all 2000 games and e4 is the best move.
    EXPECT_EQ(r->state().explorer_rows[0].games, 2000u);
    EXPECT_EQ(r->state().explorer_best_move, "e4");
}

TEST_F(CollectionLoading, AfterSaveTheWholeFileIsRead) {
    // 2500 games plus one whose White holds the byte 0xF6; after a save all 2501 are read, and
    // that byte comes back as the character ö.
    const fs::path db = write("db.pgn", games_text(2500) + "[Event \"x\"]\n[White \"J\xf6rg\"]\n\n1. d4 *\n");
    auto r = runner();
    TessaroConfig saved = default_settings();
    saved.pgn_database_path = db.string();
    r->send(msg::SettingsSaved{saved});
    ASSERT_EQ(r->state().loaded_games.size(), 2501u);
    EXPECT_EQ(r->state().loaded_games.back().white, "J\u00f6rg");

    // Saved again without a database: the collection stays.
    saved.pgn_database_path.reset();
    // Sending settings with no database path leaves the 2501 games in place.
    r->send(msg::SettingsSaved{saved});
    EXPECT_EQ(r->state().loaded_games.size(), 2501u);
}

// A database written through runtime::scramble is still read at start; choosing bad.dat afterwards
// leaves no games loaded.
TEST_F(CollectionLoading, ScrambledDatabaseAtStart) {
    const fs::path db = write("ChessComWhite.DAT", runtime::scramble(games_text(3)));
    auto r = runner(db.string());
    r->send(msg::RefreshPositionTasks{});
    EXPECT_EQ(r->state().loaded_games.size(), 3u);

    write("bad.dat", runtime::scramble("[White \"\xf6\"]\n\n1. e4 *\n"));
    r->send(msg::PgnDatabaseChosen{(sandbox.path() / "bad.dat").string()});
    EXPECT_TRUE(r->state().loaded_games.empty());
}

// Games planted before the refresh are cleared when the configured file does not exist, and the
// statistics rows go with them.
TEST_F(CollectionLoading, MissingDatabaseAtStartInstallsAnEmptyCollection) {
    auto r = runner((sandbox.path() / "missing.pgn").string());
    r->state().loaded_games = parse_pgn_games("1. e4 *");
    r->state().pgn_db_games = r->state().loaded_games;
    r->send(msg::RefreshPositionTasks{});
    EXPECT_TRUE(r->state().loaded_games.empty());
    EXPECT_TRUE(r->state().pgn_db_games.empty());
    EXPECT_TRUE(r->state().explorer_rows.empty());
}

// Choosing a database on the settings page records its path and reads it with the start-up cap:
// 2100 games give 2000.
TEST_F(CollectionLoading, DatabaseChosenOnTheSettingsPage) {
    const fs::path db = write("chosen.pgn", games_text(2100));
    auto r = runner();
    r->send(msg::PgnDatabaseChosen{db.string()});
    EXPECT_EQ(r->state().settings_page.pgn_path, db.string());
    EXPECT_EQ(r->state().loaded_games.size(), 2000u);

    r->send(msg::PgnDatabaseChosen{std::nullopt});  // the dialog was closed
    EXPECT_EQ(r->state().settings_page.pgn_path, db.string());
    EXPECT_EQ(r->state().loaded_games.size(), 2000u);
}

// The host's queued answer becomes the dialog's pick; the dialog offers one filter, "pgn". All
// 2500 games load, as opened files are cut only at 3000, and the settings path stays empty.
TEST_F(CollectionLoading, OpenFileReadsAndParsesInAJob) {
    const fs::path file = write("open.pgn", games_text(2500, "O"));
    auto r = runner();
    r->host().file_answers.push_back(file.string());
    r->send(msg::OpenPgnFile{});
    ASSERT_EQ(r->host().dialogs.size(), 1u);
    ASSERT_EQ(r->host().dialogs[0].filters.size(), 1u);
    EXPECT_EQ(r->host().dialogs[0].filters[0].name, "pgn");
    EXPECT_EQ(r->host().dialogs[0].filters[0].extensions, std::vector<std::string>{"pgn"});
    EXPECT_EQ(r->state().loaded_games.size(), 2500u);
    EXPECT_FALSE(r->state().settings_page.pgn_path);  // not the configured database

    // One copy of the games, and none of the text.
    const auto* games = r->state().loaded_games->data();
    // The database list and the library share the loaded games' storage rather than holding
    // copies.
    EXPECT_EQ(r->state().pgn_db_games->data(), games);
    EXPECT_EQ(r->state().library_games->data(), games);
    EXPECT_TRUE(r->state().library_pgn_text.empty());

    // A cancelled dialog leaves everything as it was.
    r->send(msg::OpenPgnFile{});
    EXPECT_EQ(r->state().loaded_games->data(), games);

    // "Paste & Analyze" brings the file's games back.
    r->send(msg::GamesLoaded{parse_pgn_games(games_text(1))});
    ASSERT_EQ(r->state().loaded_games.size(), 1u);
    r->send(msg::LoadPgnPath{});
    EXPECT_EQ(r->state().loaded_games->data(), games);
    EXPECT_EQ(r->state().loaded_games[2499].white, "O2500");
}

// "Paste & Analyze" installs what came last, the games of a file opened or a download's text; a
// file opened lets the text of the download before it go.
TEST_F(CollectionLoading, PasteAndAnalyzeTakesTheFileOrTheDownloadThatCameLast) {
    const fs::path file = write("open.pgn", games_text(3, "O"));
    auto r = runner();
    // Text left by a download; choosing a file must drop it so LoadPgnPath takes the file's three
    // games.
    r->state().library_pgn_text = games_text(2, "D");  // as a download leaves it
    r->send(msg::PgnFileChosen{file.string()});
    EXPECT_TRUE(r->state().library_pgn_text.empty());
    // An empty GamesLoaded empties the collection first, so the three games seen afterwards can
    // only come from LoadPgnPath.
    r->send(msg::GamesLoaded{{}});
    r->send(msg::LoadPgnPath{});
    ASSERT_EQ(r->state().loaded_games.size(), 3u);
    EXPECT_EQ(r->state().loaded_games[0].white, "O1");
}

// The choice only starts the job; of two choices in flight, the answer of the older one is dropped
// whenever it comes.
TEST_F(CollectionLoading, OpenFileAppliesOnlyTheLastChoice) {
    const fs::path first = write("first.pgn", games_text(4, "F"));
    const fs::path second = write("second.pgn", games_text(2, "S"));
    write("engine", "#!/bin/sh\n");
    App app = boot(true, default_settings());
    app.mode = BoardMode::Analysis;
    app.settings.engine_path = (sandbox.path() / "engine").string();
    app.page = Page::Explorer;
    // Runs a job's work on the spot with an empty argument and returns its message; a task that is
    // not a job fails the test and yields a default Message.
    const auto answer_of = [](Task& task) {
        auto* job = std::get_if<Task::Job>(&task.kind());
        EXPECT_TRUE(job);
        return job ? job->work({}) : Message{};
    };

    Task first_task = update(app, msg::PgnFileChosen{first.string()});
    Task second_task = update(app, msg::PgnFileChosen{second.string()});
    // Both choices only produced jobs, so nothing is installed before their answers are applied.
    EXPECT_TRUE(app.loaded_games.empty());
    EXPECT_TRUE(app.library_games.empty());

    const Message first_answer = answer_of(first_task);
    const Message second_answer = answer_of(second_task);
    // The newer answer is applied first and the older one after it; the older one is dropped, so
    // the second file's two games stay.
    update(app, second_answer);
    update(app, first_answer);  // late
    ASSERT_EQ(app.loaded_games.size(), 2u);
    EXPECT_EQ(app.loaded_games[0].white, "S1");
    EXPECT_EQ(app.library_games, app.loaded_games);
    EXPECT_TRUE(ui::has_text(view(app), "📊 Loaded Games: 2"));
}

// A file that cannot be read, or one without games, leaves the collection as it was, and the browser
// says so until a file is opened.
TEST_F(CollectionLoading, OpenFileWithoutGamesKeepsTheCollectionAndSaysSo) {
    // Cases: a missing file, a folder named like a PGN file, a JSON file, an empty file, and a
    // file whose only game opens with the illegal 1. e5.
    const fs::path file = write("open.pgn", games_text(3, "O"));
    fs::create_directory(sandbox.path() / "folder.pgn");
    write("month.json", R"({"games": [{"white": "A", "black": "B"}]})");
    write("empty.pgn", "");
    write("illegal.pgn", "[Event \"x\"]\n\n1. e5 *\n");
    struct Case {
        const char* name;
        const char* status;
    };
    const Case cases[] = {
        {"missing.pgn", "Could not read missing.pgn."}, {"folder.pgn", "Could not read folder.pgn."},
        {"month.json", "No games in month.json."},      {"empty.pgn", "No games in empty.pgn."},
        {"illegal.pgn", "No games in illegal.pgn."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh runner per case, so no status or collection carries over from the previous case.
        auto r = runner();
        write("engine", "#!/bin/sh\n");
        r->state().settings.engine_path = (sandbox.path() / "engine").string();
        r->send(msg::SelectPage{Page::Explorer});
        // The good file goes in first so its three games' storage address can be compared after
        // the failing choice.
        r->send(msg::PgnFileChosen{file.string()});
        const auto* games = r->state().loaded_games->data();
        r->send(msg::PgnFileChosen{(sandbox.path() / c.name).string()});
        EXPECT_EQ(r->state().loaded_games->data(), games);
        EXPECT_EQ(r->state().library_games->data(), games);
        EXPECT_TRUE(ui::has_text(view(r->state()), c.status));
        EXPECT_TRUE(ui::has_text(view(r->state()), "📊 Loaded Games: 3"));

        // Opening a file with games again clears the status.
        r->send(msg::PgnFileChosen{file.string()});
        EXPECT_FALSE(ui::has_text(view(r->state()), c.status));
    }
}

// A file of more games than the parser takes says how many of how many were loaded; one that was
// loaded whole says nothing.
TEST_F(CollectionLoading, OpenFileCutAtTheLimitSaysHowManyOfHowMany) {
    struct Case {
        int games;
        const char* status;  // null: none
    };
    // Counts are shown with thousands separators; exactly 3000 games fit under the cap, so no
    // status element exists.
    const Case cases[] = {
        {4798, "Loaded 3,000 of the 4,798 games in l2016.pgn."},
        {3001, "Loaded 3,000 of the 3,001 games in l2016.pgn."},
        {3000, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.games);
        // Games past the cut whose first move is illegal are none of the file's games.
        const fs::path file = write("l2016.pgn", games_text(c.games) + "[Event \"x\"]\n\n1. e5 *\n");
        auto r = runner();
        write("engine", "#!/bin/sh\n");
        r->state().settings.engine_path = (sandbox.path() / "engine").string();
        r->send(msg::SelectPage{Page::Explorer});
        r->send(msg::PgnFileChosen{file.string()});
        // Every case loads exactly 3000 games, the cap for opened files.
        EXPECT_EQ(r->state().loaded_games.size(), 3000u);
        const auto page = view(r->state());
        EXPECT_TRUE(ui::has_text(page, "📊 Loaded Games: 3000"));
        if (c.status) {
            EXPECT_TRUE(ui::has_text(page, c.status));
        } else {
            EXPECT_EQ(ui::find_by_id(page, "pgn-file-status"), nullptr);
        }
    }
}

// Every settings merge answers SettingsSaved; the database is read again only when its path or the
// file changed, or when the collection came from elsewhere meanwhile.
TEST_F(CollectionLoading, SettingsSavedReloadsOnlyAChangedDatabase) {
    const fs::path db = write("db.pgn", games_text(2500));
    auto r = runner(db.string());
    // The start-up read is cut at 2000, and the first save then reads all 2500.
    r->send(msg::RefreshPositionTasks{});
    ASSERT_EQ(r->state().loaded_games.size(), 2000u);
    TessaroConfig saved = default_settings();
    saved.pgn_database_path = db.string();
    r->send(msg::SettingsSaved{saved});
    ASSERT_EQ(r->state().loaded_games.size(), 2500u);  // read whole, as after every Save
    // Sends the same settings again and reports whether the stored games kept their address, that
    // is, whether no reload happened.
    const auto unchanged = [&] {
        const PgnGame* before = r->state().loaded_games->data();
        r->send(msg::SettingsSaved{saved});
        return r->state().loaded_games->data() == before;
    };
    EXPECT_TRUE(unchanged());
    EXPECT_TRUE(unchanged());

    // Same path but new content: 2400 games replace the 2500, and the next identical save changes
    // nothing.
    write("db.pgn", games_text(2400));
    EXPECT_FALSE(unchanged());
    EXPECT_EQ(r->state().loaded_games.size(), 2400u);
    EXPECT_TRUE(unchanged());

    const fs::path other = write("other.pgn", games_text(5));
    saved.pgn_database_path = other.string();
    // A new path loads that file's 5 games.
    EXPECT_FALSE(unchanged());
    EXPECT_EQ(r->state().loaded_games.size(), 5u);

    // Opening the old file replaces the collection from elsewhere, so the next save reads the
    // database again although its path and file did not change.
    r->send(msg::PgnFileChosen{db.string()});
    ASSERT_EQ(r->state().loaded_games.size(), 2400u);
    EXPECT_FALSE(unchanged());
    EXPECT_EQ(r->state().loaded_games.size(), 5u);
    EXPECT_TRUE(unchanged());
}

// "Paste & Analyze" with no text opened or downloaded in this run keeps the database loaded at start.
TEST_F(CollectionLoading, PasteAndAnalyzeWithNothingToParseKeepsTheCollection) {
    const fs::path db = write("l2016.pgn", games_text(3));
    auto r = runner(db.string());
    write("engine", "#!/bin/sh\n");
    r->state().settings.engine_path = (sandbox.path() / "engine").string();
    r->send(msg::RefreshPositionTasks{});
    r->send(msg::SelectPage{Page::Explorer});
    ASSERT_TRUE(ui::has_text(view(r->state()), "📊 Loaded Games: 3"));

    const auto root = view(r->state());
    // The button is found by its label in the rendered view and its own message is clicked, as a
    // user press would send it.
    const auto* paste = ui::find_button(root, "📋 Paste & Analyze");
    ASSERT_TRUE(paste && paste->on_press);
    r->click(*paste->on_press);
    EXPECT_EQ(r->state().loaded_games.size(), 3u);
    EXPECT_TRUE(ui::has_text(view(r->state()), "📊 Loaded Games: 3"));
}

// Two GamesLoaded in a row: the empty second one wins. Typed text is stored in the paste box
// without being parsed into games.
TEST_F(CollectionLoading, LastAnswerWinsAndPasteBoxKeepsItsText) {
    auto r = runner();
    r->send(msg::GamesLoaded{parse_pgn_games(games_text(3))});
    r->send(msg::GamesLoaded{{}});
    EXPECT_TRUE(r->state().loaded_games.empty());
    r->send(msg::PgnTextChanged{"1. e4 e5"});
    EXPECT_EQ(*r->state().pasted_pgn_text, "1. e4 e5");
    EXPECT_TRUE(r->state().loaded_games.empty());
}

}  // namespace
}  // namespace velmora
