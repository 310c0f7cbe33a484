/*
 * Tests the board's move history, which keeps each played ply on parallel stacks: positions, move
 * texts in the chosen language, English texts and evals. A takeback moves the top entry of each
 * stack onto a matching redo stack, and a step forward moves it back. The fixture plays moves
 * through push_move, as the board does, in Analysis mode with Spanish texts, so the shown and
 * English lists differ. The tests cover takeback, step forward, going to a ply, deviations that
 * save a side line and a main-line snapshot, restore, reset, typed moves, history_fault's
 * invariants, and a seeded random walk that checks both stacks after every operation.
 */
#include "board/history.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/app.h"
#include "board/notation.h"
#include "chess/san.h"
#include "chess/uci.h"
#include "support/app_fixtures.h"
#include "support/temp_folder.h"

namespace velmora {
namespace {

using Strings = std::vector<std::string>;

// Fixture for every History test; tests that loop over cases reassign app to App() and set the
// mode again, because a fresh App does not start in Analysis.
class History : public ::testing::Test {
  protected:
    History() {
        // The mode matters to the fault check: NamesEachBrokenInvariant flags a board that differs
        // from the last history position in Analysis, but not in the App's default mode.
        app.mode = BoardMode::Analysis;
        app.current_language = Language::Spanish;  // knight "C", bishop "A"
    }

    // Plays moves as the board does: the texts come from the move's squares.
    void push(std::initializer_list<const char*> sans) {
        for (const char* san : sans) {
            // Each text is parsed against the board the previous texts left, so a list must be a
            // legal sequence from the current position.
            const auto move = chess::parse_san(app.game.board, san);
            // An ASSERT inside this void helper returns only from push, so the calling test
            // carries on unless it checks HasFatalFailure.
            ASSERT_TRUE(move) << san;
            // Recorded is required because a move equal to the next redo entry reports
            // FollowsRecord and leaves every stack as it was.
            ASSERT_EQ(push_move(app, *move), PushOutcome::Recorded) << san;
        }
    }

