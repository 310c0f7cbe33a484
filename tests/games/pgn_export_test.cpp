/*
 * Tests writing PGN: puzzles_pgn for a list of puzzles, and game_pgn with engine_game_tags for a
 * game's positions. Both are checked as exact text and as read by pgn-extract, whose UCI output is
 * compared with the moves. The Exports fixture boots an App and drives it headless. Each file
 * dialog is recorded in host().dialogs and answered with the next entry of host().file_answers,
 * with nullopt standing for a cancel. The tests cover the save and append dialogs, suffixes for
 * typed names, status lines under the buttons, failures that must keep old files, and appends run
 * as jobs whose late answers are drawn only while still current.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/boot.h"
#include "app/subscription.h"
#include "app/update.h"
#include "app/view.h"
#include "chess/pgn.h"
#include "chess/uci.h"
#include "export_fixtures.h"
#include "games/export.h"
#include "l10n/lang.h"
#include "runtime/headless.h"
#include "settings/config.h"
#include "support/app_fixtures.h"
#include "support/command.h"
#include "support/small_mounts.h"
#include "support/temp_folder.h"
#include "ui/query.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::quoted;
using test::run_command;
using test::Runner;

// A fixed date keeps the expected text valid on whatever day the test runs.
std::string fixed_date() {
    return "2024.05.31";
}

// The games of a PGN file as pgn-extract reads them: one line of UCI moves each. Fails the test on
// anything pgn-extract complains about.
std::vector<std::string> read_by_pgn_extract(const fs::path& pgn) {
    // The output goes beside the PGN, with ".uci" added to its name.
    const fs::path out = pgn.string() + ".uci";
    // -s keeps pgn-extract quiet, -Wuci writes moves as UCI, comments and tags are dropped, and -w
    // 1000 gives each game one line.
    const auto r = run_command("/usr/games/pgn-extract -s -Wuci --nocomments --notags -w 1000 -o " +
                               quoted(out) + " " + quoted(pgn));
    // Any exit status other than 0, or any message from pgn-extract, fails the test.
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "") << r.output;
    std::vector<std::string> games;
    std::string line;
    std::istringstream in(test::read_file(out));
    while (std::getline(in, line)) {
        // Promotion letters in lower case, as UCI writes them.
        std::transform(line.begin(), line.end(), line.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        // Lines left empty between games are skipped.
        if (!line.empty()) games.push_back(line);
    }
    return games;
}

// The puzzle's moves as pgn-extract writes a game of them.
std::string uci_line(const Puzzle& p) {
    // pgn-extract ends each game's UCI line with its result, which is "*" for these puzzles.
    return p.moves + " *";
}

// The side to move in the FEN is the opponent. Here that is White, so White is "Opponent" and
// Black is "Player", and the moves start at "1." because White moves first.
constexpr const char* kWhiteFirstGame =
    "[Event \"Chess Puzzle\"]\n"
    "[Site \"https://lichess.org/training/00001\"]\n"
    "[Date \"2024.05.31\"]\n"
    "[White \"Opponent\"]\n"
    "[Black \"Player\"]\n"
    "[Result \"*\"]\n"
    "[GameID \"https://lichess.org/abcdefgh#1\"]\n"
    "[FEN \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\"]\n"
    "[SetUp \"1\"]\n"
    "[Opening \"Kings_Pawn_Game Kings_Pawn_Game_Other_variations\"]\n"
    "[PuzzleRating \"1500\"]\n"
    "[PuzzleRatingDeviation \"75\"]\n"
    "[PuzzlePopularity \"95\"]\n"
    "[PuzzleNbPlays \"1200\"]\n"
    "[PuzzleThemes \"opening short\"]\n"
    "1. e4 e5 2. Nf3 Nc6 *\n\n";

// The tag lines are Event, Site, Date, White, Black, Result, GameID, FEN, SetUp and Opening, plus
// the five Puzzle tags, which makes fifteen. A puzzle with no opening has no Opening line, which
// makes fourteen.
TEST(PuzzlePgn, GamesCarryTheFifteenTagsAndStandardMoves) {
    struct Case {
        const char* name;
        Puzzle puzzle;
        std::string expected;
    };
    // In the Black-first cases, White is "Player", Black is "Opponent" and the moves start with
    // "1...". A quote inside a tag value is written as \".
    const Case cases[] = {
        {"White moves first, Black solves", test::white_first(), kWhiteFirstGame},
        {"Black moves first: en passant, castling, no opening, negative popularity", test::black_first(),
         "[Event \"Chess Puzzle\"]\n"
         "[Site \"https://lichess.org/training/00002\"]\n"
         "[Date \"2024.05.31\"]\n"
         "[White \"Player\"]\n"
         "[Black \"Opponent\"]\n"
         "[Result \"*\"]\n"
         "[GameID \"https://lichess.org/ijklmnop/black#4\"]\n"
         "[FEN \"rnbqkb1r/pppppppp/5n2/4P3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2\"]\n"
         "[SetUp \"1\"]\n"
         "[PuzzleRating \"1650\"]\n"
         "[PuzzleRatingDeviation \"80\"]\n"
         "[PuzzlePopularity \"-3\"]\n"
         "[PuzzleNbPlays \"57\"]\n"
         "[PuzzleThemes \"advantage enPassant\"]\n"
         "1... d5 2. exd6 cxd6 3. Nf3 Nc6 4. Be2 e5 5. O-O *\n\n"},
        {"a promotion first, a quote in a tag", test::promoting_first(),
         "[Event \"Chess Puzzle\"]\n"
         "[Site \"https://lichess.org/training/00003\"]\n"
         "[Date \"2024.05.31\"]\n"
         "[White \"Player\"]\n"
         "[Black \"Opponent\"]\n"
         "[Result \"*\"]\n"
         "[GameID \"https://lichess.org/qrstuvwx#9\"]\n"
         "[FEN \"4k3/8/8/8/8/8/p7/4K3 b - - 0 1\"]\n"
         "[SetUp \"1\"]\n"
         "[PuzzleRating \"900\"]\n"
         "[PuzzleRatingDeviation \"120\"]\n"
         "[PuzzlePopularity \"0\"]\n"
         "[PuzzleNbPlays \"3\"]\n"
         "[PuzzleThemes \"endgame \\\"quoted\\\"\"]\n"
         "1... a1=Q+ 2. Kd2 Qb2+ *\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The date comes from the function passed in, here fixed_date.
        const ExportBytes pgn = puzzles_pgn(std::vector{c.puzzle}, fixed_date);
        // When there are no bytes, pgn.error says why, and the test stops.
        ASSERT_TRUE(pgn.bytes) << pgn.error;
        EXPECT_EQ(*pgn.bytes, c.expected);
    }
}

TEST(PuzzlePgn, OtherProgramsReadEveryGame) {
    test::TempFolder folder;
    // Four puzzles go in one file, promoting_solution among them, and pgn-extract must read them
    // all in order.
    const std::vector<Puzzle> puzzles = {test::white_first(), test::black_first(), test::promoting_first(),
                                         test::promoting_solution()};
    const ExportBytes pgn = puzzles_pgn(puzzles, fixed_date);
    ASSERT_TRUE(pgn.bytes) << pgn.error;
    test::write_file(folder.path() / "puzzles.pgn", *pgn.bytes);
    std::vector<std::string> expected;
    for (const auto& p : puzzles) expected.push_back(uci_line(p));
    EXPECT_EQ(read_by_pgn_extract(folder.path() / "puzzles.pgn"), expected);
}

// Quoted CSV fields may hold line breaks and other control characters, and a FEN may be spaced
// with them: none reaches a tag line, and the FEN tag is the position as read.
TEST(PuzzlePgn, TagValuesHoldNoLineBreakAndOtherProgramsReadThem) {
    test::TempFolder folder;
    Puzzle p = test::promoting_first();
    // Each field below holds control or line-break characters. The expected tags show each one
    // replaced by one space, so "\r\n" becomes two spaces.
    p.puzzle_id = "00003\r\n[Event \"x\"]";
    p.game_url = "https://lichess.org/qrstuvwx\n#9";
    p.opening_tags = "Kings_Pawn_Game\r\nKings_Pawn_Game_Other\x7Fvariations";
    p.themes = "endgame\tshort\nmate\xC2\x85long\xE2\x80\xA8mateIn2";
    p.fen = "4k3/8/8/8/8/8/p7/4K3\tb -\v- 0\r1";
    const ExportBytes pgn = puzzles_pgn(std::vector{p}, fixed_date);
    ASSERT_TRUE(pgn.bytes) << pgn.error;
    const std::string& text = *pgn.bytes;
    // The line break in the id becomes two spaces, and the quotes of the injected text are
    // escaped, so that text stays inside the Site value.
    EXPECT_NE(text.find("[Site \"https://lichess.org/training/00003  [Event \\\"x\\\"]\"]\n"),
              std::string::npos);
    EXPECT_NE(text.find("[GameID \"https://lichess.org/qrstuvwx #9\"]\n"), std::string::npos);
    // The FEN's tab, vertical tab and carriage return each become one space, which gives the
    // position as written.
    EXPECT_NE(text.find("[FEN \"4k3/8/8/8/8/8/p7/4K3 b - - 0 1\"]\n"), std::string::npos);
    EXPECT_NE(text.find("[Opening \"Kings_Pawn_Game  Kings_Pawn_Game_Other variations\"]\n"),
              std::string::npos);
    EXPECT_NE(text.find("[PuzzleThemes \"endgame short mate long mateIn2\"]\n"), std::string::npos);
    // Every line is a tag, the move text or the empty line after it.
    std::istringstream lines(text);
    int tags = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("[")) ++tags;
        // promoting_first has Black to move, so the move text starts with "1... ".
        EXPECT_TRUE(line.empty() || line.starts_with("[") || line.starts_with("1... ")) << line;
        EXPECT_EQ(std::count_if(line.begin(), line.end(), [](unsigned char c) { return c < 0x20; }), 0)
            << line;
    }
    // The count is fifteen because this puzzle now has an opening, so its Opening tag is written
    // too.
    EXPECT_EQ(tags, 15);

    test::write_file(folder.path() / "puzzles.pgn", text);
    EXPECT_EQ(read_by_pgn_extract(folder.path() / "puzzles.pgn"), std::vector<std::string>{uci_line(p)});
}

TEST(PuzzlePgn, ADateIsTakenForEachPuzzle) {
    int calls = 0;
    // The function is called once per puzzle: the first puzzle gets "2024.12.31" and the second
    // "2024.12.32".
    const ExportBytes pgn = puzzles_pgn(std::vector{test::white_first(), test::white_first()},
                                        [&] { return "2024.12.3" + std::to_string(++calls); });
    ASSERT_TRUE(pgn.bytes);
    EXPECT_NE(pgn.bytes->find("[Date \"2024.12.31\"]"), std::string::npos);
    EXPECT_NE(pgn.bytes->find("[Date \"2024.12.32\"]"), std::string::npos);
    // local_date_text gives 10 characters, as many as "2024.05.31".
    EXPECT_EQ(local_date_text().size(), 10u);
}

class Exports : public ::testing::Test {
  protected:
    // Wraps the App in the headless runner together with its recording host.
    std::unique_ptr<Runner> runner(App app) { return test::headless(std::move(app)); }

    App booted() { return boot(true, default_settings()); }

    fs::path at(const char* name) const { return sandbox.path() / name; }

    test::Sandbox sandbox;
};

TEST_F(Exports, ThePuzzlePgnGoesThroughTheSaveDialog) {
    App app = booted();
    app.puzzles = std::vector{test::white_first(), test::black_first()};
    app.current_language = Language::French;  // standard SAN whatever the language
    auto r = runner(std::move(app));
    // The first export writes puzzles.pgn, and the second dialog answers nullopt, which is a
    // cancel.
    r->host().file_answers = {at("puzzles.pgn").string(), std::nullopt};

    r->click(msg::CurrentPuzzleTab{puzzle_tab_msg::ExportPgn{}});
    ASSERT_EQ(r->host().dialogs.size(), 1u);
    // The dialog suggests the name "puzzles.pgn", uses "pgn" as the default extension and offers a
    // "pgn" filter.
    test::expect_save_dialog(r->host().dialogs[0], "puzzles.pgn", "pgn", {"pgn"});

    const std::string text = test::read_file(at("puzzles.pgn"));
    // The first game's "*" and its blank line are followed directly by the second game's Event
    // tag.
    EXPECT_NE(text.find("1. e4 e5 2. Nf3 Nc6 *\n\n[Event"), std::string::npos) << text;
    EXPECT_EQ(read_by_pgn_extract(at("puzzles.pgn")),
              (std::vector{uci_line(test::white_first()), uci_line(test::black_first())}));

    // Cancelled: the file stays as it is.
    r->click(msg::CurrentPuzzleTab{puzzle_tab_msg::ExportPgn{}});
    // The second press did open a dialog, even though it wrote nothing.
    EXPECT_EQ(r->host().dialogs.size(), 2u);
    EXPECT_EQ(test::read_file(at("puzzles.pgn")), text);
}

// A name typed without an extension is saved with the dialog's; one with an extension as typed.
TEST_F(Exports, SavedFilesGetTheDialogsSuffixWhenTheNameHasNone) {
    struct Case {
        const char* name;
        Message press;
        const char* typed;
        const char* written;
    };
    const Case cases[] = {
        {"puzzle PGN", msg::CurrentPuzzleTab{puzzle_tab_msg::ExportPgn{}}, "list", "list.pgn"},
        {"game PGN", msg::SaveGamePgn{}, "my game", "my game.pgn"},
        {"a name with its own extension", msg::SaveGamePgn{}, "game.txt", "game.txt"},
        {"a dotted folder", msg::SaveGamePgn{}, "v1.2/game", "v1.2/game.pgn"},
    };
    // The folder for the dotted-folder case must exist before anything is saved into it.
    fs::create_directories(at("v1.2"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        App app = booted();
        app.puzzles = std::vector{test::white_first()};
        auto r = runner(std::move(app));
        // The dialog answers with the typed name, joined to the sandbox path.
        r->host().file_answers = {at(c.typed).string()};
        r->click(c.press);
        EXPECT_TRUE(fs::exists(at(c.written))) << c.written;
        // When a suffix was added, nothing may be written under the name as typed.
        if (std::string_view(c.typed) != c.written) {
            EXPECT_FALSE(fs::exists(at(c.typed)));
        }
    }
}

// The current-puzzle page's three buttons open their save dialogs (all cancelled here).
TEST_F(Exports, TheCurrentPuzzlePageButtonsOpenTheirDialogs) {
    // An engine file, so that the main layout shows instead of the engine dialog.
    test::write_file(at("engine"), "#!/bin/sh\n");
    TessaroConfig config = default_settings();
    config.engine_path = at("engine").string();
    config.lang = Language::French;
    App app = boot(true, config);
    app.window_id = 1;
    auto r = runner(std::move(app));
    // The search answer puts the puzzle on the page before the page is selected.
    r->send(msg::SearchFinished{std::vector{test::white_first()}});
    r->send(msg::SelectPage{Page::CurrentPuzzle});
    // A 10 by 10 picture of 4*10*10 = 400 bytes is ready as the screenshot, so the screenshot
    // button has something to save.
    r->host().screenshot_answer = runtime::Screenshot{std::vector<std::uint8_t>(4 * 10 * 10), 10, 10, 1};
    struct Case {
        const char* key;
        const char* suggested_name;
        std::vector<std::string> extensions;
    };
    // The screenshot dialog suggests no name and offers jpg and jpeg.
    const Case cases[] = {
        {"screenshot", "", {"jpg", "jpeg"}},
        {"export_pdf_btn", "puzzles.pdf", {"pdf"}},
        {"export_pgn", "puzzles.pgn", {"pgn"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const auto root = view(r->state());
        // Buttons are found by their French labels, translated from the same keys the page uses.
        const auto* button = ui::find_button(root, translate(Language::French, c.key));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->on_press);
        // The dialogs are counted before the press, so each button must add exactly one.
        const std::size_t before = r->host().dialogs.size();
        r->click(*button->on_press);
        ASSERT_EQ(r->host().dialogs.size(), before + 1);
        test::expect_save_dialog(r->host().dialogs.back(), c.suggested_name, c.extensions[0], c.extensions);
    }
}

// The game as the history holds it: the positions after each UCI move from `fen`.
std::vector<chess::Position> history(const std::string& fen, const std::vector<const char*>& ucis) {
    // The history starts with fen's position and adds the position after each move, each move
    // being played on the last position.
    std::vector<chess::Position> out{test::position(fen)};
    for (const char* uci : ucis) {
        const auto move = chess::parse_uci(out.back(), uci);
        // An illegal move fails the test and is skipped, and later moves are tried on the last
        // good position.
        EXPECT_TRUE(move) << uci;
        if (move) out.push_back(out.back().play(*move));
    }
    return out;
}

// What is drawn under `id`, or nothing when it is not drawn.
std::string drawn(const App& app, std::string_view id) {
    const auto root = view(app);
    const auto* element = ui::find_by_id(root, id);
    return element ? ui::text_of(*element) : std::string();
}

// A booted state with the current-puzzle page of `puzzles` on screen (the engine dialog needs an
// engine file).
std::unique_ptr<Runner> current_puzzle_shown(const fs::path& engine, std::vector<Puzzle> puzzles,
                                             Language language = Language::English) {
    test::write_file(engine, "#!/bin/sh\n");
    TessaroConfig config = default_settings();
    config.engine_path = engine.string();
    config.lang = language;
    App app = boot(true, config);
    app.window_id = 1;
    auto r = test::headless(std::move(app));
    // The puzzles arrive as a finished search before the page is selected.
    r->send(msg::SearchFinished{std::move(puzzles)});
    r->send(msg::SelectPage{Page::CurrentPuzzle});
    return r;
}

// A puzzle whose moves do not replay is left out and named under the export buttons; the others are
// written. With none left, nothing is written and the old file stays.
TEST_F(Exports, AnEmptyListWritesAnEmptyFileAndABrokenPuzzleIsLeftOutAndNamed) {
    test::write_file(at("kept.pgn"), "old games");
    // With no puzzles, the export still writes empty.pgn as an empty file.
    auto r = current_puzzle_shown(at("engine"), {});
    r->send(msg::PuzzlePgnPathChosen{at("empty.pgn").string()});
    EXPECT_TRUE(fs::exists(at("empty.pgn")));
    EXPECT_EQ(test::read_file(at("empty.pgn")), "");

    Puzzle broken = test::black_first();
    broken.moves = "d7d5 e5e6 c7d6";  // the second move is not legal
    r->send(msg::SearchFinished{std::vector{test::white_first(), broken}});
    testing::internal::CaptureStderr();
    // The path is chosen directly through the message, with no dialog in between.
    r->send(msg::PuzzlePgnPathChosen{at("kept.pgn").string()});
    const std::string errors = testing::internal::GetCapturedStderr();
    // Exactly one stderr line is written, for the one puzzle left out, and it names that puzzle's
    // id.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find("00002"), std::string::npos) << errors;
    EXPECT_EQ(read_by_pgn_extract(at("kept.pgn")), std::vector{uci_line(test::white_first())});
    // "1 of 2" counts the puzzles written against all of them. "2 (00002)" gives the broken
    // puzzle's place in the list and its id.
    EXPECT_EQ(drawn(r->state(), "export-status"),
              at("kept.pgn").string() +
                  ": 1 of 2 puzzles written. Left out because their moves do not replay: 2 (00002)");

    // In the page's language.
    r->state().current_language = Language::French;
    r->send(msg::PuzzlePgnPathChosen{at("new.pgn").string()});
    EXPECT_EQ(
        drawn(r->state(), "export-status"),
        translate(
            Language::French, "pgn_puzzles_left_out",
            {{"file", at("new.pgn").string()}, {"written", "1"}, {"total", "2"}, {"puzzles", "2 (00002)"}}));
    EXPECT_NE(drawn(r->state(), "export-status").find("2 (00002)"), std::string::npos);
    // The language goes back to English for the English texts checked below.
    r->state().current_language = Language::English;

    // Only the broken puzzle: nothing to write, the file stays as it was.
    r->send(msg::SearchFinished{std::vector{broken}});
    testing::internal::CaptureStderr();
    r->send(msg::PuzzlePgnPathChosen{at("none.pgn").string()});
    // The broken puzzle's stderr line is read off and dropped.
    testing::internal::GetCapturedStderr();
    // With nothing to write, no file is made.
    EXPECT_FALSE(fs::exists(at("none.pgn")));
    EXPECT_EQ(drawn(r->state(), "export-status"),
              at("none.pgn").string() +
                  ": 0 of 1 puzzles written. Left out because their moves do not replay: 1 (00002)");

    // A folder that is not there.
    r->send(msg::SearchFinished{std::vector{test::white_first()}});
    testing::internal::CaptureStderr();
    r->send(msg::PuzzlePgnPathChosen{at("no/such/folder.pgn").string()});
    // stderr reports that the write failed. The drawn line names the file and its missing parent
    // folder, "no/such".
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Unable to write PGN file"), std::string::npos);
    EXPECT_EQ(drawn(r->state(), "export-status"), at("no/such/folder.pgn").string() +
                                                      " was not written. The folder " +
                                                      at("no/such").string() + " does not exist.");
    r->send(msg::PuzzlePgnPathChosen{std::nullopt});  // cancelled: nothing
    // A cancelled choice leaves the previous failure on the line.
    EXPECT_NE(drawn(r->state(), "export-status"), "");

    // A good export clears the line.
    r->send(msg::PuzzlePgnPathChosen{at("good.pgn").string()});
    // A write that succeeds clears the line.
    EXPECT_EQ(drawn(r->state(), "export-status"), "");
}

// A folder that takes no writes and a device that is full: "Export PDF", "Export PGN" and "📥 Save"
// each tell the file and the cause where the player pressed, and the old file stays as it was.
TEST_F(Exports, AReadOnlyFolderOrAFullDeviceIsToldAndTheOldFileKept) {
    const fs::path font = test::staged_chess_font();
    // The PDF export needs the chess font, so the test is skipped when the staged file is missing.
    if (font.empty()) GTEST_SKIP() << "build/assets/font/Alpha.ttf is missing: run scripts/fetch-assets";
    fs::create_directory(at("font"));
    fs::copy_file(font, at("font") / "Alpha.ttf");
    struct Case {
        const char* name;
        bool read_only;  // else full
    };
    // Both causes go through the same steps; only the way the mount is spoiled differs.
    for (const Case& c : {Case{"read-only", true}, Case{"full", false}}) {
        SCOPED_TRACE(c.name);
        test::ScratchMount mount;
        // Without a scratch mount the test is skipped, and the reason is given.
        if (!mount.ok()) GTEST_SKIP() << mount.why_not();
        const fs::path pdf = mount.path() / "puzzles.pdf";
        const fs::path pgn = mount.path() / "puzzles.pgn";
        const fs::path game = mount.path() / "game.pgn";
        for (const fs::path& file : {pdf, pgn, game})
            test::write_file(file, "old " + file.filename().string());
        // The mount is spoiled only after the old files are in place.
        ASSERT_TRUE(c.read_only ? mount.make_read_only() : mount.fill());
        const std::string why = c.read_only ? "The folder " + mount.path().string() + " is read-only."
                                            : std::string("No space left on the device.");

        auto r = current_puzzle_shown(at("engine"), {test::white_first(), test::black_first()});
        // The three dialogs below take these answers in order: the PDF, the PGN, then the game.
        r->host().file_answers = {pdf.string(), pgn.string(), game.string()};
        testing::internal::CaptureStderr();
        r->click(msg::CurrentPuzzleTab{puzzle_tab_msg::ExportPdf{}});
        EXPECT_EQ(drawn(r->state(), "export-status"), pdf.string() + " was not written. " + why);
        r->click(msg::CurrentPuzzleTab{puzzle_tab_msg::ExportPgn{}});
        EXPECT_EQ(drawn(r->state(), "export-status"), pgn.string() + " was not written. " + why);

        // The history gets two moves, so the game has text to save.
        r->state().game.position_history = history(std::string(chess::Position::kStartFen), {"e2e4", "e7e5"});
        r->send(msg::SelectPage{Page::Notation});
        const auto root = view(r->state());
        const auto* save = ui::find_button(root, "📥 Save");
        ASSERT_TRUE(save && save->on_press);
        r->click(*save->on_press);
        const std::string errors = testing::internal::GetCapturedStderr();
        // One stderr line is expected for each of the three failed writes.
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 3) << errors;
        // The game's failure is drawn under "📥 Save" on the Notation page, not in the export line.
        EXPECT_EQ(drawn(r->state(), "pgn-append-status"),
                  "The game was not saved to " + game.string() + ". " + why);
        EXPECT_TRUE(r->state().game.file_status.failed);

        for (const fs::path& file : {pdf, pgn, game})
            EXPECT_EQ(test::read_file(file), "old " + file.filename().string());
        for (const auto& e : fs::directory_iterator(mount.path())) {
            const std::string name = e.path().filename().string();
            // Apart from ".filler", which is allowed here, no name starting with a dot may remain
            // in the mount.
            EXPECT_TRUE(name == ".filler" || name[0] != '.') << "a temporary is left: " << e.path();
        }
    }
}

TEST(GamePgn, TextsOfSavedAndAppendedGamesReadByOtherPrograms) {
    test::TempFolder folder;
    const std::string start(chess::Position::kStartFen);
    struct Case {
        const char* name;
        std::string fen;
        std::vector<const char*> ucis;
        chess::Color user;
        GamePgnForm form;
        std::string expected;
    };
    // The user's colour decides which side is "Human". Save writes Site "Velmora", while Append
    // writes Site "Tessaro" after a leading empty line. From a set-up position, SetUp and FEN
    // follow Result, and numbering starts at the FEN's move 30 with Black, as "30...".
    const Case cases[] = {
        {"no move",
         start,
         {},
         chess::Color::White,
         GamePgnForm::Save,
         "[Event \"Vs Engine\"]\n[Site \"Velmora\"]\n[White \"Human\"]\n[Black \"Engine\"]\n[Result "
         "\"*\"]\n\n*\n\n"},
        {"three moves, the user plays Black",
         start,
         {"e2e4", "e7e5", "g1f3"},
         chess::Color::Black,
         GamePgnForm::Save,
         "[Event \"Vs Engine\"]\n[Site \"Velmora\"]\n[White \"Engine\"]\n[Black \"Human\"]\n[Result "
         "\"*\"]\n\n"
         "1. e4 e5 2. Nf3 *\n\n"},
        {"appended",
         start,
         {"e2e4"},
         chess::Color::White,
         GamePgnForm::Append,
         "\n[Event \"Vs Engine\"]\n[Site \"Tessaro\"]\n[White \"Human\"]\n[Black \"Engine\"]\n[Result "
         "\"*\"]\n\n"
         "1. e4 *\n\n"},
        {"from a set-up position with Black to move: en passant, castling, promotion",
         "r3k3/6P1/8/8/3pP3/8/8/4K2R b Kq e3 0 30",
         {"d4e3", "e1g1", "e8c8", "g7g8q"},
         chess::Color::White,
         GamePgnForm::Save,
         "[Event \"Vs Engine\"]\n[Site \"Velmora\"]\n[White \"Human\"]\n[Black \"Engine\"]\n[Result \"*\"]\n"
         "[SetUp \"1\"]\n[FEN \"r3k3/6P1/8/8/3pP3/8/8/4K2R b Kq e3 0 30\"]\n\n"
         "30... dxe3 31. O-O O-O-O 32. g8=Q *\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The tags come from engine_game_tags with the case's user colour and form.
        const auto text = game_pgn(history(c.fen, c.ucis), engine_game_tags(c.user, c.form), c.form);
        EXPECT_EQ(text, c.expected);
        // A missing text, or a game with no moves, leaves nothing for pgn-extract to compare.
        if (!text || c.ucis.empty()) continue;
        test::write_file(folder.path() / "game.pgn", *text);
        std::string moves;
        // Each UCI move is followed by a space, then "*" ends the line, as pgn-extract writes it.
        for (const char* uci : c.ucis) moves += std::string(uci) + " ";
        EXPECT_EQ(read_by_pgn_extract(folder.path() / "game.pgn"), std::vector<std::string>{moves + "*"});
    }
}

TEST(GamePgn, PositionsThatNoMoveJoinsGiveNoText) {
    // The start position and black_first's position are not one move apart, so no text is
    // produced.
    const std::vector unrelated{chess::Position::startpos(), test::position(test::black_first().fen)};
    EXPECT_EQ(
        game_pgn(unrelated, engine_game_tags(chess::Color::White, GamePgnForm::Save), GamePgnForm::Save),
        std::nullopt);
    // Two equal positions in a row are not joined by a move either.
    const std::vector repeated{chess::Position::startpos(), chess::Position::startpos()};
    EXPECT_EQ(game_pgn(repeated, engine_game_tags(chess::Color::White, GamePgnForm::Save), GamePgnForm::Save),
              std::nullopt);
}

TEST_F(Exports, GamesAreSavedAndAppendedThroughTheirDialogs) {
    App app = booted();
    app.current_language = Language::French;
    app.game.position_history =
        history(std::string(chess::Position::kStartFen), {"e2e4", "e7e5", "g1f3", "b8c6"});
    app.user_color = chess::Color::Black;
    auto r = runner(std::move(app));
    // The answers are for the save, the append to the same file, and the append that creates a new
    // file.
    r->host().file_answers = {at("game.pgn").string(), at("game.pgn").string(), at("created.pgn").string()};

    r->click(msg::SaveGamePgn{});
    ASSERT_EQ(r->host().dialogs.size(), 1u);
    test::expect_save_dialog(r->host().dialogs[0], "game.pgn", "pgn", {"pgn"});
    const std::string saved = test::read_file(at("game.pgn"));
    // The user plays Black, so Black is "Human".
    EXPECT_NE(saved.find("[Black \"Human\"]"), std::string::npos);

    // A puzzle's game, from Black's move, appended to the same file.
    r->state().game.position_history =
        history(test::black_first().fen, {"d7d5", "e5d6", "c7d6", "g1f3", "b8c6", "f1e2", "e7e5", "e1g1"});
    // For the appended game, White is now the user.
    r->state().user_color = chess::Color::White;
    r->click(msg::AppendGamePgn{});
    ASSERT_EQ(r->host().dialogs.size(), 2u);
    // The append asks for its file with an Open dialog, not a Save one.
    EXPECT_EQ(r->host().dialogs[1].kind, runtime::FileDialog::Kind::Open);
    EXPECT_EQ(r->host().dialogs[1].title, "Select PGN file to append game");
    EXPECT_EQ(r->host().dialogs[1].filters[0].name, "pgn");

    const std::string both = test::read_file(at("game.pgn"));
    // The saved bytes stay unchanged as the start of the file.
    ASSERT_EQ(both.rfind(saved, 0), 0u);
    // The appended game begins with an empty line: "\n" and then its Event tag.
    EXPECT_EQ(both.substr(saved.size(), 2), "\n[");
    EXPECT_NE(both.find("[Site \"Tessaro\"]", saved.size()), std::string::npos);
    // The only "..." is in "2... d5", because black_first's FEN has Black to move on move 2. The
    // "..." sits one character after the "2".
    EXPECT_EQ(both.find("..."), both.find("2... d5") + 1) << both;
    EXPECT_EQ(read_by_pgn_extract(at("game.pgn")),
              (std::vector<std::string>{"e2e4 e7e5 g1f3 b8c6 *", test::black_first().moves + " *"}));

    // Appending to a file that does not exist creates it, starting with an empty line.
    r->click(msg::AppendGamePgn{});
    const std::string created = test::read_file(at("created.pgn"));
    // The new file starts with the append form's empty line.
    EXPECT_EQ(created.rfind("\n[Event \"Vs Engine\"]\n", 0), 0u) << created;

    // Cancelled dialogs change nothing.
    r->click(msg::SaveGamePgn{});
    r->click(msg::AppendGamePgn{});
    EXPECT_EQ(test::read_file(at("game.pgn")), both);
}

// A pasted game waits on the redo stack: "📥 Save" writes it whole, in playing order, wherever the
// board stands in it.
TEST_F(Exports, SaveWritesTheWholeGameOfALoadedGame) {
    test::write_file(at("engine"), "#!/bin/sh\n");
    App app = booted();
    app.settings.engine_path = at("engine").string();
    app.explorer_on = false;
    auto r = runner(std::move(app));
    r->click(msg::PgnTextChanged{"1. e4 c5 2. Nf3 d6 3. d4 cxd4 *"});
    r->click(msg::LoadPgnText{});
    // Loading leaves the board at the start, with all six half-moves on the redo stack.
    ASSERT_EQ(r->state().game.san_redo.size(), 6u);
    r->click(msg::StepForward{});
    // Two steps forward play e4 and c5.
    r->click(msg::StepForward{});
    r->click(msg::SelectPage{Page::Notation});
    r->host().file_answers = {at("loaded.pgn").string()};

    const auto root = view(r->state());
    const auto* save = ui::find_button(root, "📥 Save");
    ASSERT_TRUE(save && save->on_press);
    r->click(*save->on_press);
    // All six moves are written, not only the two that were played.
    EXPECT_EQ(read_by_pgn_extract(at("loaded.pgn")),
              std::vector<std::string>{"e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 *"});
    // Saving does not move the board.
    EXPECT_EQ(r->state().game.san_moves.size(), 2u);  // the board stays where it was
}

// The status line under "➕ Update" on the Notation page, or nothing when none is drawn.
std::string drawn_append_status(const App& app) {
    const auto root = view(app);
    const auto* status = ui::find_by_id(root, "pgn-append-status");
    return status ? ui::text_of(*status) : std::string();
}

// "➕ Update" runs in a job: the handler returns it at once and leaves the file alone; the job adds
// the game after the old bytes, which stay as they were (with or without a line end at their end),
// and the outcome is drawn under the button.
// A booted state whose Notation page is on screen: the engine dialog needs an engine file.
App notation_shown(App app, const fs::path& engine) {
    test::write_file(engine, "#!/bin/sh\n");
    app.settings.engine_path = engine.string();
    // The page is set directly in the state, not through a message.
    app.page = Page::Notation;
    return app;
}

TEST_F(Exports, AppendingRunsInAJobAndShowsItsOutcome) {
    App app = notation_shown(booted(), at("engine"));
    app.game.position_history = history(std::string(chess::Position::kStartFen), {"d2d4", "d7d5"});
    auto r = runner(std::move(app));
    struct Case {
        const char* name;
        std::string old;
    };
    const Case cases[] = {
        {"a file ending in a line end", "[Event \"old\"]\n\n1. e4 e5 1-0\n"},
        {"a file ending without one", "[Event \"old\"]\n\n1. e4 e5 1-0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = at("games.pgn");
        test::write_file(file, c.old);
        // update returns the append as a task without running it.
        Task task = update(r->state(), msg::AppendPgnPathChosen{file.string()});
        ASSERT_TRUE(std::holds_alternative<Task::Job>(task.kind())) << "the append is not a job";
        EXPECT_EQ(std::get<Task::Job>(task.kind()).runs, Task::Runs::OwnThread);
        // The file stays unchanged until the task runs.
        EXPECT_EQ(test::read_file(file), c.old) << "written on the main thread";
        // Running the task does the write and, as the status line below shows, delivers its answer
        // to the app.
        r->start(std::move(task));

        const std::string now = test::read_file(file);
        // The append form's text begins with an empty line, so old bytes that end with or without
        // a line end both stay a separate game.
        EXPECT_EQ(now, c.old + *game_pgn(r->state().game.position_history,
                                         engine_game_tags(chess::Color::White, GamePgnForm::Append),
                                         GamePgnForm::Append));
        const auto games = parse_pgn_games(now);
        ASSERT_EQ(games.size(), 2u) << now;
        EXPECT_EQ(games[0].moves, (std::vector<std::string>{"e4", "e5"}));
        EXPECT_EQ(games[1].moves, (std::vector<std::string>{"d4", "d5"}));
        // The old game keeps its result, 1-0, and the appended one ends with "*".
        EXPECT_EQ(read_by_pgn_extract(file), (std::vector<std::string>{"e2e4 e7e5 1-0", "d2d4 d7d5 *"}));
        EXPECT_EQ(drawn_append_status(r->state()), "Game appended to " + file.string());
    }

    // A failure is drawn too, and leaves the folder in the way as it was.
    fs::create_directory(at("folder.pgn"));
    testing::internal::CaptureStderr();
    // A folder named folder.pgn makes the append fail with EISDIR.
    r->send(msg::AppendPgnPathChosen{at("folder.pgn").string()});
    const std::string errors = testing::internal::GetCapturedStderr();
    const std::string failure =
        "Unable to append to PGN file: " + at("folder.pgn").string() + ": " + std::strerror(EISDIR);
    // The same text goes to stderr and to the line under the button.
    EXPECT_EQ(errors, failure + "\n");
    EXPECT_EQ(drawn_append_status(r->state()), failure);
    // file_status marks the outcome as a failure.
    EXPECT_TRUE(r->state().game.file_status.failed);
}

// An answer is drawn only for the last append and while its game is on the board.
TEST_F(Exports, AnAppendsOutcomeForAnOlderRequestOrGameIsNotDrawn) {
    App app = notation_shown(booted(), at("engine"));
    app.game.position_history = history(std::string(chess::Position::kStartFen), {"e2e4"});
    auto r = runner(std::move(app));
    // Two appends are requested, and the second one is run first.
    Task first = update(r->state(), msg::AppendPgnPathChosen{at("a.pgn").string()});
    Task second = update(r->state(), msg::AppendPgnPathChosen{at("b.pgn").string()});
    r->start(std::move(second));
    EXPECT_EQ(drawn_append_status(r->state()), "Game appended to " + at("b.pgn").string());
    // The first task's late answer still writes a.pgn but leaves b.pgn's line on screen.
    r->start(std::move(first));
    EXPECT_TRUE(fs::exists(at("a.pgn")));
    EXPECT_EQ(drawn_append_status(r->state()), "Game appended to " + at("b.pgn").string());

    Task stale = update(r->state(), msg::AppendPgnPathChosen{at("c.pgn").string()});
    r->send(msg::ResetGame{});  // a new game before the answer
    r->start(std::move(stale));
    // The job still writes c.pgn, but after the reset its answer draws nothing.
    EXPECT_TRUE(fs::exists(at("c.pgn")));
    EXPECT_EQ(drawn_append_status(r->state()), "");
}

TEST_F(Exports, AFailedSaveOrAppendLeavesWhatIsThere) {
    App app = booted();
    app.game.position_history = history(std::string(chess::Position::kStartFen), {"e2e4"});
    auto r = runner(std::move(app));
    // A folder where the file should go: neither a save nor an append can replace it.
    fs::create_directory(at("games.pgn"));
    // A file inside the folder shows whether the folder was replaced.
    test::write_file(at("games.pgn/inside.pgn"), "kept");
    testing::internal::CaptureStderr();
    // Both Save and Update are tried, on the folder and on a path whose folders do not exist.
    r->send(msg::GamePgnPathChosen{at("games.pgn").string()});
    r->send(msg::AppendPgnPathChosen{at("games.pgn").string()});
    r->send(msg::AppendPgnPathChosen{at("no/such/folder/games.pgn").string()});
    r->send(msg::GamePgnPathChosen{at("no/such/folder/games.pgn").string()});
    const std::string errors = testing::internal::GetCapturedStderr();
    // One stderr line is expected for each of the four failed writes.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 4) << errors;
    EXPECT_TRUE(fs::is_directory(at("games.pgn")));
    EXPECT_EQ(test::read_file(at("games.pgn/inside.pgn")), "kept");
    // Neither write creates the missing folders.
    EXPECT_FALSE(fs::exists(at("no")));
    for (const auto& e : fs::directory_iterator(sandbox.path())) {
        // No name starting with a dot may be left in the sandbox.
        EXPECT_NE(e.path().filename().string()[0], '.') << "a temporary is left: " << e.path();
    }
}

}  // namespace
}  // namespace velmora
