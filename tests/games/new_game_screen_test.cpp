// A new game on the board, however it comes, and the lines that tell what became of the game: what
// the window draws of them.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "games/fresh_screens_fixture.h"
#include "openings/explorer_client.h"
#include "support/app_fixtures.h"
#include "ui/query.h"

namespace velmora {
namespace new_game_screen {

namespace fs = std::filesystem;
using test::press;
using test::Screen;
using test::ScreenRunner;
using test::shows;

// A game with every tag, a comment on White's first move and a result.
constexpr const char* kTaggedGame = R"([Event "Club Cup"]
[Site "Leiden"]
[Date "2001.02.03"]
[White "Ann"]
[Black "Bob"]
[Result "1-0"]
[WhiteElo "2100"]
[BlackElo "1900"]

1. e4 {A's note} e5 2. Nf3 Nc6 3. Bb5 1-0
)";

// This game has other players, another opening and the opposite result, so the screen shows at
// once which game it holds.
constexpr const char* kOtherGame = R"([White "Cid"]
[Black "Dan"]
[Result "0-1"]

1. d4 d5 2. c4 0-1
)";

// Pasting is done on the Notation page, and the game is only taken in when "🚀 Analyze" is pressed.
void paste(ScreenRunner& r, const std::string& pgn) {
    r.click(msg::SelectPage{Page::Notation});
    test::type_into(r, "pgn-paste", pgn);
    press(r, "🚀 Analyze");
}

std::string status_line(const Screen& root) {
    const auto* e = ui::find_by_id(root, "status-text");
    // An absent status line reads "(no status line)" rather than "". A check for an empty line
    // therefore fails when the line is not drawn at all.
    return e ? ui::text_of(*e) : "(no status line)";
}

std::string file_line(const Screen& root) {
    const auto* e = ui::find_by_id(root, "pgn-append-status");
    // Here an absent line and an empty one both give "", so a check against "" holds either way.
    return e ? ui::text_of(*e) : "";
}

// Each test gets its own sandbox and a program started in it. Tests that run several cases put a
// newly started program into r for each case.
class NewGameScreen : public ::testing::Test {
  protected:
    // The tagged game picked in the browser, with its book label, its comment and its result; a side
    // line played from its first move; the game's status line and the line under "📥 Save" both set.
    void play_the_old_game() {
        // Both games are pasted, so the browser holds two. Index 0 is kTaggedGame and index 1 is
        // kOtherGame, which the browser case below picks.
        paste(*r, std::string(kTaggedGame) + "\n" + kOtherGame);
        r->click(msg::SelectPage{Page::Explorer});
        test::pick_browser_game(*r, 0);
        // One step forward puts e4 on the board. Playing c7c5 then leaves the game's e5 and opens
        // a side line, which "📌 Main Line" closes again.
        r->click(msg::StepForward{});
        test::play_on_board(*r, "c7", "c5");
        press(*r, "📌 Main Line");
        // Going back to ply 1 and playing c7c5 a second time leaves the board off the main line
        // once more, so the button is drawn for the checks below.
        r->click(msg::GoToPly{1});
        test::play_on_board(*r, "c7", "c5");
        // The next file dialog answers with this path, so "📥 Save" writes old.pgn with nobody at
        // the dialog.
        r->host().file_answers = {(sandbox.path() / "old.pgn").string()};
        press(*r, "📥 Save");

        const Screen root = ui::with_all_rows(view(r->state()));
        // Each thing the test later expects to be gone is first checked to be on screen. Its
        // absence afterwards then shows that the new game cleared it.
        ASSERT_NE(ui::find_button(root, "📌 Main Line"), nullptr);
        ASSERT_TRUE(shows(root, "Ann (2100)"));
        ASSERT_TRUE(shows(root, "A's note"));
        ASSERT_TRUE(shows(root, "↳ 1...e5"));
        ASSERT_TRUE(shows(root, "(1-0)"));
        ASSERT_EQ(status_line(root), "Main Game Restored!");
        ASSERT_EQ(file_line(root), "Game saved to " + (sandbox.path() / "old.pgn").string());
    }

