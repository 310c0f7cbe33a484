/*
 * Tests boot, which builds the App from the settings and from the files in the data and working
 * folders. It also tests the readers boot relies on: the player id parser, the opening library,
 * the explorer cache and the list of book files. Each BootTest gets a fresh sandbox, so files must
 * be written with write_data or into work() before boot is called, because boot reads them at that
 * moment. The explorer cache is the exception: it arrives later through a job whose message is
 * applied with update.
 */
#include "app/boot.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/update.h"
#include "games/dashboard.h"
#include "l10n/lang.h"
#include "openings/explorer_controller.h"
#include "settings/config.h"
#include "support/app_fixtures.h"
#include "support/temp_folder.h"
#include "ui/query.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// A fresh data folder and working folder (with the translations linked) while it lives.
class BootTest : public ::testing::Test {
  protected:
    // The working folder, where boot is expected to create bin, puzzles and user_data, and whose
    // bin folder is searched for books.
    fs::path work() const { return sandbox_.path(); }
    fs::path data_folder() const { return sandbox_.data_folder(); }

    void write_data(const std::string& name, const std::string& text) const {
        // A fresh sandbox has no data folder, as the first test asserts, so the folder is created
        // before the first write.
        fs::create_directories(data_folder());
        // Binary mode writes line ends exactly as given. The temporary stream is closed at the end
        // of the statement, so the whole text is on disk before boot reads it.
        std::ofstream(data_folder() / name, std::ios::binary) << text;
    }

    // Boots from the default settings, independent of what the process-wide copy holds.
    static App boot_with_defaults() { return boot(true, default_settings()); }

  private:
    // Each test gets its own, since gtest builds a new fixture for every test.
    test::Sandbox sandbox_;
};

TEST_F(BootTest, FirstStartWithAnEmptyDataFolder) {
    ASSERT_FALSE(fs::exists(data_folder()));
    // Booting without a config uses the process-wide settings, so later checks compare against
    // settings() rather than fixed values.
    const App app = boot(true);

    EXPECT_TRUE(fs::is_directory(data_folder()));
    for (const char* folder : {"bin", "puzzles", "user_data"})
        EXPECT_TRUE(fs::is_directory(work() / folder)) << folder;
    EXPECT_TRUE(app.opening_library.empty());
    EXPECT_TRUE(app.explorer_cache.empty());
    EXPECT_TRUE(app.book_files.empty());
    EXPECT_FALSE(app.opening_names.empty()) << "built from the embedded table";
    EXPECT_EQ(app.lichess_id, "");
    EXPECT_EQ(app.chesscom_id, "");
    EXPECT_EQ(app.page, Page::SearchPuzzles);
    EXPECT_EQ(app.mode, BoardMode::Puzzle);
    EXPECT_EQ(app.puzzle_status, PuzzleStatus::NoMorePuzzles);
    EXPECT_EQ(app.search_tab.side, 0);
    EXPECT_EQ(app.status_text, StatusLine::key("use_search"));
    // Comparing the shown text with the bare key tells whether translations were found; without
    // them the key itself would be shown.
    EXPECT_NE(shown(app.status_text, settings().lang), "use_search")
        << "the translation bundle was not found";
    EXPECT_TRUE(app.puzzle_db_exists);
    EXPECT_EQ(app.engine_settings.search_limit, settings().engine_limit);
    EXPECT_EQ(app.game.board, chess::Position::startpos());
    // A fresh game holds one position and one evaluation of 0, so the history and the evaluations
    // start aligned.
    EXPECT_EQ(app.game.position_history, std::vector<chess::Position>{chess::Position::startpos()});
    EXPECT_EQ(app.game.evals, std::vector<float>{0.0f});
}

