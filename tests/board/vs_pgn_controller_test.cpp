/*
 * Tests for loading PGN games into the app. They cover opening a game from the loaded list,
 * pasting PGN text, receiving a downloaded master game, and play-along mode, where the program
 * answers from reference games. The StoredGame fixture starts the App with puzzle-mode state
 * (arrows, last-move squares, engine text) so each test can check what loading clears or keeps.
 * Its helper expect_waiting checks that a loaded game sits at the start position with every ply on
 * the redo stacks. PlayAlong loads three fixture files and drives user moves through square
 * clicks, feeding each follow-up message back into update.
 */
#include "board/vs_pgn_controller.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/app.h"
#include "app/update.h"
#include "board/history.h"
#include "board/notation.h"
#include "board/notation_page.h"
#include "chess/pgn.h"
#include "chess/san.h"
#include "openings/explorer_client.h"
#include "openings/opening_names.h"
#include "support/app_fixtures.h"
#include "support/engines.h"
#include "support/temp_folder.h"
#include "ui/query.h"

namespace velmora {
namespace {

using Labels = std::map<std::size_t, std::string>;
using Strings = std::vector<std::string>;

// Reads from the source tree's fixture folder, so the build must define VELMORA_SOURCE_DIR.
std::string fixture(const char* name) {
    return test::read_file(std::filesystem::path(VELMORA_SOURCE_DIR) / "tests/fixtures/pgn" / name);
}

// The labels ply -> "📖 Book" for the first n plies.
Labels book_labels(std::size_t n) {
    Labels labels;
    // Keys are zero-based plies: book_labels(3) gives {0, 1, 2}, the same indexing as
    // review_labels.
    for (std::size_t k = 0; k < n; ++k) labels[k] = "📖 Book";
    return labels;
}

class StoredGame : public ::testing::Test {
  protected:
    // These values all differ from a freshly opened game, so a test can tell whether opening a
    // game resets each one.
    StoredGame() {
        app.mode = BoardMode::Puzzle;
        app.explorer_on = false;
        app.page = Page::Explorer;
        app.last_move_from = 12;
        app.last_move_to = 28;
        app.user_arrows = {{1, 18}};
        app.best_move_arrow = SquarePair{6, 21};
        app.engine_eval_text = "0.35";
        app.engine_best_move = "e2e4";
    }

    // Games from all files are concatenated in the given order and replace any earlier list.
    void load_list(std::initializer_list<const char*> files) {
        std::vector<PgnGame> games;
        for (const char* f : files) {
            for (auto& g : parse_pgn_games(fixture(f))) games.push_back(std::move(g));
        }
        app.loaded_games = std::move(games);
    }

    // The game is waiting on the redo stacks from the start position.
    void expect_waiting(std::size_t plies) {
        EXPECT_EQ(app.game.board, chess::Position::startpos());
        EXPECT_EQ(app.game.position_history, std::vector{chess::Position::startpos()});
        EXPECT_EQ(app.game.redo_positions.size(), plies);
        EXPECT_EQ(app.game.san_redo.size(), plies);
        EXPECT_EQ(app.game.english_redo.size(), plies);
        // Each waiting ply carries a 0.0f evaluation and evals holds only the start position's, so
        // nothing is read from the file as an evaluation.
        EXPECT_EQ(app.game.redo_evals, std::vector<float>(plies, 0.0f));
        EXPECT_EQ(app.game.evals, std::vector{0.0f});
        EXPECT_TRUE(app.game.san_moves.empty());
        // Analysis is expected even though the fixture began in Puzzle mode.
        EXPECT_EQ(app.mode, BoardMode::Analysis);
        EXPECT_TRUE(test::history_consistent(app));
    }

