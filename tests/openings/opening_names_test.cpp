/*
 * Tests the opening-name features: the embedded table of "moves|name|variation" lines, how those
 * lines are parsed and matched, name cleaning, the label built from the game's moves, the
 * FEN-prefix map built from a table, and the refresh step that sets the last-move mark, the label
 * and the explorer state. The helpers build an App by playing English move texts through the SAN
 * parser, cut a FEN to its first fields to form map keys, and run a task's jobs to list the kinds
 * of messages it sends. Most tests use kSmallTable, whose lines cover matching, ties and malformed
 * input.
 */
#include "openings/opening_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "board/notation.h"
#include "chess/pgn.h"
#include "chess/san.h"
#include "runtime/channel.h"
#include "support/app_fixtures.h"

namespace velmora {
namespace {

// The game after `moves`, written as the English move list holds them ("0-0", "exd6 e.p.").
App game(std::initializer_list<const char*> moves, chess::Color user_color = chess::Color::White) {
    App app;
    app.user_color = user_color;
    for (const char* text : moves) {
        // Each English text is first turned into table form, so "0-0" and "exd6 e.p." reach the
        // SAN parser as "O-O" and "exd6".
        const auto move = chess::parse_san(app.game.board, table_move_text(text));
        // A move that does not parse fails the test and ends the game there, so later moves are
        // never played on a board they were not written for.
        EXPECT_TRUE(move) << text;
        if (!move) break;
        app.game.board = app.game.board.play(*move);
        // The history and the English move list grow in step with the board, one entry per played
        // move, through their edit() handles.
        app.game.position_history.edit().push_back(app.game.board);
        app.game.english_moves.edit().emplace_back(text);
    }
    return app;
}

// Gives the first `fields` space-separated fields of the position's FEN; 2 gives placement and
// side, 4 adds castling and en passant.
std::string key(const chess::Position& pos, int fields) {
    const std::string fen = fix_fen_en_passant(pos.to_fen());
    std::size_t end = 0;
    // The first search starts at 0 and each later one starts one past the previous space, so end
    // lands on the space after field i+1. The substring stops just before that space.
    for (int i = 0; i < fields; ++i) end = fen.find(' ', end + (i > 0 ? 1 : 0));
    return fen.substr(0, end);
}

// Runs every job of the task on this thread, in order, and gives the kinds of their messages.
std::vector<std::size_t> run_jobs(Task task) {
    std::vector<std::size_t> out;
    // Only each message's index() is kept, so the tests compare message kinds and not their
    // contents.
    for (const Message& m : test::run_jobs(std::move(task))) out.push_back(m.index());
    return out;
}

TEST(EmbeddedTable, IsStoredScrambledAndReadsAsLines) {
    const std::string_view stored = embedded_opening_table();
    const std::string text = opening_table_text();
    // The stored form keeps the length of the text but must differ from it, and a well-known name
    // must not be readable in it.
    ASSERT_EQ(stored.size(), text.size());
    EXPECT_NE(stored, text);
    EXPECT_EQ(stored.find("Ruy Lopez"), std::string_view::npos);

    for (const char* line :
         {"Nh3|Amar Opening\n", "Nh3 d5 g3 e5 f4|Amar Opening|Paris Gambit\n",
          "Nh3 d5 g3 e5 f4 Bxh3 Bxh3 exf4 O-O fxg3 hxg3|Amar Opening|Paris Gambit, Gent Gambit\n",
          "e4 e5 Nf3 Nc6 Bb5|Ruy Lopez\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    // Walks the newline-ended lines; any text after the last newline is not checked.
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        const auto line = parse_opening_line(std::string_view(text).substr(start, end - start));
        ASSERT_TRUE(line) << start;
        // The moves field holds no '.', so the table carries no move numbers.
        EXPECT_EQ(line->moves.find('.'), std::string_view::npos) << line->moves;
    }
}

TEST(EmbeddedTable, EveryLinePlaysFromTheStartPosition) {
    const std::string text = opening_table_text();
    std::size_t lines = 0;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string_view line(text.data() + start, end - start);
        ++lines;
        // Each line, built alone as a one-line table, must give at least one map entry, which it
        // does only if its moves play from the start.
        EXPECT_FALSE(opening_names_from_table(line).empty()) << line;
    }
    // Guards against a table that reads as only a few lines.
    EXPECT_GT(lines, 3000u);
}

TEST(OpeningNames, CleaningRemovesLowerCaseWordsInOrder) {
    struct Case {
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"Bird opening", "Bird"},
        {"Two Knights defence", "Two Knights"},
        {"Sicilian defense", "Sicilian"},
        {"Vienna game", "Vienna"},
        {"Odd opening game defense defence", "Odd"},
        {"Amar Opening", "Amar Opening"},
        {"Queen's Pawn Game", "Queen's Pawn Game"},
        {"Twice game and game", "Twice and"},
        // " opening" goes first, so the " game" it leaves behind goes too.
        {"Odd gam openinge", "Odd"},
        {"", ""},
    };
    // Each case checks that the lower-case words " opening", " game", " defense" and " defence"
    // are dropped wherever they occur, while capitalised forms such as "Opening" and "Game" stay.
    for (const Case& c : cases) EXPECT_EQ(clean_opening_name(c.name), c.expected) << c.name;
}

// Lines chosen for edge cases: a trailing bar that leaves an empty variation, "N" as a partial
// move, two lines with the same moves, a line with no bar, and an empty line.
constexpr std::string_view kSmallTable =
    "e4 e5|Open game|\n"
    "e4 e5 N|Knightish\n"
    "e4 e5 Nf3 Nc6|Long line|Four\n"
    "e4 e5 Nf3|First Three|A\n"
    "a line without a bar\n"
    "d4|Queen's Pawn\n"
    "e4 e5 Nf3|Second Three|B\n"
    "\n";

// Matching works on whole moves: "e4 e5 Nf" and "e4 e5 Nc3" fall back to "e4 e5" rather than the
// line "e4 e5 N", and "e4 e55" matches nothing. Names come back uncleaned ("Open game").
TEST(OpeningNames, LongestMatchWinsAndLaterLineWinsTies) {
    struct Case {
        const char* game;
        const char* name;  // nullptr: no line matches
        const char* variation;
    };
    const Case cases[] = {
        {"e4 e5", "Open game", ""},
        {"e4 e5 Nf3", "Second Three", "B"},
        {"e4 e5 Nf3 Nc6", "Long line", "Four"},
        {"e4 e5 Nf3 Nc6 Bb5 a6", "Long line", "Four"},
        {"e4 e5 Nc3", "Open game", ""},
        {"e4 e5 Nf", "Open game", ""},
        {"e4", nullptr, ""},
        {"e4 e55", nullptr, ""},
        {"d4 d5", "Queen's Pawn", ""},
        {"c4", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game);
        const auto line = match_opening_line(kSmallTable, c.game);
        ASSERT_EQ(line.has_value(), c.name != nullptr);
        if (!line) continue;
        EXPECT_EQ(line->name, c.name);
        EXPECT_EQ(line->variation, c.variation);
    }
}

// A White user gets "Opening: ", a Black user "Defense: ", and " | Variation: " follows only when
// the line has a variation. An empty move list gives an empty label.
TEST(OpeningNames, LabelFromTheGameMoves) {
    const std::string table = opening_table_text();
    using enum chess::Color;
    struct Case {
        std::vector<std::string> moves;
        chess::Color user;
        const char* label;
    };
    const Case cases[] = {
        {{}, White, ""},
        {{"e4", "e5", "Nf3", "Nc6", "Bb5"}, White, "Opening: Ruy Lopez"},
        {{"e4", "e5", "Nf3", "Nc6", "Bb5"}, Black, "Defense: Ruy Lopez"},
        {{"e4", "e5", "Nf3", "Nc6", "Bb5", "a6"}, White, "Opening: Ruy Lopez | Variation: Morphy Defense"},
        {{"e4", "e5", "Nf3", "Nc6", "Bb5", "a6"}, Black, "Defense: Ruy Lopez | Variation: Morphy Defense"},
        {{"e4", "e5", "Nf3", "Nc6", "Bb5", "Nf6", "0-0"},
         White,
         "Opening: Ruy Lopez | Variation: Berlin Defense"},
        {{"Nh3", "d5", "g3", "e5", "f4", "Bxh3", "Bxh3", "exf4", "0-0", "fxg3", "hxg3"},
         White,
         "Opening: Amar Opening | Variation: Paris Gambit, Gent Gambit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(opening_label_for_moves(table, c.moves, c.user), c.label);
    }
    // A played move that no line matches gives "Starting Position", unlike the empty label for no
    // moves.
    EXPECT_EQ(opening_label_for_moves(kSmallTable, {"c4"}, White), "Starting Position");
    // Here the label uses the cleaned name, "Open game" becoming "Open", and the empty variation
    // adds nothing.
    EXPECT_EQ(opening_label_for_moves(kSmallTable, {"e4", "e5"}, Black), "Defense: Open");
}

TEST(OpeningNames, EnglishMoveTextsReadAsTableMoves) {
    EXPECT_EQ(table_move_text("0-0"), "O-O");
    EXPECT_EQ(table_move_text("0-0-0"), "O-O-O");
    EXPECT_EQ(table_move_text("exd6 e.p."), "exd6");
    EXPECT_EQ(table_move_text("Nf3+"), "Nf3+");
    EXPECT_EQ(table_move_text("e8=Q#"), "e8=Q#");
}

TEST(OpeningNames, FenPrefixKeys) {
    // Lines with an illegal or unreadable move and the bar-less "c4" line must add no keys. Names
    // and variations are joined with " | ", and "Queen's Pawn game" is cleaned.
    const OpeningNames names = opening_names_from_table(
        "e4 e5 Nf3 Nc6|First order\n"
        "Nf3 Nc6 e4 e5|Second order|Transposed\n"
        "d4 d5|Queen's Pawn game\n"
        "d4 d5 Ke3|Illegal\n"
        "d4 zz|Unreadable\n"
        "c4\n");
    const chess::Position first = game({"e4", "e5", "Nf3", "Nc6"}).game.board;
    const chess::Position second = game({"Nf3", "Nc6", "e4", "e5"}).game.board;
    ASSERT_NE(key(first, 4), key(second, 4));  // only the second ends on a double step

    // key(first, 4) ends in "-", so it is the same string as the second line's three-field key
    // plus " -", and the later line overwrote it.
    EXPECT_EQ(names.at(key(first, 4)), "Second order | Transposed");  // key3 of the later line
    EXPECT_EQ(names.at(key(second, 4)), "Second order | Transposed");
    EXPECT_EQ(names.at(key(first, 2)), "First order");  // key2 keeps the first line
    // A three-field key is placement, side and castling followed by " -" for the en-passant field.
    EXPECT_EQ(names.at(key(second, 3) + " -"), "Second order | Transposed");

    const chess::Position queens = game({"d4", "d5"}).game.board;
    // After d4 d5 the full key ends on a double step, so it differs from the three-field key and
    // all three entries are separate.
    EXPECT_EQ(names.at(key(queens, 4)), "Queen's Pawn");
    EXPECT_EQ(names.at(key(queens, 3) + " -"), "Queen's Pawn");
    EXPECT_EQ(names.at(key(queens, 2)), "Queen's Pawn");

    for (const auto& [k, label] : names) EXPECT_TRUE(label != "Illegal" && label != "Unreadable") << k;
    EXPECT_EQ(names.size(), 6u);  // first: 2 keys, second: 1 new, queens: 3
}

TEST(OpeningNames, BuildFromTheEmbeddedTable) {
    App app;
    // Fills app.opening_names from the embedded table, which the Ruy Lopez position must be found
    // in under its four-field key.
    build_opening_names(app);
    const App ruy = game({"e4", "e5", "Nf3", "Nc6", "Bb5"});
    ASSERT_TRUE(app.opening_names.contains(key(ruy.game.board, 4)));
    EXPECT_EQ(app.opening_names.at(key(ruy.game.board, 4)), "Ruy Lopez");
}

TEST(LastMoveMark, MarksTheLastSquareThatGainedAPiece) {
    struct Case {
        const char* name;
        std::initializer_list<const char*> moves;
        int square;
    };
    // Squares count from a1 = 0 along each rank, so e4 = 3*8+4 = 28 and d8 = 7*8+3 = 59. Castling
    // marks the king's target square, and en passant marks the square where the pawn lands.
    const Case cases[] = {
        {"pawn push", {"e4"}, 28},
        {"capture", {"e4", "d5", "exd5"}, 35},
        {"en passant", {"e4", "a6", "e5", "d5", "exd6 e.p."}, 43},
        {"White short castling: g1", {"e4", "e5", "Nf3", "Nc6", "Bc4", "Bc5", "0-0"}, 6},
        {"White long castling: d1", {"d4", "d5", "Nc3", "Nc6", "Bf4", "Bf5", "Qd2", "Qd7", "0-0-0"}, 3},
        {"Black short castling: g8", {"e4", "e5", "Nf3", "Nf6", "Bc4", "Bc5", "d3", "0-0"}, 62},
        {"Black long castling: d8",
         {"d4", "d5", "Nc3", "Nc6", "Bf4", "Bf5", "Qd2", "Qd7", "e3", "0-0-0"},
         59},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        App app = game(c.moves);
        app.mode = BoardMode::Analysis;
        refresh_last_move_and_opening(app, kSmallTable);
        EXPECT_EQ(app.last_move_to, c.square);

        // In a puzzle the mark is the puzzle's own.
        app.mode = BoardMode::Puzzle;
        // In puzzle mode the refresh must leave these marks exactly as set.
        app.last_move_from = 52;
        app.last_move_to = 36;
        refresh_last_move_and_opening(app, kSmallTable);
        EXPECT_EQ(app.last_move_from, 52);
        EXPECT_EQ(app.last_move_to, 36);
    }
}

TEST(LastMoveMark, NoneForANewGameKeptWhenNothingChanged) {
    App fresh;
    fresh.mode = BoardMode::Analysis;
    fresh.last_move_to = 12;
    refresh_last_move_and_opening(fresh, kSmallTable);
    // A game with no moves clears the mark rather than keeping the stale 12.
    EXPECT_EQ(fresh.last_move_to, std::nullopt);

    App app = game({"e4"});
    app.mode = BoardMode::Analysis;
    app.game.board = app.game.position_history.front();  // board back where the entry before the last stood
    // The board no longer matches the newest history entry, and the test expects the refresh to
    // keep this 12 as it is.
    app.last_move_to = 12;
    refresh_last_move_and_opening(app, kSmallTable);
    EXPECT_EQ(app.last_move_to, 12);
}

TEST(RefreshLastMoveAndOpening, SetsTheLabelAndEmptiesTheExplorerLists) {
    struct Case {
        const char* name;
        BoardMode mode;
        bool best_move_kept;
    };
    const Case cases[] = {
        {"puzzle mode keeps the best move", BoardMode::Puzzle, true},
        {"analysis", BoardMode::Analysis, false},
        {"stored game", BoardMode::PlayAlongPgn, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With the user playing Black, "e4 e5 Nf3" matches both Three lines and the later one
        // wins, giving "Defense: Second Three | Variation: B".
        App app = game({"e4", "e5", "Nf3"}, chess::Color::Black);
        app.mode = c.mode;
        app.explorer_arrows = {{12, 28}};
        app.explorer_game_list.edit().resize(2);
        app.explorer_rows.edit().resize(3);
        app.explorer_summary = "summary";
        app.explorer_best_move = "e2e4";
        refresh_last_move_and_opening(app, kSmallTable);
        EXPECT_EQ(app.opening_label, "Defense: Second Three | Variation: B");
        EXPECT_TRUE(app.explorer_arrows.empty());
        EXPECT_TRUE(app.explorer_game_list.empty());
        EXPECT_TRUE(app.explorer_rows.empty());
        EXPECT_TRUE(app.explorer_summary.empty());
        // The explorer lists are emptied in every mode, but the best move survives only in puzzle
        // mode.
        EXPECT_EQ(app.explorer_best_move, c.best_move_kept ? "e2e4" : "");
    }

    App left = game({"c4", "e5"});
    refresh_last_move_and_opening(left, kSmallTable);
    // "c4 e5" matches no line of kSmallTable, so the label names the start.
    EXPECT_EQ(left.opening_label, "Starting Position");
}

TEST(RefreshLastMoveAndOpening, LooksTheLoadedGamesUpWithTheOnlineExplorerOff) {
    struct Case {
        const char* name;
        BoardMode mode;
        bool explorer_on;
        bool looked_up;
    };
    const Case cases[] = {
        {"analysis, explorer off", BoardMode::Analysis, false, true},
        {"stored game, explorer off", BoardMode::PlayAlongPgn, false, true},
        {"analysis, explorer on", BoardMode::Analysis, true, false},
        {"puzzle", BoardMode::Puzzle, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        App app = game({"e4", "e5"});
        app.mode = c.mode;
        app.explorer_on = c.explorer_on;
        // With the explorer off in analysis or a stored game, the refresh looks the position up in
        // these loaded games. After e4 e5 the one game continues with Nf3, which gives that best
        // move and a single row.
        app.pgn_db_games = parse_pgn_games("1. e4 e5 2. Nf3 Nc6 *");
        refresh_last_move_and_opening(app, kSmallTable);
        EXPECT_EQ(app.explorer_best_move, c.looked_up ? "Nf3" : "");
        EXPECT_EQ(app.explorer_rows.size(), c.looked_up ? 1u : 0u);
    }
}

TEST(OpeningNameForGame, LabelFromTheNewestKnownPosition) {
    // "|Start" names the start position, "d4|" has an empty name, and the Transposed line reaches
    // the same placement as "e4 e5 Nf3 Nc6" by another order.
    const std::string_view table =
        "e4 e5|Open|\n"
        "Nf3 Nc6 e4 e5|Transposed\n"
        "|Start\n"
        "d4|\n";
    const OpeningNames names = opening_names_from_table(table);
    struct Case {
        const char* name;
        std::initializer_list<const char*> moves;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"new game", {}, "", "Start"},
        {"walks back past unknown positions", {"e4", "e5", "Qh5", "Nc6"}, "x", "Open"},
        {"transposition through key3", {"e4", "e5", "Nf3", "Nc6"}, "x", "Transposed"},
        {"placement and side through key2", {"e4", "e5", "Ke2", "Ke7", "Ke1", "Ke8"}, "x", "Open"},
        {"an empty label is no hit", {"d4"}, "x", "Start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        App app = game(c.moves);
        app.opening_names = names;
        app.opening_label = c.before;
        // With the App's default mode and settings the returned task is none; the lookup only
        // rewrites the label.
        EXPECT_TRUE(opening_name_for_game(app).is_none());
        EXPECT_EQ(app.opening_label, c.after);
    }
}

TEST(OpeningNameForGame, NoHitLeavesTheLabelOrNamesTheStart) {
    App fresh;
    refresh_last_move_and_opening(fresh, kSmallTable);
    EXPECT_EQ(fresh.opening_label, "");
    opening_name_for_game(fresh);
    // With no moves and no names in the map, the lookup sets "Starting Position" over the empty
    // label.
    EXPECT_EQ(fresh.opening_label, "Starting Position");

    App app = game({"c4"});
    app.opening_names = opening_names_from_table(kSmallTable);
    app.opening_label = "Opening: Earlier";
    opening_name_for_game(app);
    // With a move played and no key found while walking back, the earlier label stays.
    EXPECT_EQ(app.opening_label, "Opening: Earlier");
}

TEST(OpeningNameForGame, PositionTasks) {
    struct Case {
        const char* name;
        BoardMode mode;
        bool explorer_on;
        bool engine_running;
        bool has_sender;
        std::vector<std::size_t> messages;
    };
    // Each kind's index is taken from a default-built message so it can be compared with what
    // run_jobs gives.
    const std::size_t sent = Message(msg::EngineCommandSent{}).index();
    const std::size_t refresh = Message(msg::RefreshExplorer{}).index();
    const std::size_t auto_move = Message(msg::PgnAutoMove{}).index();
    const Case cases[] = {
        {"puzzle, no engine", BoardMode::Puzzle, true, false, false, {}},
        {"trainer, engine stopped", BoardMode::OpeningTrainer, true, false, true, {}},
        {"engine on but no sender yet", BoardMode::VsEngine, true, true, false, {}},
        {"engine game", BoardMode::VsEngine, true, true, true, {sent}},
        {"analysis, explorer on", BoardMode::Analysis, true, false, false, {refresh}},
        {"analysis, explorer off", BoardMode::Analysis, false, false, false, {auto_move}},
        {"stored game, explorer on", BoardMode::PlayAlongPgn, true, false, false, {refresh}},
        {"stored game, explorer off", BoardMode::PlayAlongPgn, false, false, false, {auto_move}},
        {"analysis with the engine", BoardMode::Analysis, true, true, true, {sent, refresh}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A channel with room for 100 commands stands in for the engine's input.
        auto [sender, receiver] = runtime::make_channel<std::string>(100);
        App app = game({"e4"});
        app.mode = c.mode;
        app.explorer_on = c.explorer_on;
        app.engine_stopped = !c.engine_running;
        // Without this the App has no sender, and no engine command can be sent even when the
        // engine runs.
        if (c.has_sender) app.engine_sender = sender;

        // The engine command, when sent, comes before the explorer refresh. The explorer-off modes
        // send PgnAutoMove instead of RefreshExplorer.
        EXPECT_EQ(run_jobs(opening_name_for_game(app)), c.messages);
        // At most one command is read. It is the FEN after 1.e4 when the engine runs and has a
        // sender, and nothing otherwise.
        const auto command = receiver.try_recv();
        if (c.engine_running && c.has_sender)
            EXPECT_EQ(command, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
        else
            EXPECT_EQ(command, std::nullopt);
    }
}

}  // namespace
}  // namespace velmora