TEST(PlayerIds, AreTrimmedAndTheFirstTwoAreTaken) {
    struct Case {
        const char* name;
        std::string text, lichess, chesscom, problem;
    };
    // This is the message when more than two ids are given; the first two are still used.
    const std::string three =
        "player_ids.txt holds 3 ids where two were expected; the first two were loaded.";
    // With a single id nothing is loaded, so both ids stay empty and this message is reported.
    const std::string one =
        "player_ids.txt holds one id where a Lichess and a Chess.com id were expected; none was loaded.";
    // Ids are split at commas and trimmed of spaces, tabs and line ends, including \r. An empty
    // field leaves that id empty without a problem, and empty text is no problem either.
    const Case cases[] = {
        {"empty", "", "", "", ""},
        {"only a line break", "\n", "", "", ""},
        {"no comma", "magnus", "", "", one},
        {"three ids", "a,b,c", "a", "b", three},
        {"three ids with spaces", " a , b ,c\n", "a", "b", three},
        {"name and a comma", "name,", "name", "", ""},
        {"comma and a name", ",name", "", "name", ""},
        {"two names", "a,b", "a", "b", ""},
        {"white space and line breaks around", " a,\tb\n", "a", "b", ""},
        {"Windows line end", "bob,alice\r\n", "bob", "alice", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PlayerIds ids = parse_player_ids(c.text);
        EXPECT_EQ(ids.lichess, c.lichess);
        EXPECT_EQ(ids.chesscom, c.chesscom);
        EXPECT_EQ(ids.problem, c.problem);
    }
}

TEST_F(BootTest, PlayerIdsComeFromTheDataFolder) {
    // One id followed by a comma sets only the Lichess id; the file is well formed, so the ready
    // status is shown.
    write_data("player_ids.txt", "DrNykterstein,");
    const App app = boot_with_defaults();
    EXPECT_EQ(app.lichess_id, "DrNykterstein");
    EXPECT_EQ(app.chesscom_id, "");
    EXPECT_EQ(app.report_status, "Ready to analyze your chess profile.");
}

// What the dashboard shows of the file: the ids without what surrounds them, and what was wrong.
TEST_F(BootTest, PlayerIdsFileIsReadAsTheDashboardShowsIt) {
    struct Case {
        const char* text;
        const char* lichess;
        const char* chesscom;
        const char* status;
    };
    // The first case has line breaks on both sides of the comma, which are trimmed away. The
    // second has three ids: the first two are loaded and the status names the problem.
    const Case cases[] = {
        {"bob\n,alice\n", "bob", "alice", "Ready to analyze your chess profile."},
        {"bob,alice,carol\n", "bob", "alice",
         "player_ids.txt holds 3 ids where two were expected; the first two were loaded."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        write_data("player_ids.txt", c.text);
        App app = boot_with_defaults();
        // The report is opened before the dashboard is built, because the test expects the inputs
        // and the status line in it.
        app.report_open = true;
        const auto screen = report_dashboard(app);
        EXPECT_TRUE(ui::has_text(screen, c.status));
        // The inputs are found by their placeholder text. Their values are shared strings, hence
        // the dereference below.
        const auto* lichess = ui::find_text_input(screen, "Enter Lichess ID");
        const auto* chesscom = ui::find_text_input(screen, "Enter Chess.com ID");
        ASSERT_NE(lichess, nullptr);
        ASSERT_NE(chesscom, nullptr);
        EXPECT_EQ(*lichess->props.value, c.lichess);
        EXPECT_EQ(*chesscom->props.value, c.chesscom);
    }
}

TEST_F(BootTest, EngineSettingsFromTheSettings) {
    TessaroConfig config = default_settings();
    // With no engine path, both the engine settings and the settings page hold an empty path, and
    // the engine stays stopped.
    config.engine_path = std::nullopt;
    App app = boot(false, config);
    EXPECT_EQ(app.engine_settings.engine_path, "");
    EXPECT_EQ(app.settings_page.engine_path_text, "");
    EXPECT_TRUE(app.engine_stopped);

    config.engine_path = "/usr/games/stockfish";
    config.engine_limit = "movetime 500";
    // Booting again replaces the whole App, so nothing from the first boot carries over.
    app = boot(false, config);
    EXPECT_EQ(app.engine_settings.engine_path, "/usr/games/stockfish");
    EXPECT_EQ(app.settings_page.engine_path_text, "/usr/games/stockfish");
    EXPECT_EQ(app.engine_settings.search_limit, "movetime 500");
    EXPECT_EQ(app.engine_settings.start_fen, chess::Position::startpos().to_fen());
}

TEST_F(BootTest, PagesFollowTheGivenSettingsButTheWorkingCopyComesFromTheFile) {
    TessaroConfig config = default_settings();
    config.lang = Language::French;
    config.piece_theme = PieceTheme::Merida;
    config.board_theme = BoardTheme::GreenDark;
    // Values such as a negative page count and a negative popularity show that boot copies them
    // through unchanged.
    config.export_pgs = -3;
    config.search_results_limit = 300;
    config.last_min_rating = 1200;
    config.last_max_rating = 1800;
    config.last_min_popularity = -40;
    config.last_theme = PuzzleTheme::Fork;
    config.last_opening = OpeningFamily::Sicilian;
    config.last_variation = {"Sicilian_Defense_Najdorf_Variation", OpeningFamily::Sicilian};
    // With no stored side, the search tab must come out as kNoSide.
    config.last_opening_side = std::nullopt;
    config.trainer_book_path = "bin/gnuchess.bin";
    config.pgn_database_path = "games.pgn";
    config.lichess_api_token = "token";
    config.window_width = 800.0f;
    config.maximized = true;
    config.flip_board = true;

    const App app = boot(false, config);

    EXPECT_EQ(app.current_language, Language::French);
    EXPECT_EQ(app.language_copy, Language::French);
    EXPECT_EQ(shown(app.status_text, app.current_language), translate(Language::French, "use_search"));
    EXPECT_NE(shown(app.status_text, app.current_language), translate(Language::English, "use_search"));
    EXPECT_EQ(app.settings, config) << "the settings in force";

    const SettingsPage& page = app.settings_page;
    // Number fields appear on the settings page as their decimal text, so -3 becomes "-3".
    EXPECT_EQ(page.pdf_pages_text, "-3");
    EXPECT_EQ(page.puzzle_count_text, "300");
    EXPECT_EQ(page.token_text, "token");
    EXPECT_EQ(page.pgn_path, std::optional<std::string>("games.pgn"));
    EXPECT_TRUE(page.settings_status.empty());

    const SearchTabState& tab = app.search_tab;
    EXPECT_EQ(tab.min_rating, 1200);
    EXPECT_EQ(tab.max_rating, 1800);
    EXPECT_EQ(tab.min_popularity, -40);
    // Each choice carries the language it is shown in, here French, along with the chosen item.
    EXPECT_EQ(tab.theme_choice, (ThemeChoice{Language::French, PuzzleTheme::Fork}));
    EXPECT_EQ(tab.opening_choice, (OpeningChoice{Language::French, OpeningFamily::Sicilian}));
    EXPECT_EQ(tab.variation_choice, (VariationChoice{config.last_variation, Language::French}));
    EXPECT_EQ(tab.side, kNoSide);
    EXPECT_EQ(tab.language, Language::French);
    EXPECT_EQ(tab.piece_theme, PieceTheme::Merida);
    // There are five promotion icons, and promotion_piece 4 is the index of the last one.
    EXPECT_EQ(tab.promotion_icons, (std::vector<std::string>{"pieces/tamsel/wP.svg", "pieces/merida/wN.svg",
                                                             "pieces/merida/wB.svg", "pieces/merida/wR.svg",
                                                             "pieces/merida/wQ.svg"}));
    EXPECT_EQ(tab.promotion_piece, 4);

    EXPECT_EQ(app.settings.trainer_book_path, std::optional<std::string>("bin/gnuchess.bin"));
    // The book path is kept as configured even though no such file exists, while nothing is shown
    // as chosen.
    EXPECT_FALSE(app.selected_book_label) << "no such file: no book to show as chosen";
}

// The book list shows the book in use from the start, by the label the list gives its file.
TEST_F(BootTest, TheBookInUseIsShownByItsLabel) {
    fs::create_directories(work() / "bin");
    // The file holds 2048 bytes, so its label reads 2048 / 1024 = 2.00 KB after the file name
    // without its extension.
    std::ofstream(work() / "bin" / "gnuchess.bin", std::ios::binary) << std::string(2048, 'b');
    TessaroConfig config = default_settings();
    config.trainer_book_path = "bin/gnuchess.bin";
    const App app = boot(true, config);
    EXPECT_EQ(app.settings.trainer_book_path, std::optional<std::string>("bin/gnuchess.bin"));
    EXPECT_EQ(app.selected_book_label, std::optional<std::string>("gnuchess (2.00 KB)"));
    EXPECT_EQ(app.book_files, std::vector<std::string>{"gnuchess (2.00 KB)"});
}

TEST_F(BootTest, StoredSearchSideBecomesItsNumber) {
    // Any (the default record's) and no stored side are checked above.
    const std::pair<OpeningSide, std::uint8_t> cases[] = {{OpeningSide::White, 1}, {OpeningSide::Black, 2}};
    for (const auto& [stored, side] : cases) {
        TessaroConfig config = default_settings();
        config.last_opening_side = stored;
        EXPECT_EQ(boot(false, config).search_tab.side, side);
    }
}

TEST_F(BootTest, BoardIdentifiersAndPieceImages) {
    TessaroConfig config = default_settings();
    config.piece_theme = PieceTheme::Alpha;
    const App app = boot(false, config);

    // Each board has 64 identifiers. Main board ids are the square numbers as text, and editor ids
    // must map back to their square without clashing with them.
    ASSERT_EQ(app.square_ids.size(), 64u);
    ASSERT_EQ(app.board_editor.square_ids.size(), 64u);
    for (int square = 0; square < 64; ++square) {
        EXPECT_EQ(app.square_ids[square], std::to_string(square));
        EXPECT_EQ(app.square_by_id.at(app.square_ids[square]), square);
        const std::string& editor_id = app.board_editor.square_ids[square];
        EXPECT_EQ(app.board_editor.square_by_id.at(editor_id), square);
        EXPECT_EQ(app.square_by_id.count(editor_id), 0u) << "editor ids must not name main board squares";
    }

    // The renderer and the board agree on this order.
    const std::vector<std::string> expected = {
        "pieces/alpha/wP.svg", "pieces/alpha/wR.svg", "pieces/alpha/wN.svg", "pieces/alpha/wB.svg",
        "pieces/alpha/wQ.svg", "pieces/alpha/wK.svg", "pieces/alpha/bP.svg", "pieces/alpha/bR.svg",
        "pieces/alpha/bN.svg", "pieces/alpha/bB.svg", "pieces/alpha/bQ.svg", "pieces/alpha/bK.svg"};
    // Twelve paths, white then black, each in the order pawn, rook, knight, bishop, queen, king.
    EXPECT_EQ(app.piece_images, expected);

    config.piece_theme = PieceTheme::FontAlpha;
    // FontAlpha gives twelve empty paths instead of image files.
    EXPECT_EQ(boot(false, config).piece_images, std::vector<std::string>(12));
}

TEST_F(BootTest, BoardEditorStartsAtTheStartPosition) {
    const BoardEditor& editor = boot_with_defaults().board_editor;
    // Squares count from 0 along each rank from White's side. Square 4 is e1 with the white king,
    // 59 is d8 with the black queen, 55 is h7 with a black pawn, and 28, which is e4, is empty.
    EXPECT_EQ(editor.pieces.size(), 32u);
    EXPECT_EQ(editor.pieces.at(4), (EditorPiece{chess::PieceType::King, chess::Color::White}));
    EXPECT_EQ(editor.pieces.at(59), (EditorPiece{chess::PieceType::Queen, chess::Color::Black}));
    EXPECT_EQ(editor.pieces.at(55), (EditorPiece{chess::PieceType::Pawn, chess::Color::Black}));
    EXPECT_EQ(editor.pieces.count(28), 0u);
    EXPECT_EQ(editor.side_to_move, chess::Color::White);
    EXPECT_EQ(editor.system, OpeningFamily::Any);
    EXPECT_EQ(editor.variation_name, "Any");
    EXPECT_EQ(editor.notation, "");
}

// Any malformed entry makes the whole file unreadable rather than dropping that entry. Both the
// object form, whose unknown keys are ignored, and a bare nested array form are accepted.
TEST(OpeningLibraryFile, IsAllOrNothing) {
    struct Case {
        const char* name;
        std::string file;
        std::optional<std::vector<OpeningEntry>> expected;
    };
    const std::vector<OpeningEntry> two = {{"Italian", {"e4", "e5", "Nf3", "Nc6", "Bc4"}},
                                           {"Dutch", {"d4", "f5"}}};
    const Case cases[] = {
        {"no openings", R"({"openings": []})", std::vector<OpeningEntry>{}},
        {"objects with an extra key",
         R"({"openings": [{"name": "Italian", "eco": "C50", "moves": ["e4", "e5", "Nf3", "Nc6", "Bc4"]},
                          {"moves": ["d4", "f5"], "name": "Dutch"}], "version": 2})",
         two},
        {"arrays", R"([[["Italian", ["e4", "e5", "Nf3", "Nc6", "Bc4"]], ["Dutch", ["d4", "f5"]]]])", two},
        {"an entry without moves",
         R"({"openings": [{"name": "Italian", "moves": ["e4"]}, {"name": "Dutch"}]})", std::nullopt},
        {"an entry array too short", R"({"openings": [["Italian"]]})", std::nullopt},
        {"a move that is not text", R"({"openings": [{"name": "Italian", "moves": ["e4", 5]}]})",
         std::nullopt},
        {"a key given twice", R"({"openings": [{"name": "A", "name": "B", "moves": []}]})", std::nullopt},
        {"text after the value", R"({"openings": []} x)", std::nullopt},
        {"not JSON", "openings", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto library = read_opening_library(c.file);
        // Presence is compared first, so a wrong accept or reject fails before the contents are
        // looked at.
        ASSERT_EQ(library.has_value(), c.expected.has_value());
        if (library) {
            EXPECT_EQ(library->openings, *c.expected);
        }
    }
}