    // Members are built in declaration order, so the sandbox exists before App is constructed.
    test::Sandbox sandbox;
    App app;
};

TEST_F(History, TakebackAndStepForwardMoveTheTopPlyBetweenTheStacks) {
    push({"e4", "e5", "Nf3"});
    // The shown list uses the Spanish knight letter while english_moves keeps the SAN as typed.
    EXPECT_EQ(app.game.san_moves, (Strings{"e4", "e5", "Cf3"}));
    EXPECT_EQ(app.game.english_moves, (Strings{"e4", "e5", "Nf3"}));
    EXPECT_EQ(app.game.board, test::after_san({"e4", "e5", "Nf3"}));
    // Squares count from a1 = 0 along each rank, so Nf3's mark runs from g1 = 6 to f3 = 21.
    EXPECT_EQ(app.last_move_from, 6);
    EXPECT_EQ(app.last_move_to, 21);
    // Three evals against four positions: takeback pops one eval per ply whatever the count, which
    // leaves {0.0} and pushes 0.2 then 0.1 onto redo_evals.
    app.game.evals = {0.0f, 0.1f, 0.2f};

    // Arrows and engine output are set so the test can see that a takeback clears them.
    app.user_arrows = {{12, 28}};
    app.best_move_arrow = SquarePair{1, 18};
    app.engine_eval_text = "0.35";
    app.engine_lines = {"0.35 | e7e5"};
    on_takeback(app);
    on_takeback(app);
    EXPECT_EQ(app.game.board, test::after_san({"e4"}));
    EXPECT_EQ(app.game.position_history, (std::vector{chess::Position(), test::after_san({"e4"})}));
    // Redo stacks keep the first ply taken back at the front, so their back is the next ply to
    // replay.
    EXPECT_EQ(app.game.san_redo, (Strings{"Cf3", "e5"}));
    EXPECT_EQ(app.game.english_redo, (Strings{"Nf3", "e5"}));
    EXPECT_EQ(app.game.redo_positions,
              (std::vector{test::after_san({"e4", "e5", "Nf3"}), test::after_san({"e4", "e5"})}));
    EXPECT_EQ(app.game.evals, (std::vector{0.0f}));
    EXPECT_EQ(app.game.redo_evals, (std::vector{0.2f, 0.1f}));
    EXPECT_TRUE(app.user_arrows.empty());
    EXPECT_FALSE(app.best_move_arrow);
    EXPECT_TRUE(app.engine_eval_text.empty());
    EXPECT_TRUE(app.engine_lines.empty());
    // With e4 as the last played ply, the mark ends on e4 = 28.
    EXPECT_EQ(app.last_move_to, 28);
    EXPECT_TRUE(test::history_consistent(app));

    on_step_forward(app);
    EXPECT_EQ(app.game.board, test::after_san({"e4", "e5"}));
    EXPECT_EQ(app.game.english_moves, (Strings{"e4", "e5"}));
    EXPECT_EQ(app.game.san_redo, (Strings{"Cf3"}));
    EXPECT_EQ(app.game.evals, (std::vector{0.0f, 0.1f}));
    // Step forward replays e5 from the redo top, so the mark ends on e5 = 36 and only Cf3 stays to
    // redo.
    EXPECT_EQ(app.last_move_to, 36);
    EXPECT_TRUE(test::history_consistent(app));
}

TEST_F(History, BothEndsOfTheLastMoveMarkFollowTakebackAndStepForward) {
    // -1 marks a case that expects no last-move mark at all; the square lambda below turns it into
    // nullopt.
    constexpr int none = -1;
    struct Case {
        const char* name;
        std::initializer_list<const char*> moves;
        const char* steps;  // '<' take back, '>' step forward, 'g' go to ply 1
        int from, to;
    };
    const Case cases[] = {
        {"played", {"Nf3", "Nf6"}, "", 62, 45},
        {"one back", {"Nf3", "Nf6"}, "<", 6, 21},
        {"back at the start", {"Nf3", "Nf6"}, "<<", none, none},
        {"forward from the start", {"Nf3", "Nf6"}, "<<>", 6, 21},
        {"forward to the end", {"e4", "e5", "Nf3"}, "<<<>>>", 6, 21},
        {"back over a capture", {"e4", "d5", "exd5", "Qxd5"}, "<", 28, 35},
        {"forward over castling", {"e4", "e5", "Nf3", "Nc6", "Bc4", "Bc5", "O-O"}, "<>", 4, 6},
        {"go to a ply", {"e4", "e5", "Nf3"}, "g", 12, 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app = App();
        app.mode = BoardMode::Analysis;
        push(c.moves);
        for (const char* step = c.steps; *step; ++step) {
            if (*step == '<') on_takeback(app);
            if (*step == '>') on_step_forward(app);
            // Going to ply 1 leaves only e4 played, so the mark is e2 = 12 to e4 = 28.
            if (*step == 'g') on_go_to_ply(app, 1);
        }
        // Worked cases: O-O marks the king's squares e1 = 4 to g1 = 6, and taking back Qxd5 leaves
        // exd5 marked from 28 to d5 = 35.
        auto square = [](int s) { return s == none ? std::nullopt : std::optional<int>(s); };
        EXPECT_EQ(app.last_move_from, square(c.from));
        EXPECT_EQ(app.last_move_to, square(c.to));
    }
}

TEST_F(History, TakebackAndStepForwardAtTheEndsChangeNoPositionButStillAnswer) {
    app.best_move_arrow = SquarePair{12, 28};
    // At the start there is nothing to take back, yet the handler still returns a task, and
    // running it yields exactly one explorer refresh.
    const auto messages = test::run_jobs(on_takeback(app));
    EXPECT_EQ(app.game.position_history.size(), 1u);
    EXPECT_TRUE(app.game.redo_positions.empty());
    // The best-move arrow is cleared even though no ply moved.
    EXPECT_FALSE(app.best_move_arrow);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<msg::RefreshExplorer>(messages[0]));

    push({"d4"});
    const App before = app;
    // With an empty redo stack in Analysis mode, step forward plays nothing (see the analysis case
    // below), but it still answers with one message.
    EXPECT_EQ(test::run_jobs(on_step_forward(app)).size(), 1u);
    EXPECT_EQ(app.game.position_history, before.game.position_history);
    EXPECT_EQ(app.game.english_moves, before.game.english_moves);
}

TEST_F(History, NavigationSendsTheNewPositionToARunningEngine) {
    auto [sender, receiver] = runtime::make_channel<std::string>(100);
    app.engine_sender = sender;
    push({"e4", "e5"});

    // A stopped engine gets no position from navigation.
    app.engine_stopped = true;
    on_takeback(app);
    EXPECT_FALSE(receiver.try_recv());

    app.engine_stopped = false;
    on_takeback(app);
    // The position is sent as a FEN passed through fix_fen_en_passant; after taking back both
    // plies it is the start position.
    EXPECT_EQ(receiver.try_recv(), fix_fen_en_passant(chess::Position().to_fen()));
    on_step_forward(app);
    const auto fen = receiver.try_recv();
    ASSERT_TRUE(fen);
    // Stepping forward to 1. e4 sends a FEN with Black to move, full castling rights and the e3 en
    // passant square kept.
    EXPECT_NE(fen->find(" b KQkq e3 "), std::string::npos) << *fen;
    EXPECT_FALSE(receiver.try_recv());  // the position tasks bring the second copy

    on_takeback(app);
    EXPECT_TRUE(receiver.try_recv());
    on_takeback(app);  // nothing left to take back
    EXPECT_FALSE(receiver.try_recv());
}

TEST_F(History, GoToPlyStepsInBothDirectionsAsFarAsTheStacksReach) {
    push({"e4", "e5", "Nf3", "Nc6"});
    const Strings english = app.game.english_moves;
    struct Case {
        std::size_t ply;
        std::size_t played, redo;
    };
    // Each case starts from where the previous one left, so played plus redo always totals four;
    // ply 10 clamps to the end, and repeating ply 3 changes nothing.
    const Case cases[] = {{1, 1, 3}, {3, 3, 1}, {3, 3, 1}, {10, 4, 0}, {0, 0, 4}, {2, 2, 2}};
    const std::vector<chess::Position> game{
        chess::Position(), test::after_san({"e4"}), test::after_san({"e4", "e5"}),
        test::after_san({"e4", "e5", "Nf3"}), test::after_san({"e4", "e5", "Nf3", "Nc6"})};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ply);
        on_go_to_ply(app, c.ply);
        EXPECT_EQ(app.game.san_moves.size(), c.played);
        EXPECT_EQ(app.game.redo_positions.size(), c.redo);
        EXPECT_EQ(app.game.board, game[c.played]);
        // The English texts shown are always the first `played` of the four recorded texts.
        EXPECT_EQ(app.game.english_moves, Strings(english.begin(), english.begin() + long(c.played)));
        EXPECT_TRUE(test::history_consistent(app));
    }
}

