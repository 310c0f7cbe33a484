// A language chosen on the settings page redraws what is already on the screen in that language.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "games/fresh_screens_fixture.h"
#include "l10n/lang.h"
#include "puzzles/puzzles.h"
#include "ui/query.h"

namespace velmora {
namespace language_screen {

using test::ScreenRunner;

// Opens the settings page first, so after this call the screen shows Settings and callers must
// select their page again.
void choose_language(ScreenRunner& r, Language language) {
    r.click(msg::SelectPage{Page::Settings});
    r.click(msg::SettingsTab{settings_msg::SetLanguage{{language, language}}});
}

// A missing status line gives a readable placeholder, so the comparison fails with it instead of
// crashing.
std::string status_line(const App& app) {
    const test::Screen root = view(app);
    const auto* e = ui::find_by_id(root, "status-text");
    return e ? ui::text_of(*e) : "(no status line)";
}

TEST(LanguageOnScreen, TheMoveListIsWrittenAgain) {
    test::Sandbox sandbox;
    auto r = test::start_program(sandbox);
    // Classroom mode lets both sides' moves be made on the board.
    test::choose_mode(*r, "Classroom");
    choose_language(*r, Language::Chinese);
    test::play_on_board(*r, "g1", "f3");
    test::play_on_board(*r, "g8", "f6");
    r->click(msg::GoToPly{1});  // the second move waits to be replayed
    r->click(msg::SelectPage{Page::Notation});
    // All list rows are built so that row 1 can be found; in Chinese the knight's letter is 马.
    ASSERT_EQ(test::texts_of(ui::with_all_rows(view(r->state())), "move-row-1"),
              (std::vector<std::string>{"1.", "马f3", "马f6"}));

    choose_language(*r, Language::English);
    // choose_language left the Settings page open, so the move list is selected again.
    r->click(msg::SelectPage{Page::Notation});
    EXPECT_EQ(test::texts_of(ui::with_all_rows(view(r->state())), "move-row-1"),
              (std::vector<std::string>{"1.", "Nf3", "Nf6"}));
    test::keep_pictures(r->state(), "language-move-list");
}

TEST(LanguageOnScreen, ThePuzzlePromptIsWrittenAgain) {
    test::Sandbox sandbox;
    auto r = test::start_program(sandbox);
    Puzzle puzzle;
    puzzle.puzzle_id = "L1";
    puzzle.fen = std::string(chess::Position::kStartFen);
    puzzle.moves = "e2e4 e7e5 g1f3 b8c6";
    // The start position with e2e4 as the first move leaves Black to solve, so the prompt names
    // Black.
    r->send(msg::SearchFinished{std::vector<Puzzle>{puzzle}});
    ASSERT_EQ(status_line(r->state()), translate(Language::English, "black_to_move"));

    for (const Language language : {Language::French, Language::Chinese, Language::English}) {
        SCOPED_TRACE(static_cast<int>(language));
        choose_language(*r, language);
        EXPECT_EQ(status_line(r->state()), translate(language, "black_to_move"));
    }
    // And a judged move's verdict.
    test::play_on_board(*r, "d7", "d5");
    choose_language(*r, Language::French);
    EXPECT_EQ(status_line(r->state()), translate(Language::French, "wrong_move_black_play"));
    // Pins the French wording itself and not only the lookup by key.
    EXPECT_EQ(status_line(r->state()), "Mauvais coup. Trait aux Noirs, réessayez.");
    test::keep_pictures(r->state(), "language-puzzle-prompt");
}

// Lines that tell a failure are drawn in the language of the moment as well: the settings page's Save
// status and an unplayable puzzle's line.
TEST(LanguageOnScreen, FailureLinesAreWrittenAgain) {
    test::Sandbox sandbox;
    auto r = test::start_program(sandbox);
    const std::filesystem::path data = sandbox.data_folder();
    std::filesystem::remove_all(data);
    // With a file where the data folder belongs, saving the settings fails with folder_missing
    // naming that path.
    std::ofstream(data) << "a file where the folder belongs";
    r->click(msg::SelectPage{Page::Settings});
    r->click(msg::SettingsTab{settings_msg::SaveSettings{}});
    const auto save_status = [&] { return test::texts_of(view(r->state()), "settings-status"); };
    ASSERT_EQ(save_status(), std::vector<std::string>{translate(Language::English, "folder_missing",
                                                                {{"folder", data.string()}})});
    choose_language(*r, Language::Chinese);
    EXPECT_EQ(save_status(), std::vector<std::string>{translate(Language::Chinese, "folder_missing",
                                                                {{"folder", data.string()}})});
    test::keep_pictures(r->state(), "language-save-failure");

    Puzzle broken;
    broken.puzzle_id = "B1";
    // A FEN with only three ranks cannot be set up, so the status line names the puzzle as
    // unplayable.
    broken.fen = "8/8/8 w - - 0 1";
    broken.moves = "e2e4 e7e5";
    r->send(msg::SearchFinished{std::vector<Puzzle>{broken}});
    EXPECT_EQ(status_line(r->state()), translate(Language::Chinese, "puzzle_unplayable", {{"id", "B1"}}));
    choose_language(*r, Language::English);
    // The English line is checked word for word after switching back from Chinese.
    EXPECT_EQ(status_line(r->state()),
              "Puzzle B1 cannot be played: its position or first move is not valid.");
}

}  // namespace language_screen
}  // namespace velmora