TEST_F(BootTest, OpeningLibraryComesFromTheDataFolder) {
    write_data("openings.json", R"({"openings": [{"name": "Dutch", "moves": ["d4", "f5"]}]})");
    EXPECT_EQ(boot_with_defaults().opening_library, (std::vector<OpeningEntry>{{"Dutch", {"d4", "f5"}}}));
}

// One move lacks an average rating and one game lacks every optional field, so the writer must
// emit null for each of them.
LichessBookResponse sample_answer() {
    LichessBookResponse answer;
    answer.white = 1200;
    answer.draws = 900;
    answer.black = 700;
    answer.moves = {{"e2e4", "e4", 500, 400, 300, 2410}, {"d2d4", "d4", 10, 0, 2, std::nullopt}};
    answer.opening = LichessOpening{"B00", "King's Pawn"};
    answer.top_games = {{"abcd1234", LichessPlayer{"Carlsen, M.", 2863},
                         LichessPlayer{"Anand, V.", std::nullopt}, "white", 2014},
                        {"efgh5678", std::nullopt, std::nullopt, std::nullopt, std::nullopt}};
    return answer;
}

constexpr const char* kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

TEST_F(BootTest, ExplorerCacheReadsBackWhatItWrites) {
    // The second answer is all defaults; it is checked below as the compact empty record.
    const ExplorerCache cache = {{kStartFen, sample_answer()}, {"8/8/8/8/8/8/8/K6k w - - 0 1", {}}};
    const auto text = write_book_cache(cache);
    ASSERT_TRUE(text);
    // Compact, fields in declaration order, absent values as null.
    EXPECT_EQ(text->find('\n'), std::string::npos);
    EXPECT_NE(
        text->find(R"({"uci":"e2e4","san":"e4","white":500,"draws":400,"black":300,"average_rating":2410})"),
        std::string::npos);
    EXPECT_NE(text->find(R"({"white":0,"draws":0,"black":0,"moves":[],"opening":null,"topGames":[]})"),
              std::string::npos);
    EXPECT_NE(text->find(R"({"id":"efgh5678","white":null,"black":null,"winner":null,"year":null})"),
              std::string::npos);
    // The written text becomes the data folder's cache file for the boot below.
    write_data("megadatabase.json", *text);

    // The window comes first: boot leaves the file to a job whose message brings the answers.
    App app = boot_with_defaults();
    EXPECT_TRUE(app.explorer_cache.empty());
    // Starting the read marks the cache as being read until the job's message is applied.
    Task read = read_explorer_cache(app);
    EXPECT_TRUE(app.explorer_cache_reading);
    // Running the task's jobs yields exactly one message: the cache as read from disk.
    const auto messages = test::run_jobs(std::move(read));
    ASSERT_EQ(messages.size(), 1u);
    const auto* arrived = std::get_if<msg::ExplorerCacheRead>(&messages[0]);
    ASSERT_NE(arrived, nullptr);
    (void)update(app, *arrived);
    EXPECT_FALSE(app.explorer_cache_reading);
    EXPECT_EQ(app.explorer_cache, cache);
}