// Deviating from a recorded ply keys the abandoned continuation by that ply, written from that ply
// on, and snapshots the whole recorded game, redo part included.
TEST_F(History, ALegalMoveOffTheRecordSavesTheMainLineAndItsContinuation) {
    struct Case {
        std::vector<const char*> game;
        std::size_t ply;
        const char* deviation;
        const char* side_line;
    };
    const Case cases[] = {
        {{"e4", "e5", "Nf3", "Nc6", "Bb5", "a6", "Ba4"}, 4, "Bc4", "3. Bb5  a6 4. Ba4"},
        {{"e4", "e5", "Nf3"}, 1, "c5", "1...e5 2. Nf3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side_line);
        app = App();
        app.mode = BoardMode::Analysis;
        for (const char* san : c.game) push({san});
        // Evals and labels are set before the copy so the test can check that the snapshot keeps
        // them unchanged.
        app.game.evals = {0.0f, 0.5f};
        app.game.review_labels = {{0, "Book"}};
        const App recorded = app;
        // Case one stops after 2...Nc6 and plays Bc4 for Bb5; case two stops after 1. e4 and plays
        // c5 for e5.
        on_go_to_ply(app, c.ply);

        const auto task = on_play_move_text(app, c.deviation);
        // A move equal to the recorded next ply yields a task that only delivers StepForward; a
        // deviation must yield something else.
        EXPECT_FALSE(test::delivers_only<msg::StepForward>(Task(task)));
        EXPECT_EQ(app.game.side_lines, (SideLines{{c.ply, c.side_line}}));
        ASSERT_TRUE(app.game.main_line_snapshot);
        EXPECT_EQ(app.game.main_line_snapshot->positions, recorded.game.position_history);
        EXPECT_EQ(app.game.main_line_snapshot->san_moves, recorded.game.san_moves);
        EXPECT_EQ(app.game.main_line_snapshot->english_moves, recorded.game.english_moves);
        EXPECT_EQ(app.game.main_line_snapshot->evals, recorded.game.evals);
        EXPECT_EQ(app.game.main_line_snapshot->review_labels, recorded.game.review_labels);
        // The deviation is the only ply after the chosen one, and every redo stack is emptied.
        EXPECT_EQ(app.game.english_moves.size(), c.ply + 1);
        EXPECT_EQ(app.game.english_moves.back(), c.deviation);
        EXPECT_TRUE(app.game.redo_positions.empty());
        EXPECT_TRUE(app.game.english_redo.empty());
        EXPECT_TRUE(test::history_consistent(app));
    }
}

TEST_F(History, ReplayingTheRecordedNextMoveFollowsTheRecord) {
    push({"e4", "e5", "Nf3"});
    on_go_to_ply(app, 1);
    const App before = app;

    // Typing the recorded next move only asks for a step forward and changes nothing in place.
    EXPECT_TRUE(test::delivers_only<msg::StepForward>(on_play_move_text(app, "e5")));
    const auto move = chess::parse_san(app.game.board, "e5");
    ASSERT_TRUE(move);
    EXPECT_EQ(push_move(app, *move), PushOutcome::FollowsRecord);
    // FollowsRecord leaves the whole App equal, and no snapshot is taken because nothing was
    // abandoned.
    EXPECT_EQ(app, before);
    EXPECT_FALSE(app.game.main_line_snapshot);
}

TEST_F(History, RestoreMainLineBringsBackTheFirstGameAfterTwoDeviations) {
    push({"e4", "e5", "Nf3", "Nc6", "Bb5", "a6", "Ba4"});
    app.game.review_labels = {{3, "Book"}};
    const App first = app;

    on_go_to_ply(app, 4);
    on_play_move_text(app, "Bc4");
    push({"Bc5", "c3", "Nf6", "d4", "exd4"});
    // Labels changed on the side game must not reach the restored game.
    app.game.review_labels = {{9, "Blunder"}};
    on_go_to_ply(app, 8);
    on_play_move_text(app, "d3");
    on_go_to_ply(app, 7);
    on_play_move_text(app, "d6");
    EXPECT_EQ(app.game.side_lines,
              (SideLines{{4, "3. Bb5  a6 4. Ba4"}, {7, "4...Nf6 5. d3"}, {8, "5. d4  exd4"}}));
    EXPECT_EQ(app.game.main_line_snapshot->positions, first.game.position_history);  // never replaced

    on_go_to_ply(app, 6);
    // Cleared so that the status check further down sees only text written by restore.
    app.game.status_text.clear();
    on_restore_main_line(app);
    EXPECT_EQ(app.game.position_history, first.game.position_history);
    EXPECT_EQ(app.game.san_moves, first.game.san_moves);
    EXPECT_EQ(app.game.english_moves, first.game.english_moves);
    EXPECT_EQ(app.game.review_labels, first.game.review_labels);
    EXPECT_EQ(app.game.board, first.game.board);
    EXPECT_TRUE(app.game.redo_positions.empty());
    EXPECT_TRUE(app.game.san_redo.empty());
    EXPECT_TRUE(app.game.redo_evals.empty());
    // Only the side line made against the main game survives the restore.
    EXPECT_EQ(app.game.side_lines, (SideLines{{4, "3. Bb5  a6 4. Ba4"}}));
    EXPECT_EQ(app.game.status_text, "Main Game Restored!");
    EXPECT_FALSE(app.game.main_line_snapshot);
    EXPECT_TRUE(test::history_consistent(app));

    const App restored = app;
    // With the snapshot gone, a second restore returns no task and leaves the App equal.
    EXPECT_TRUE(on_restore_main_line(app).is_none());
    EXPECT_EQ(app, restored);
}

TEST_F(History, ResetGameStartsAGameOfItsOwn) {
    auto [sender, receiver] = runtime::make_channel<std::string>(100);
    push({"e4", "e5", "Nf3"});
    on_go_to_ply(app, 1);
    on_play_move_text(app, "c5");
    app.game.white_player = "Carlsen";
    app.eval_score = 1.5f;
    app.hint_arrow = SquarePair{1, 18};
    app.drawing_arrow = true;
    app.engine_best_move = "g1f3";
    app.engine_sender = sender;
    app.play_side = PlaySide::White;
    // Every field set above is one that a reset must clear or replace, and the copy lets the test
    // compare the puzzle board and the generation.
    const App before = app;

    on_reset_game(app);
    EXPECT_EQ(app.game.board, chess::Position());
    EXPECT_EQ(app.puzzle_board, before.puzzle_board);  // the puzzle being solved is not the board's game
    EXPECT_EQ(app.game.position_history, (std::vector{chess::Position()}));
    EXPECT_TRUE(app.game.san_moves.empty() && app.game.english_moves.empty() && app.game.san_redo.empty() &&
                app.game.english_redo.empty() && app.game.redo_positions.empty());
    EXPECT_EQ(app.game.white_player, "White Player");
    EXPECT_EQ(app.game.black_player, "Black Player");
    EXPECT_EQ(app.eval_score, 0.0f);
    EXPECT_FALSE(app.hint_arrow || app.drawing_arrow || app.last_move_from || app.last_move_to);
    EXPECT_TRUE(app.engine_best_move.empty());
    EXPECT_FALSE(app.game.main_line_snapshot);  // the old game's main line went with it
    EXPECT_TRUE(app.game.side_lines.empty());
    // The generation only has to grow, so the test compares it with the value before the reset
    // instead of a fixed number.
    EXPECT_GT(app.game.generation, before.game.generation);
    EXPECT_EQ(app.game.evals, (std::vector{0.0f}));
    EXPECT_EQ(app.mode, BoardMode::Analysis);
    // A reset sends the start FEN through the same en passant fix that navigation uses.
    EXPECT_EQ(receiver.try_recv(), fix_fen_en_passant(chess::Position().to_fen()));
    EXPECT_TRUE(test::history_consistent(app));

    // After a reset there is no snapshot, so restore brings back nothing.
    on_restore_main_line(app);
    EXPECT_TRUE(app.game.english_moves.empty());
}

TEST_F(History, PlayMoveTextPlaysOnlyLegalSanOutsidePuzzles) {
    struct Case {
        const char* name;
        BoardMode mode;
        const char* san;
        bool played;
        const char* shown;
    };
    const Case cases[] = {
        {"knight move", BoardMode::Analysis, "Nf3", true, "Cf3"},
        {"capture", BoardMode::VsEngine, "exd5", true, "exd5"},
        {"off the board", BoardMode::Analysis, "Ke9", false, ""},
        {"illegal", BoardMode::Analysis, "Ke3", false, ""},
        {"not a move", BoardMode::Analysis, "hello", false, ""},
        {"puzzle mode", BoardMode::Puzzle, "Nf3", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app = App();
        app.current_language = Language::Spanish;
        push({"e4", "d5"});
        app.mode = c.mode;
        // A selected square is set so the test can see that a played move clears it.
        app.selected_square = 12;
        const App before = app;

        const Task task = on_play_move_text(app, c.san);
        if (!c.played) {
            // Refused texts return no task and leave the App equal, whatever the reason: off the
            // board, illegal, not SAN, or puzzle mode.
            EXPECT_TRUE(task.is_none());
            EXPECT_EQ(app, before);
            continue;
        }
        EXPECT_EQ(app.game.english_moves.back(), c.san);
        EXPECT_EQ(app.game.san_moves.back(), c.shown);
        // The new board is the old one with the parsed move played, computed from the copy taken
        // before.
        EXPECT_EQ(app.game.board, before.game.board.play(*chess::parse_san(before.game.board, c.san)));
        EXPECT_FALSE(app.selected_square);
        EXPECT_TRUE(app.last_move_to);
        EXPECT_TRUE(test::history_consistent(app));
    }
}

TEST_F(History, StepForwardAtTheEndOfTheRecordPlaysTheModesNextMove) {
    struct Case {
        const char* name;
        BoardMode mode;
        const char* fen;
        const char* best_move;  // explorer SAN
        const char* book_uci;
        const char* english;  // none: nothing played
        const char* shown;
    };
    const char* start = chess::Position::kStartFen.data();
    const char* promotion = "7k/4P3/8/8/8/8/8/4K3 w - - 0 1";
    // The promotion cases read the UCI piece letter: e7e8n becomes e8=N, shown as e8=C in Spanish;
    // an unknown letter, an extra character or a non-square refuses the move.
    const Case cases[] = {
        {"explorer move", BoardMode::PlayAlongPgn, start, "Nf3", "", "Nf3", "Cf3"},
        {"explorer illegal", BoardMode::PlayAlongPgn, start, "Nf6", "", nullptr, nullptr},
        {"explorer empty", BoardMode::PlayAlongPgn, start, "", "e2e4", nullptr, nullptr},
        {"book move", BoardMode::OpeningTrainer, start, "", "g1f3", "Nf3", "Cf3"},
        {"book promotion", BoardMode::OpeningTrainer, promotion, "", "e7e8n", "e8=N", "e8=C"},
        {"book letter unknown", BoardMode::OpeningTrainer, promotion, "", "e7e8x", nullptr, nullptr},
        {"book text too long", BoardMode::OpeningTrainer, promotion, "", "e7e8qq", nullptr, nullptr},
        {"book not squares", BoardMode::OpeningTrainer, start, "", "e2z4", nullptr, nullptr},
        {"analysis", BoardMode::Analysis, start, "Nf3", "g1f3", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app = App();
        app.current_language = Language::Spanish;
        app.mode = c.mode;
        app.game.board = test::position(c.fen);
        // The history restarts from the case's position, so the promotion FEN becomes ply 0.
        start_new_game(app, app.game.board);
        app.explorer_best_move = c.best_move;
        // A book list is only given when the case names a UCI move, so the explorer cases see no
        // book.
        if (*c.book_uci) app.trainer_book_moves = {BookMove{c.book_uci, 10}};
        // A played step forward appends this score, so evals go from {0.0} to {0.0, 0.75}.
        app.eval_score = 0.75f;
        const App before = app;

        on_step_forward(app);
        EXPECT_TRUE(test::history_consistent(app));
        // When nothing is played, both the positions and the evals must stay as they were.
        if (!c.english) {
            EXPECT_EQ(app.game.position_history, before.game.position_history);
            EXPECT_EQ(app.game.evals, before.game.evals);
            continue;
        }
        EXPECT_EQ(app.game.english_moves, (Strings{c.english}));
        EXPECT_EQ(app.game.san_moves, (Strings{c.shown}));
        EXPECT_EQ(app.game.evals, (std::vector{0.0f, 0.75f}));
    }
}

TEST(HistoryFault, NamesEachBrokenInvariant) {
    struct Case {
        const char* name;
        void (*breaks)(App&);
        bool faulty;
    };
    // Each case breaks one invariant on a default App; a fault value names it, and nullopt means
    // the history is consistent.
    const Case cases[] = {
        {"boot state", [](App&) {}, false},
        {"no positions", [](App& a) { a.game.position_history.clear(); }, true},
        {"text without position",
         [](App& a) { a.game.san_moves.edit().push_back("e4"), a.game.english_moves.edit().push_back("e4"); },
         true},
        {"lists differ", [](App& a) { a.game.english_moves.edit().push_back("e4"); }, true},
        {"redo lists differ", [](App& a) { a.game.redo_positions.edit().push_back(chess::Position()); },
         true},
        {"board elsewhere",
         [](App& a) { a.mode = BoardMode::Analysis, a.game.board = test::after_san({"e4"}); }, true},
        {"puzzle board elsewhere", [](App& a) { a.game.board = test::after_san({"e4"}); }, false},
        {"evals free",
         [](App& a) {
             a.game.evals = {0.0f, 1.0f, 2.0f};
         },
         false},
        {"saved line broken",
         [](App& a) {
             // A snapshot with move texts but no positions is itself a fault.
             a.game.main_line_snapshot = MainLine{{}, {"e4"}, {"e4"}, {}, {}};
         },
         true},
        // Resetting to the solved position while keeping the puzzle's move texts.
        {"history reset alone",
         [](App& a) {
             a.game.san_moves = a.game.english_moves = {"e4", "e5"};
             // Keeping two texts against a single position is a fault, while the next case shows
             // that start_new_game leaves a state the check accepts.
             a.game.position_history = {test::after_san({"e4", "e5"})};
         },
         true},
        {"history restarted",
         [](App& a) {
             a.game.san_moves = a.game.english_moves = {"e4", "e5"};
             start_new_game(a, test::after_san({"e4", "e5"}));
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        App app;
        c.breaks(app);
        // On an unexpected fault the message prints its reason.
        EXPECT_EQ(history_fault(app).has_value(), c.faulty) << history_fault(app).value_or("");
    }
}

TEST_F(History, RestartedHistoryNavigatesFromItsNewStart) {
    push({"e4", "e5", "Nf3"});
    on_go_to_ply(app, 1);
    const chess::Position solved = test::after_san({"d4", "d5"});
    // The board is set before the restart so that the board and the new start position agree.
    app.game.board = solved;
    start_new_game(app, solved);
    EXPECT_TRUE(test::history_consistent(app));

    // Going to ply 0, ply 3, takeback and step forward all stay on the solved position, the new
    // start.
    on_go_to_ply(app, 0);
    on_go_to_ply(app, 3);
    on_takeback(app);
    on_step_forward(app);
    EXPECT_EQ(app.game.board, solved);
    EXPECT_TRUE(app.game.english_moves.empty());
    push({"Nf3"});
    on_takeback(app);
    EXPECT_EQ(app.game.board, solved);
    // Taking back a ply played after the restart returns to the solved position and keeps Nf3 to
    // redo.
    EXPECT_EQ(app.game.english_redo, (Strings{"Nf3"}));
    EXPECT_TRUE(test::history_consistent(app));
}

// Every consecutive pair of positions is one legal move apart, and its texts name that move.
void expect_chain(const std::vector<chess::Position>& line, const Strings& san, const Strings& english,
                  Language language) {
    // The loop stops at whichever ends first, the positions or the English texts, so a longer list
    // of either is not checked.
    for (std::size_t i = 0; i + 1 < line.size() && i < english.size(); ++i) {
        std::optional<chess::Move> link;
        // The link is found by playing every legal move and comparing the result; the last match
        // is kept.
        for (chess::Move m : line[i].legal_moves())
            if (line[i].play(m) == line[i + 1]) link = m;
        ASSERT_TRUE(link) << "no move from position " << i;
        const std::string uci = chess::to_uci(*link);
        const std::string squares = uci.substr(0, 4);
        // Accepted spellings: English SAN, the four square letters, the full UCI with any
        // promotion letter, and uci_move_text of both in the given language.
        auto texts = [&](Language lang) {
            return std::set<std::string>{chess::to_san(line[i], *link), squares, uci,
                                         uci_move_text(line[i], squares, lang).value_or(""),
                                         uci_move_text(line[i], uci, lang).value_or("")};
        };
        EXPECT_TRUE(texts(Language::English).count(english[i])) << i << ": " << english[i];
        EXPECT_TRUE(texts(language).count(san[i])) << i << ": " << san[i];
    }
}

TEST_F(History, RandomOperationsKeepTheStacksConsistent) {
    // A fixed seed makes every run follow the same operations.
    std::mt19937 random(20240611);
    // Every call passes n > 0: the move list is checked for emptiness first, and the other counts
    // are constants or a size plus 3.
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    auto random_move = [&](const chess::Position& pos) -> std::optional<chess::Move> {
        const chess::MoveList moves = pos.legal_moves();
        if (moves.empty()) return std::nullopt;
        return moves[pick(moves.size())];
    };
    const BoardMode modes[] = {BoardMode::Analysis, BoardMode::VsEngine, BoardMode::PlayAlongPgn,
                               BoardMode::OpeningTrainer};

    for (int step = 0; step < 200; ++step) {
        SCOPED_TRACE(step);
        // Operation shares out of 100: push 25, typed move 15, takeback 15, step forward 13, go to
        // ply 20, restore 8, reset 4.
        const std::size_t op = pick(100);
        if (op < 25) {
            if (auto m = random_move(app.game.board)) {
                const App before = app;
                const auto outcome = push_move(app, *m);
                if (outcome == PushOutcome::FollowsRecord) {
                    // A push that only follows the record must leave the App equal.
                    EXPECT_EQ(app, before);
                }
            }
        } else if (op < 40) {
            if (auto m = random_move(app.game.board))
                on_play_move_text(app, chess::to_san(app.game.board, *m));
        } else if (op < 55) {
            on_takeback(app);
        } else if (op < 68) {
            app.mode = modes[pick(4)];
            if (auto m = random_move(app.game.board)) {
                app.explorer_best_move = chess::to_san(app.game.board, *m);
                // The explorer move and the book move are the same legal move, so whichever mode
                // was picked has something to play; Analysis plays neither.
                app.trainer_book_moves = {BookMove{chess::to_uci(*m), 1}};
            }
            on_step_forward(app);
        } else if (op < 88) {
            // The range reaches two past the end of both stacks together, to exercise the clamp.
            on_go_to_ply(app, pick(app.game.san_moves.size() + app.game.san_redo.size() + 3));
        } else if (op < 96) {
            on_restore_main_line(app);
        } else {
            on_reset_game(app);
        }

        ASSERT_TRUE(test::history_consistent(app));
        std::vector<chess::Position> line = app.game.position_history;
        // Redo stacks hold their next ply at the back, so they are appended reversed to give the
        // whole line in order.
        line.insert(line.end(), app.game.redo_positions.rbegin(), app.game.redo_positions.rend());
        Strings san = app.game.san_moves, english = app.game.english_moves;
        san.insert(san.end(), app.game.san_redo.rbegin(), app.game.san_redo.rend());
        english.insert(english.end(), app.game.english_redo.rbegin(), app.game.english_redo.rend());
        expect_chain(line, san, english, app.current_language);
        if (app.game.main_line_snapshot) {
            const MainLine& saved = *app.game.main_line_snapshot;
            expect_chain(saved.positions, saved.san_moves, saved.english_moves, app.current_language);
        }
        // ASSERT failures inside expect_chain only return from the helper, so the walk stops here
        // instead of stacking failures.
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace velmora
