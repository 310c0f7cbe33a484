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

std::string games_text(int count, const char* white = "W") {
    std::ostringstream out;
    for (int i = 1; i <= count; ++i)
        out << "[Event \"Game " << i << "\"]\n[White \"" << white << i
            << "\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 1-0\n\n";
    return out.str();
}

class CollectionLoading : public ::testing::Test {
  protected:
    fs::path write(const std::string& name, const std::string& bytes) {
        const fs::path path = sandbox.path() / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::unique_ptr<Runner> runner(std::optional<std::string> database = std::nullopt) {
        TessaroConfig config = default_settings();
        config.pgn_database_path = std::move(database);
        App app = boot(true, config);
        app.settings_page.working_config = config;  // as the settings file holds it
        app.mode = BoardMode::Analysis;
        app.explorer_on = false;
        auto r = std::make_unique<Runner>(std::move(app), Runner::Functions{update, subscription});
        r->settle();
        return r;
    }

    test::Sandbox sandbox;
};

TEST_F(CollectionLoading, AtStartTheLineReaderCutsAt2000Games) {
    const fs::path db = write("db.pgn", games_text(2500));
    auto r = runner(db.string());
    r->send(msg::RefreshPositionTasks{});
    ASSERT_EQ(r->state().loaded_games.size(), 2000u);
    EXPECT_EQ(r->state().pgn_db_games, r->state().loaded_games);
    // The statistics follow the new list at once.
    ASSERT_EQ(r->state().explorer_rows.size(), 1u);
    EXPECT_EQ(r->state().explorer_rows[0].games, 2000u);
    EXPECT_EQ(r->state().explorer_best_move, "e4");
}

TEST_F(CollectionLoading, AfterSaveTheWholeFileIsRead) {
    const fs::path db = write("db.pgn", games_text(2500) + "[Event \"x\"]\n[White \"J\xf6rg\"]\n\n1. d4 *\n");
    auto r = runner();
    TessaroConfig saved = default_settings();
    saved.pgn_database_path = db.string();
    r->send(msg::SettingsSaved{saved});
    ASSERT_EQ(r->state().loaded_games.size(), 2501u);
    EXPECT_EQ(r->state().loaded_games.back().white, "J\u00f6rg");

    // Saved again without a database: the collection stays.
    saved.pgn_database_path.reset();
    r->send(msg::SettingsSaved{saved});
    EXPECT_EQ(r->state().loaded_games.size(), 2501u);
}

TEST_F(CollectionLoading, ScrambledDatabaseAtStart) {
    const fs::path db = write("ChessComWhite.DAT", runtime::scramble(games_text(3)));
    auto r = runner(db.string());
    r->send(msg::RefreshPositionTasks{});
    EXPECT_EQ(r->state().loaded_games.size(), 3u);

    write("bad.dat", runtime::scramble("[White \"\xf6\"]\n\n1. e4 *\n"));
    r->send(msg::PgnDatabaseChosen{(sandbox.path() / "bad.dat").string()});
    EXPECT_TRUE(r->state().loaded_games.empty());
}

TEST_F(CollectionLoading, MissingDatabaseAtStartInstallsAnEmptyCollection) {
    auto r = runner((sandbox.path() / "missing.pgn").string());
    r->state().loaded_games = parse_pgn_games("1. e4 *");
    r->state().pgn_db_games = r->state().loaded_games;
    r->send(msg::RefreshPositionTasks{});
    EXPECT_TRUE(r->state().loaded_games.empty());
    EXPECT_TRUE(r->state().pgn_db_games.empty());
    EXPECT_TRUE(r->state().explorer_rows.empty());
}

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

TEST_F(CollectionLoading, OpenFileReadsAndParsesAtOnce) {
    const fs::path file = write("open.pgn", games_text(2500, "O"));
    auto r = runner();
    r->host().file_answers.push_back(file.string());
    r->send(msg::OpenPgnFile{});
    ASSERT_EQ(r->host().dialogs.size(), 1u);
    ASSERT_EQ(r->host().dialogs[0].filters.size(), 1u);
    EXPECT_EQ(r->host().dialogs[0].filters[0].name, "pgn");
    EXPECT_EQ(r->host().dialogs[0].filters[0].extensions, std::vector<std::string>{"pgn"});
    EXPECT_EQ(r->state().loaded_games.size(), 2500u);
    EXPECT_EQ(r->state().library_pgn_text, games_text(2500, "O"));
    EXPECT_FALSE(r->state().settings_page.pgn_path);  // not the configured database

    // A missing file and a cancelled dialog leave everything as it was.
    r->host().file_answers.push_back((sandbox.path() / "missing.pgn").string());
    r->send(msg::OpenPgnFile{});
    r->send(msg::OpenPgnFile{});
    EXPECT_EQ(r->state().loaded_games.size(), 2500u);
    EXPECT_EQ(r->state().library_pgn_text, games_text(2500, "O"));

    // "Paste & Analyze" parses the text again.
    r->state().loaded_games.clear();
    r->send(msg::LoadPgnPath{});
    EXPECT_EQ(r->state().loaded_games.size(), 2500u);
}

// "Paste & Analyze" with no text opened or downloaded in this run keeps the database loaded at start.
TEST_F(CollectionLoading, PasteAndAnalyzeWithNothingToParseKeepsTheCollection) {
    const fs::path db = write("l2016.pgn", games_text(3));
    auto r = runner(db.string());
    write("engine", "#!/bin/sh\n");
    r->state().settings_page.engine_path_text = (sandbox.path() / "engine").string();
    r->send(msg::RefreshPositionTasks{});
    r->send(msg::SelectPage{Page::Explorer});
    ASSERT_TRUE(ui::has_text(view(r->state()), "📊 Loaded Games: 3"));

    const auto root = view(r->state());
    const auto* paste = ui::find_button(root, "📋 Paste & Analyze");
    ASSERT_TRUE(paste && paste->on_press);
    r->click(*paste->on_press);
    EXPECT_EQ(r->state().loaded_games.size(), 3u);
    EXPECT_TRUE(ui::has_text(view(r->state()), "📊 Loaded Games: 3"));
}

TEST_F(CollectionLoading, LastAnswerWinsAndPasteBoxKeepsItsText) {
    auto r = runner();
    r->send(msg::GamesLoaded{parse_pgn_games(games_text(3))});
    r->send(msg::GamesLoaded{{}});
    EXPECT_TRUE(r->state().loaded_games.empty());
    r->send(msg::PgnTextChanged{"1. e4 e5"});
    EXPECT_EQ(r->state().pasted_pgn_text, "1. e4 e5");
    EXPECT_TRUE(r->state().loaded_games.empty());
}

}  // namespace
}  // namespace velmora