TEST(ExplorerCacheFile, AnswersMustAllRead) {
    const LichessBookResponse bare{};
    LichessBookResponse one_move;
    one_move.moves = {{"e2e4", "e4", 0, 0, 0, std::nullopt}};
    LichessBookResponse later;
    later.white = 2;

    struct Case {
        const char* name;
        std::string file;
        std::optional<ExplorerCache> expected;
    };
    const std::string fen = kStartFen;
    // Missing keys take their defaults, nulls in optional fields and unknown keys are accepted,
    // and of two equal FENs the later one wins. Yet a single bad answer rejects the whole file.
    // That includes a key repeated within an answer, or a count that is negative, fractional, null
    // or beyond 32 bits.
    const Case cases[] = {
        {"empty object", "{}", ExplorerCache{}},
        {"keys missing", R"({")" + fen + R"(": {}})", ExplorerCache{{fen, bare}}},
        {"nulls and unknown keys",
         R"({")" + fen + R"(": {"opening": null, "moves": [{"uci": "e2e4", "san": "e4",
             "average_rating": null, "performance": 3}], "queries": 1}})",
         ExplorerCache{{fen, one_move}}},
        {"records as arrays", R"({")" + fen + R"(": [0, 0, 0, [["e2e4", "e4"]]]})",
         ExplorerCache{{fen, one_move}}},
        {"a FEN given twice keeps the later answer",
         R"({")" + fen + R"(": {"white": 1}, ")" + fen + R"(": {"white": 2}})", ExplorerCache{{fen, later}}},
        {"a move without uci", R"({")" + fen + R"(": {"moves": [{"san": "e4"}]}, "x": {}})", std::nullopt},
        {"a key given twice inside an answer", R"({")" + fen + R"(": {"white": 1, "white": 2}})",
         std::nullopt},
        {"a negative count", R"({")" + fen + R"(": {"white": -1}})", std::nullopt},
        {"a fractional count", R"({")" + fen + R"(": {"white": 1.5}})", std::nullopt},
        {"a rating above 32 bits",
         R"({")" + fen + R"(": {"topGames": [{"id": "a", "white": {"name": "n", "rating": 4294967296}}]}})",
         std::nullopt},
        {"a null count", R"({")" + fen + R"(": {"white": null}})", std::nullopt},
        {"an opening without eco", R"({")" + fen + R"(": {"opening": {"name": "x"}}})", std::nullopt},
        {"not an object", "[]", std::nullopt},
        {"truncated", R"({")" + fen + R"(": {)", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_book_cache(c.file), c.expected);
    }
}

TEST_F(BootTest, BooksAreTheBinFilesOfBinWithTheirSizes) {
    // A folder named like a book must not be listed.
    fs::create_directories(work() / "bin" / "folder.bin");
    const std::pair<const char*, std::uintmax_t> files[] = {
        {"A.BIN", 2048}, {"b.bin", 1048576}, {"my book.Bin", 1048577}, {"c.pgn", 10}, {"bin", 10}};
    for (const auto& [name, size] : files) {
        // Each file is created empty and then given its size, with no need to write the bytes.
        std::ofstream(work() / "bin" / name).close();
        fs::resize_file(work() / "bin" / name, size);
    }
    const std::vector<std::string> books = boot_with_defaults().book_files;
    const std::set<std::string> labels(books.begin(), books.end());
    // The list and its set having the same size shows that no label appears twice.
    EXPECT_EQ(books.size(), labels.size());
    // 1048576 bytes, exactly 1024 KB, is still shown in KB, while one byte more switches to MB:
    // 1048577 / 1048576 rounds to 1.00.
    EXPECT_EQ(labels, (std::set<std::string>{"A (2.00 KB)", "b (1024.00 KB)", "my book (1.00 MB)"}));
}

}  // namespace
}  // namespace velmora