    test::Sandbox sandbox;
    App app;
};

TEST_F(StoredGame, OpeningAListedGameLabelsItsBookPliesOrItsComments) {
    struct Case {
        const char* file;
        std::size_t plies;
        Labels labels;
    };
    const Case cases[] = {
        {"ruy_lopez_24_plies.pgn", 24, book_labels(10)},
        {"one_comment.pgn", 4, Labels{{0, "Best by test"}}},  // the comment after 1. e4
        {"four_plies.pgn", 4, book_labels(4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // With four_plies.pgn loaded ahead of the case file, index 1 is not the list's first game,
        // so opening must honour the index.
        load_list({"four_plies.pgn", c.file});
        open_game_from_list(app, 1);
        expect_waiting(c.plies);
        // Book labels cover the Ruy Lopez's first 10 plies and all 4 plies of four_plies.pgn. In
        // one_comment.pgn, the comment takes the place of book labels.
        EXPECT_EQ(app.game.review_labels, c.labels);
        EXPECT_EQ(app.page, Page::Notation);
        // Every trace of the previous position is cleared: last-move squares, arrows and engine
        // output.
        EXPECT_FALSE(app.last_move_from);
        EXPECT_FALSE(app.last_move_to);
        EXPECT_TRUE(app.user_arrows.empty());
        EXPECT_FALSE(app.best_move_arrow);
        EXPECT_TRUE(app.engine_eval_text.empty());
        EXPECT_TRUE(app.engine_best_move.empty());
        // The engine restarts from the standard start position, because the game waits at ply 0.
        EXPECT_EQ(app.engine_settings.start_fen, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    }
    // The redo stacks keep the first move on top; stepping through replays the game.
    EXPECT_EQ(app.game.san_redo.back(), "d4");
    // Four forward steps pop all four waiting plies.
    for (int i = 0; i < 4; ++i) on_step_forward(app);
    EXPECT_EQ(app.game.english_moves, (Strings{"d4", "d5", "c4", "e6"}));
    EXPECT_EQ(app.game.board, test::after_san({"d4", "d5", "c4", "e6"}));
}

// The move list draws each comment and side line beside the move it follows; one before the first
// move follows none.
TEST_F(StoredGame, EachCommentIsDrawnOnTheMoveItFollows) {
    struct Case {
        const char* file;
        std::vector<std::pair<std::size_t, std::string>> drawn;  // ply, text on its button
        std::vector<std::string> nowhere;
    };
    const Case cases[] = {
        {"clock_comments.pgn",
         {{0, "[%clk 0:03:00]"}, {1, "[%clk 0:02:58]"}, {2, "[%clk 0:02:57]"}, {3, "[%clk 0:02:55]"}},
         {}},
        {"comment_before_first_move.pgn",
         {{1, "Both centre pawns."}},
         {"The players agreed to an open game."}},
        {"nested_side_lines.pgn", {{1, "↳ 1... c5 2. Nf3 (2. Nc3 Nc6) d6"}, {2, "↳ 2. f4  exf4"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        load_list({c.file});
        open_game_from_list(app, 0);
        const auto page = ui::with_all_rows(notation_page(app));
        for (const auto& [ply, text] : c.drawn) {
            SCOPED_TRACE(text);
            // Every ply button is checked against every expected text: the text must be on its own
            // ply's button and on no other.
            for (std::size_t other = 0; other < app.game.san_redo.size(); ++other) {
                const auto* button = ui::find_by_id(page, fmt::format("ply-{}", other));
                ASSERT_NE(button, nullptr);
                EXPECT_EQ(ui::has_text(*button, text), other == ply) << "ply " << other;
            }
        }
        // These texts must not appear anywhere on the page, such as a comment standing before the
        // first move.
        for (const std::string& text : c.nowhere) EXPECT_FALSE(ui::has_text(page, text)) << text;
    }
}

TEST_F(StoredGame, AnIndexPastTheListChangesNothing) {
    load_list({"four_plies.pgn"});
    // App equality compares the whole state, so any change made by an out-of-range index fails the
    // test.
    const App before = app;
    open_game_from_list(app, 1);
    EXPECT_EQ(app, before);
}

TEST_F(StoredGame, APromotionKeepsItsPieceInTheMoveList) {
    load_list({"promotion_without_equals.pgn"});
    app.current_language = Language::Spanish;  // queen "D"
    open_game_from_list(app, 0);
    // The front of the redo stack is the last ply, the promotion. The English stack keeps Q while
    // the SAN stack uses the current language's letter.
    ASSERT_EQ(app.game.english_redo.size(), 11u);
    EXPECT_EQ(app.game.english_redo.front(), "h8=Q");
    EXPECT_EQ(app.game.san_redo.front(), "h8=D");
}

TEST_F(StoredGame, PastedTextSetsPlayersFromItsTags) {
    struct Case {
        const char* name;
        std::string tags;
        const char* white;
        const char* black;
    };
    const Case cases[] = {
        {"elo", "[White \"Alpha\"]\n[WhiteElo \"2100\"]\n[Black \"Beta\"]\n", "Alpha (2100)", "Beta"},
        {"trimmed", "[White \"  Gamma  \"]\r\n[BlackElo \"1900\"]\r\n", "Gamma", "Black Player (1900)"},
        {"empty value", "[White \"\"]\n[Black \"Delta\"]\n[Black \"Epsilon\"]\n", "", "Epsilon"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh App for each case keeps one paste from leaking into the next.
        app = App();
        app.page = Page::Explorer;
        app.explorer_arrows = {{12, 28}};
        // Two games are pasted; only the first (4 plies, result 1-0) goes on the board, and both
        // enter the list.
        app.pasted_pgn_text =
            c.tags + "[Result \"1-0\"]\n\n1. e4 e5 2. Qh5 Nc6 1-0\n\n[Result \"*\"]\n\n1. d4 d5 2. c4 e6 *\n";
        test::run_jobs(update(app, msg::LoadPgnText{}));
        EXPECT_EQ(app.game.white_player, c.white);
        EXPECT_EQ(app.game.black_player, c.black);
        expect_waiting(4);
        EXPECT_EQ(app.game.game_result, "1-0");
        EXPECT_FALSE(app.training_on);
        EXPECT_FALSE(app.course_on);
        EXPECT_EQ(app.page, Page::Explorer);  // the page stays
        ASSERT_EQ(app.loaded_games.size(), 2u);
        // The list and the database are expected to report the same object through get().
        EXPECT_EQ(app.loaded_games.get(), app.pgn_db_games.get());
        EXPECT_EQ(app.loaded_games[1].moves, (Strings{"d4", "d5", "c4", "e6"}));
    }
}

// The names are the first game's, the one on the board, whatever a later game of the paste is tagged.
TEST_F(StoredGame, PastedTextNamesTheFirstGamesPlayers) {
    app.pasted_pgn_text =
        std::string("[White \"Ann\"]\n\n1. e4 e5 *\n\n[White \"Zed\"]\n[Black \"Yan\"]\n\n1. d4 d5 *\n");
    test::run_jobs(update(app, msg::LoadPgnText{}));
    EXPECT_EQ(app.game.white_player, "Ann");
    // The first game has no Black tag, so the default name is used even though the second game
    // tags one.
    EXPECT_EQ(app.game.black_player, "Black Player");
}

// The players' names are the game's: a text without a game leaves the game on the board as it is.
TEST_F(StoredGame, PastedTextWithoutAGameChangesNothing) {
    load_list({"four_plies.pgn"});
    open_game_from_list(app, 0);
    app.pasted_pgn_text = std::string("[White \"Alpha\"]\nnot a game");
    const App expected = app;
    // is_none means update returned no follow-up work.
    EXPECT_TRUE(update(app, msg::LoadPgnText{}).is_none());
    EXPECT_EQ(app, expected);
}

// The master game's answer as the download started in the state the app is in now.
msg::MasterGameFetched master_game(const App& app, std::optional<std::string> pgn) {
    return {
        std::move(pgn), app.game.generation, app.mode, explorer_fen(app.game.board), "Carlsen (2850)", "So"};
}

TEST_F(StoredGame, AMasterGameArrivesOrTheStatusSaysItDidNot) {
    load_list({"ruy_lopez_24_plies.pgn"});
    open_game_from_list(app, 0);
    const App before = app;
    // A missing PGN stands for a failed download; only the status text may change.
    update(app, master_game(app, std::nullopt));
    EXPECT_EQ(app.game.status_text, "Failed to download master game. Check internet.");
    // The status is restored so the comparison below proves nothing else changed.
    app.game.status_text = before.game.status_text;
    EXPECT_EQ(app, before);  // the players' names too

    // The mode is switched before the answer is built, so the answer's recorded mode matches the
    // app.
    app.mode = BoardMode::VsEngine;
    test::run_jobs(update(app, master_game(app, fixture("four_plies.pgn"))));
    expect_waiting(4);
    EXPECT_EQ(app.game.white_player, "Carlsen (2850)");
    EXPECT_EQ(app.game.black_player, "So");
    // Unlike a game opened from the list, the master game gets no book or comment labels.
    EXPECT_TRUE(app.game.review_labels.empty());
    EXPECT_EQ(app.page, Page::Notation);
    EXPECT_EQ(app.game.game_result, "*");
}

// The player moved on while the master game came: their game, names and mode stay, and the
// download's text goes.
TEST_F(StoredGame, AMasterGameForAListNoLongerShownIsDropped) {
    struct Case {
        const char* name;
        void (*move_on)(App&);
    };
    const Case cases[] = {
        {"a move played", [](App& a) { update(a, msg::PlayMoveText{"e4"}); }},
        {"a new game", [](App& a) { update(a, msg::ResetGame{}); }},
        {"the puzzle shown", [](App& a) { update(a, msg::SetMode{BoardMode::Puzzle}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app = App();
        app.mode = BoardMode::Analysis;
        app.explorer_on = false;
        app.game.status_text = "Downloading Master Game...";
        // The answer is captured before the player moves on, so its generation, mode and FEN
        // describe the earlier state.
        const msg::MasterGameFetched answer = master_game(app, fixture("four_plies.pgn"));
        c.move_on(app);
        App expected = app;
        // Clearing the downloading status is the only change expected.
        expected.game.status_text.clear();
        // The rendered notation text is compared as well, to show nothing visible changed.
        const std::string drawn = ui::text_of(notation_page(app));
        EXPECT_TRUE(update(app, answer).is_none());
        EXPECT_EQ(app, expected);
        EXPECT_EQ(ui::text_of(notation_page(app)), drawn);
    }
}

class PlayAlong : public StoredGame {
  protected:
    PlayAlong() {
        app = App();
        app.explorer_on = false;
        app.mode = BoardMode::PlayAlongPgn;
        app.play_side = PlaySide::White;
        app.user_color = chess::Color::White;
        std::vector<PgnGame> games;
        for (const char* f : {"ruy_lopez_24_plies.pgn", "one_comment.pgn", "four_plies.pgn"}) {
            for (auto& g : parse_pgn_games(fixture(f))) games.push_back(std::move(g));
        }
        // The database gets a copy of the games and the loaded list takes the vector itself.
        app.pgn_db_games = games;
        app.loaded_games = std::move(games);
        refresh_last_move_and_opening(app);
    }

    // The user's move through the board, then every follow-up message the loop would handle.
    void user_move(int from, int to) {
        // Two clicks make a move: the from square, then the to square; only the second click's
        // work is run.
        update(app, msg::SquareClicked{from});
        std::vector<Message> pending = test::run_jobs(update(app, msg::SquareClicked{to}));
        // Follow-up messages are fed back for at most 5 rounds, so a chain that keeps producing
        // messages still ends.
        for (int round = 0; round < 5 && !pending.empty(); ++round) {
            std::vector<Message> next;
            for (auto& m : pending) {
                for (auto& n : test::run_jobs(update(app, std::move(m)))) next.push_back(std::move(n));
            }
            pending = std::move(next);
        }
    }
};

TEST_F(PlayAlong, TheProgramAnswersWithTheMostPlayedReply) {
    // Squares count from a1 = 0, eight per rank: e2 = 4 + 8 = 12 and e4 = 4 + 24 = 28.
    user_move(12, 28);  // e2e4
    EXPECT_EQ(app.game.english_moves, (Strings{"e4", "e5"}));
    EXPECT_EQ(app.game.board, test::after_san({"e4", "e5"}));
    // 36 is e5 (4 + 32), the square of the program's reply.
    EXPECT_EQ(app.last_move_to, 36);
    EXPECT_EQ(app.engine_settings.start_fen, fix_fen_en_passant(app.game.board.to_fen()));

    // 3 is d1 and 39 is h5 (7 + 32).
    user_move(3, 39);  // Qh5: no reference game played it
    EXPECT_EQ(app.game.status_text, "Move not in PGN database!");
    // The rejected move is not played, so only the two earlier moves remain.
    EXPECT_EQ(app.game.english_moves.size(), 2u);
}

TEST_F(PlayAlong, AutoMoveWaitsForTheProgramsTurn) {
    struct Case {
        const char* name;
        BoardMode mode;
        PlaySide side;
        chess::Color user;
    };
    const Case cases[] = {
        {"the user's turn", BoardMode::PlayAlongPgn, PlaySide::White, chess::Color::White},
        {"another mode", BoardMode::Analysis, PlaySide::Black, chess::Color::Black},
        {"both sides", BoardMode::PlayAlongPgn, PlaySide::BothSides, chess::Color::Black},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.mode = c.mode;
        app.play_side = c.side;
        app.user_color = c.user;
        app.explorer_best_move = "e4";
        const App before = app;
        // In every case it is not the program's turn to move, so the auto move returns no work and
        // leaves the app unchanged.
        EXPECT_TRUE(test::run_jobs(update(app, msg::PgnAutoMove{})).empty());
        EXPECT_EQ(app, before);
    }
    // The user now plays Black with White to move, so the program plays explorer_best_move.
    app.mode = BoardMode::PlayAlongPgn;
    app.play_side = PlaySide::Black;
    app.user_color = chess::Color::Black;
    update(app, msg::PgnAutoMove{});
    EXPECT_EQ(app.game.english_moves, (Strings{"e4"}));
}

}  // namespace
}  // namespace velmora