    test::Sandbox sandbox;
    // r is built from sandbox, which is declared above it and so is constructed first.
    std::unique_ptr<ScreenRunner> r = test::start_program(sandbox);
};

// However a game comes to the board, nothing of the one before stays on the screen: not its names,
// result, labels, side lines or status lines, nor "📌 Main Line".
TEST_F(NewGameScreen, ANewGameLeavesNothingOfTheOldOne) {
    struct Case {
        const char* name;
        // Each case starts its game through the runner and is given the sandbox folder for any
        // file it needs.
        std::function<void(ScreenRunner&, const fs::path&)> start;
        const char* white;
        const char* black;
    };
    const Case cases[] = {
        {"pasted", [](ScreenRunner& r, const fs::path&) { paste(r, kOtherGame); }, "Cid", "Dan"},
        {"picked in the browser",
         [](ScreenRunner& r, const fs::path&) {
             r.click(msg::SelectPage{Page::Explorer});
             test::pick_browser_game(r, 1);
         },
         "Cid", "Dan"},
        {"loaded from a file",
         [](ScreenRunner& r, const fs::path& folder) {
             test::write_file(folder / "other.pgn", kOtherGame);
             r.host().file_answers = {(folder / "other.pgn").string()};
             r.click(msg::SelectPage{Page::Explorer});
             press(r, "📁 Open File");
             test::pick_browser_game(r, 0);
         },
         "Cid", "Dan"},
        {"set up with Apply",
         [](ScreenRunner& r, const fs::path&) {
             r.click(msg::OpenSetup{});
             r.click(msg::SetupPage{setup_msg::ResetBoard{}});
             press(r, "✅ Apply");
         },
         "White Player", "Black Player"},
        {"Reset", [](ScreenRunner& r, const fs::path&) { press(r, "🔄 Reset"); }, "White Player",
         "Black Player"},
        {"a master game",
         [](ScreenRunner& r, const fs::path&) {
             const App& a = r.state();
             // The message carries the present game's generation, mode and position, so it is
             // taken as the answer for the game on the board.
             r.send(msg::MasterGameFetched{"1. d4 d5 2. c4 *", a.game.generation, a.mode,
                                           explorer_fen(a.game.board), "Carlsen (2850)", "So"});
         },
         "Carlsen (2850)", "So"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh program is started for each case, so nothing one case leaves behind reaches the
        // next.
        r = test::start_program(sandbox);
        play_the_old_game();
        // A failed ASSERT inside play_the_old_game only returns from that helper. This line stops
        // the test before the case runs on a half-built game.
        if (HasFatalFailure()) return;

        c.start(*r, sandbox.path());
        r->click(msg::SelectPage{Page::Notation});
        const Screen root = ui::with_all_rows(view(r->state()));
        EXPECT_EQ(ui::find_button(root, "📌 Main Line"), nullptr);
        EXPECT_FALSE(shows(root, "Ann")) << "the old game's players";
        EXPECT_FALSE(shows(root, "Bob"));
        EXPECT_TRUE(shows(root, c.white));
        EXPECT_TRUE(shows(root, c.black));
        EXPECT_FALSE(shows(root, "A's note")) << "the old game's label";
        EXPECT_FALSE(shows(root, "↳")) << "the old game's side line";
        EXPECT_FALSE(shows(root, "(1-0)")) << "the old game's result";
        // The comparison is with "", not "(no status line)", so the line must be drawn and empty.
        EXPECT_EQ(status_line(root), "");
        EXPECT_EQ(file_line(root), "");
        if (std::string_view(c.name) == "pasted") test::keep_pictures(r->state(), "new-game-pasted");
    }
}

// "Downloading Master Game..." stays only while the game is on its way: its arrival, its failure or
// a player who moved on meanwhile replaces it.
TEST_F(NewGameScreen, DownloadingTheMasterGameGivesWayToItsOutcome) {
    struct Case {
        const char* name;
        // No PGN stands for a download that failed.
        std::optional<std::string> pgn;
        bool moved_on;
        const char* status;
        const char* white;
    };
    // This case answers with text that holds no PGN game, which is told apart from a failed
    // download.
    const Case cases[] = {
        {"arrived", "1. d4 d5 2. c4 *", false, "", "Carlsen (2850)"},
        {"failed", std::nullopt, false, "Failed to download master game. Check internet.", "White Player"},
        {"no game in it", "<html>rate limited</html>", false,
         "The master game could not be read: its PGN holds no game.", "White Player"},
        {"the player moved on", "1. d4 d5 2. c4 *", true, "", "White Player"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        r = test::start_program(sandbox);
        test::choose_mode(*r, "Classroom");
        App& app = r->state();
        const std::string start = explorer_fen(app.game.board);
        // The cache holds a book answer for the start position with one master game, Carlsen
        // (2850) against So, so OpenGame{0, ...} finds the game there.
        app.explorer_cache =
            ExplorerCache{{start, LichessBookResponse{1,
                                                      0,
                                                      0,
                                                      {},
                                                      std::nullopt,
                                                      {{"abc123", LichessPlayer{"Carlsen", 2850},
                                                        LichessPlayer{"So", std::nullopt}, "white", 2019}}}}};
        // The download's job is left alone: its answer comes below.
        update(app, msg::OpenGame{0, true});
        ASSERT_EQ(status_line(view(app)), "Downloading Master Game...");
        if (std::string_view(c.name) == "arrived") test::keep_pictures(app, "master-game-downloading");
        // The answer is made before any move, so in the moved-on case it carries the generation of
        // a game the board has left.
        const msg::MasterGameFetched answer{c.pgn, app.game.generation, app.mode,
                                            start, "Carlsen (2850)",    "So"};
        // Playing e4 moves the board on. The late answer is then dropped, the status is cleared
        // and the players stay the defaults, such as "White Player".
        if (c.moved_on) r->click(msg::PlayMoveText{"e4"});
        r->send(answer);
        if (std::string_view(c.name) == "arrived") test::keep_pictures(r->state(), "master-game-arrived");
        if (std::string_view(c.name) == "failed") test::keep_pictures(r->state(), "master-game-failed");
        const Screen root = ui::with_all_rows(view(r->state()));
        EXPECT_EQ(status_line(root), c.status);
        // The downloaded white player is expected only when the game arrived; every other case
        // keeps the default.
        EXPECT_TRUE(shows(root, c.white));
    }
}

// The line under "📥 Save" and "➕ Update" tells what the last of the two did; an append that
// answers after a later Save does not speak over it.
TEST_F(NewGameScreen, TheFileLineTellsTheLastOfSaveAndUpdate) {
    paste(*r, kTaggedGame);
    const std::string saved = (sandbox.path() / "saved.pgn").string();
    const std::string collection = (sandbox.path() / "collection.pgn").string();

    r->host().file_answers = {collection};
    // Each press takes the next dialog answer: Update appends to collection, and Save writes
    // saved.
    press(*r, "➕ Update");
    EXPECT_EQ(file_line(view(r->state())), "Game appended to " + collection);
    r->host().file_answers = {saved};
    press(*r, "📥 Save");
    EXPECT_EQ(file_line(view(r->state())), "Game saved to " + saved);
    test::keep_pictures(r->state(), "game-saved-line");
    r->host().file_answers = {collection};
    press(*r, "➕ Update");
    EXPECT_EQ(file_line(view(r->state())), "Game appended to " + collection);

    App& app = r->state();
    // The append's job is held back unrun while a Save happens in between, and its answer is fed
    // in last.
    Task append = update(app, msg::AppendPgnPathChosen{collection});
    update(app, msg::GamePgnPathChosen{saved});
    // run_jobs runs the job and returns its messages, and each one is passed to update as the
    // program would pass it.
    for (Message& answer : test::run_jobs(std::move(append))) update(app, std::move(answer));
    // The late answer of the earlier append leaves the Save's line in place.
    EXPECT_EQ(file_line(view(app)), "Game saved to " + saved);
}

// A game from a PGN is written with its own tags; one played here against the engine with the
// engine game's, its site "Tessaro" in a collection.
TEST_F(NewGameScreen, ASavedGameKeepsItsOwnTags) {
    // These are kTaggedGame's tags, each expected as a whole line in the written file.
    const std::vector<std::string> pgn_tags = {
        "[Event \"Club Cup\"]", "[Site \"Leiden\"]", "[Date \"2001.02.03\"]", "[White \"Ann\"]",
        "[Black \"Bob\"]",      "[Result \"1-0\"]",  "[WhiteElo \"2100\"]",   "[BlackElo \"1900\"]"};
    struct Case {
        const char* name;
        bool pasted;
        const char* button;
        std::vector<std::string> tags;
        const char* told;
    };
    // Engine games are written with Site "Velmora" when saved and Site "Tessaro" when appended to
    // a collection.
    const Case cases[] = {
        {"pasted, saved", true, "📥 Save", pgn_tags, "Game saved to "},
        {"pasted, added to a collection", true, "➕ Update", pgn_tags, "Game appended to "},
        {"against the engine, saved",
         false,
         "📥 Save",
         {"[Event \"Vs Engine\"]", "[Site \"Velmora\"]", "[White \"Human\"]", "[Black \"Engine\"]",
          "[Result \"*\"]"},
         "Game saved to "},
        {"against the engine, added to a collection",
         false,
         "➕ Update",
         {"[Event \"Vs Engine\"]", "[Site \"Tessaro\"]", "[White \"Human\"]", "[Black \"Engine\"]",
          "[Result \"*\"]"},
         "Game appended to "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        r = test::start_program(sandbox);
        if (c.pasted) {
            paste(*r, kTaggedGame);
        } else {
            // A move against the engine gives a game that has no PGN tags of its own.
            test::choose_mode(*r, "Engine");
            test::play_on_board(*r, "e2", "e4");
            r->click(msg::SelectPage{Page::Notation});
        }
        const fs::path file = sandbox.path() / (std::string(c.name) + ".pgn");
        // The file is removed first, so the read below sees only what this press wrote.
        fs::remove(file);
        r->host().file_answers = {file.string()};
        press(*r, c.button);
        EXPECT_EQ(file_line(view(r->state())), c.told + file.string());
        const std::string written = test::read_file(file);
        for (const std::string& tag : c.tags)
            EXPECT_NE(written.find(tag + "\n"), std::string::npos) << tag << "\n" << written;
        if (c.pasted) {
            // A pasted game's file carries none of the engine game's tags.
            EXPECT_EQ(written.find("Vs Engine"), std::string::npos) << written;
        }
    }
}

}  // namespace new_game_screen
}  // namespace velmora
