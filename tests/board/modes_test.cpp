/*
 * Tests how the board's mode and play-side messages change the app: leaving a puzzle, moving
 * between game modes, returning to a puzzle, starting and restarting the engine, the tasks each
 * mode returns, the opening trainer's first move, and who may move in each mode. Each test changes
 * the fixture's App directly, sends one message through update, and checks the fields and the
 * returned Task. The engine queue is a bounded channel whose sending end the App holds and whose
 * receiving end the fixture keeps, so draining it shows every command update sent.
 */
#include "board/modes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/app.h"
#include "app/update.h"
#include "board/history.h"
#include "board/notation.h"
#include "chess/uci.h"
#include "support/app_fixtures.h"
#include "support/puzzle_fixtures.h"
#include "support/temp_folder.h"

namespace velmora {
namespace {

using chess::Color;
using Strings = std::vector<std::string>;

// Takes every queued command without blocking; try_recv yields an empty optional once the queue is
// empty, which ends the loop, so an empty vector means nothing was sent.
std::vector<std::string> drain(runtime::Receiver<std::string>& receiver) {
    std::vector<std::string> out;
    while (auto text = receiver.try_recv()) out.push_back(std::move(*text));
    return out;
}

// The fixture's puzzle is three plies in, so the history holds four positions (the start and one
// after each ply) beside three SAN moves, as history_consistent expects.
class Modes : public ::testing::Test {
  protected:
    // A puzzle under way, and a running engine.
    Modes() {
        // The channel holds 100 commands; the full-queue tests fill exactly that many so the next
        // send cannot fit.
        std::tie(sender, receiver) = runtime::make_channel<std::string>(100);
        app.puzzle_board = test::after_uci({"e2e4", "e7e5", "g1f3"});
        app.game.position_history = {chess::Position(), test::after_uci({"e2e4"}),
                                     test::after_uci({"e2e4", "e7e5"}), app.puzzle_board};
        app.game.san_moves = {"e4", "e5", "Nf3"};
        app.game.english_moves = app.game.san_moves;
        app.puzzle_status = PuzzleStatus::Solving;
        // Two evaluations for three plies: the fields need not agree before a mode change, which
        // resets them.
        app.game.evals = {0.0f, 0.4f};
        app.eval_score = 0.4f;
        // The App gets the sending end; the fixture keeps the receiver so drain can see what
        // update sent.
        app.engine_sender = sender;
        app.engine_stopped = false;
    }

    // Sets every arrow, highlight, engine text and status a mode change may clear, so a test can
    // check each one afterwards. Squares count a1 = 0 up to h8 = 63 by rank * 8 + file, so 12 ->
    // 28 is e2-e4 and 6 -> 21 is g1-f3.
    void marks() {
        app.user_arrows = {{1, 18}};
        app.drawing_arrow = true;
        app.hint_arrow = SquarePair{6, 21};
        app.best_move_arrow = SquarePair{12, 28};
        app.pv_arrows[0] = SquarePair{12, 28};
        app.engine_best_move = "e2e4";
        app.engine_eval_text = "0.40";
        app.engine_lines = {"0.40 | e2e4"};
        app.last_move_from = 6;
        app.last_move_to = 21;
        app.explorer_arrows = {{12, 28}};
        app.selected_square = 12;
        app.game.status_text = "Correct!";
    }

    test::Sandbox sandbox;
    runtime::Sender<std::string> sender;
    runtime::Receiver<std::string> receiver;
    App app;
};

TEST_F(Modes, LeavingAPuzzleStartsTheGameFromItsPositionAndStopsTheEngine) {
    struct Case {
        BoardMode mode;
        Page page;
    };
    // The page each target mode must land on. VsEngine has no engine path here, so it switches
    // mode without starting an engine.
    const Case cases[] = {
        {BoardMode::Analysis, Page::Notation},
        {BoardMode::VsEngine, Page::Notation},  // no engine file
        {BoardMode::PlayAlongPgn, Page::ReferenceDb},
        {BoardMode::OpeningTrainer, Page::Notation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        // update changes the mode, the stop flag and the board, so each case restores the puzzle
        // state first.
        app.mode = BoardMode::Puzzle;
        app.engine_stopped = false;
        app.game.board = chess::Position();
        marks();
        // A full copy, so the puzzle board can be compared after update has run.
        const App before = app;

        update(app, msg::SetMode{c.mode});
        EXPECT_EQ(app.mode, c.mode);
        EXPECT_EQ(app.page, c.page);
        EXPECT_EQ(app.game.board, before.puzzle_board);
        // The new game's history is the puzzle position alone: no earlier plies to step back into.
        EXPECT_EQ(app.game.position_history, std::vector{before.puzzle_board});
        EXPECT_TRUE(app.game.san_moves.empty());
        EXPECT_TRUE(app.game.english_moves.empty());
        EXPECT_EQ(app.game.evals, std::vector<float>{0.0f}) << "a new game";
        EXPECT_EQ(app.eval_score, 0.0f);
        // Exactly one STOP, because the fixture's engine was running.
        EXPECT_EQ(drain(receiver), Strings{"STOP"});
        EXPECT_TRUE(app.engine_stopped);

        EXPECT_TRUE(app.user_arrows.empty());
        EXPECT_FALSE(app.drawing_arrow);
        EXPECT_FALSE(app.hint_arrow);
        EXPECT_FALSE(app.best_move_arrow);
        EXPECT_FALSE(app.pv_arrows[0]);
        EXPECT_TRUE(app.engine_best_move.empty());
        EXPECT_TRUE(app.engine_eval_text.empty());
        EXPECT_TRUE(app.engine_lines.empty());
        EXPECT_FALSE(app.last_move_from);
        EXPECT_TRUE(app.explorer_arrows.empty());
        EXPECT_FALSE(app.selected_square);
        EXPECT_TRUE(app.game.status_text.empty());
        // The puzzle itself stays intact and still unsolved, so it can be resumed later.
        EXPECT_EQ(app.puzzle_board, before.puzzle_board);
        EXPECT_EQ(app.puzzle_status, PuzzleStatus::Solving);
        EXPECT_TRUE(test::history_consistent(app));
    }
}

// With the engine already stopped, no STOP is expected, and the Analysis game carries over into
// VsEngine untouched.
TEST_F(Modes, BetweenGameModesTheGameStays) {
    app.mode = BoardMode::Analysis;
    app.game.board = test::after_uci({"d2d4", "d7d5"});
    app.game.position_history = {chess::Position(), test::after_uci({"d2d4"}), app.game.board};
    app.game.san_moves = {"d4", "d5"};
    app.game.english_moves = app.game.san_moves;
    app.engine_stopped = true;

    update(app, msg::SetMode{BoardMode::VsEngine});
    EXPECT_EQ(app.game.board, test::after_uci({"d2d4", "d7d5"}));
    EXPECT_EQ(app.game.english_moves, (Strings{"d4", "d5"}));
    EXPECT_TRUE(drain(receiver).empty());  // no engine ran, nothing to stop
    EXPECT_TRUE(test::history_consistent(app));
}

// Returning rebuilds the game from the puzzle's first next_move_index moves and leaves the running
// engine alone.
TEST_F(Modes, ReturningToThePuzzleKeepsItAndTheEngine) {
    app.puzzles = std::vector<Puzzle>{test::kBlackSolves};  // e2e4 e7e5 g1f3 b8c6: three moves played
    app.mode = BoardMode::Analysis;
    app.game.board = test::after_uci({"d2d4"});
    app.game.position_history = {chess::Position(), app.game.board};
    app.game.san_moves = {"d4"};
    app.game.english_moves = app.game.san_moves;
    // Three puzzle moves played, matching the fixture's puzzle_board after e2e4 e7e5 g1f3.
    app.next_move_index = 3;
    marks();
    const App before = app;

    // run_jobs carries out the Task that update returns, so whatever it delivers is applied as
    // well.
    test::run_jobs(update(app, msg::SetMode{BoardMode::Puzzle}));
    EXPECT_EQ(app.page, Page::SearchPuzzles);
    EXPECT_FALSE(app.engine_stopped);
    EXPECT_EQ(app.puzzle_board, before.puzzle_board);
    EXPECT_EQ(app.next_move_index, 3u);
    EXPECT_EQ(app.puzzle_status, PuzzleStatus::Solving);
    // The game on the board is the puzzle's again, its moves so far in its move list.
    EXPECT_EQ(app.game.board, before.puzzle_board);
    EXPECT_EQ(app.game.position_history,
              (std::vector{chess::Position(), test::after_uci({"e2e4"}), test::after_uci({"e2e4", "e7e5"}),
                           before.puzzle_board}));
    EXPECT_EQ(app.game.san_moves, (Strings{"e4", "e5", "Nf3"}));
    EXPECT_EQ(app.game.english_moves, (Strings{"e4", "e5", "Nf3"}));
    EXPECT_TRUE(app.game.status_text.empty()) << "the classroom game's";
    EXPECT_FALSE(app.best_move_arrow);
    EXPECT_TRUE(app.engine_best_move.empty());
    EXPECT_EQ(app.last_move_from, 6);  // g1-f3, the puzzle's last move
    EXPECT_EQ(app.last_move_to, 21);
    const auto sent = drain(receiver);
    // The engine is kept, so no STOP may be among the commands sent.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "STOP"), 0);
}

TEST_F(Modes, StopIsDroppedWhenTheEngineQueueIsFull) {
    // Fill the queue to its capacity of 100 so a further send has no room.
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(sender.try_send("d2d4"));
    update(app, msg::SetMode{BoardMode::Analysis});  // would hang if it waited
    // The engine counts as stopped even though its STOP could not be queued.
    EXPECT_TRUE(app.engine_stopped);
    const auto queued = drain(receiver);
    EXPECT_EQ(queued.size(), 100u);
    // The queue still holds only the 100 earlier commands; the STOP was dropped, not waited on.
    EXPECT_EQ(std::count(queued.begin(), queued.end(), "STOP"), 0);
}

// With an engine file the mode starts the engine on the current position, as a start of its own:
// a fresh worker, whose queue is not yet known.
TEST_F(Modes, TheEngineModeStartsTheEngineWhenTheEngineFileExists) {
    // Only the file's existence matters; its content is a bare shell line.
    const auto engine = sandbox.path() / "engine";
    std::ofstream(engine) << "#!/bin/sh\n";
    struct Case {
        const char* name;
        std::string path;
        bool starts;
    };
    const Case cases[] = {
        {"existing file", engine.string(), true},
        {"missing file", (sandbox.path() / "missing").string(), false},
        {"empty path", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.mode = BoardMode::Puzzle;
        app.engine_stopped = true;
        // The starts counter goes from 4 to 5 only when a start happens, telling a new worker
        // apart from the old ones.
        app.engine_starts = 4;
        app.engine_sender = sender;
        app.engine_settings.engine_path = c.path;
        // A marker value: it changes only if a start takes place, and then to the puzzle board's
        // FEN, because leaving the puzzle starts the game from there.
        app.engine_settings.start_fen = "unchanged";
        update(app, msg::SetMode{BoardMode::VsEngine});
        EXPECT_EQ(app.engine_stopped, !c.starts);
        EXPECT_EQ(app.engine_starts, c.starts ? 5u : 4u);
        // A start clears the engine sender, since the fresh worker's queue does not exist yet.
        EXPECT_EQ(app.engine_sender.has_value(), !c.starts);
        EXPECT_EQ(app.engine_settings.start_fen,
                  c.starts ? fix_fen_en_passant(app.puzzle_board.to_fen()) : std::string("unchanged"));
    }
}

// "Engine" chosen while the engine runs: the old worker is told to stop, a new start follows.
TEST_F(Modes, ChoosingTheEngineModeAgainRestartsTheEngine) {
    const auto engine = sandbox.path() / "engine";
    std::ofstream(engine) << "#!/bin/sh\n";
    app.mode = BoardMode::VsEngine;
    app.engine_settings.engine_path = engine.string();
    // With engine_starts at 1 the restart makes it 2, and stop reports are matched against that
    // number.
    app.engine_starts = 1;
    update(app, msg::SetMode{BoardMode::VsEngine});
    EXPECT_EQ(drain(receiver), Strings{"STOP"});
    EXPECT_FALSE(app.engine_stopped);
    EXPECT_EQ(app.engine_starts, 2u);
    // The first worker's answer to its "STOP" leaves the new engine on.
    update(app, msg::StopEngine{false, 1});
    EXPECT_FALSE(app.engine_stopped);
    update(app, msg::StopEngine{false, 2});
    EXPECT_TRUE(app.engine_stopped);
}

TEST_F(Modes, PlayAlongAndAnalysisReturnTheirPositionTasks) {
    // The engine is stopped, so no STOP interferes with the returned task.
    app.engine_stopped = true;
    struct Case {
        BoardMode mode;
        bool explorer_on;
        bool refresh;  // otherwise PgnAutoMove
    };
    const Case cases[] = {
        {BoardMode::PlayAlongPgn, true, true},
        {BoardMode::PlayAlongPgn, false, false},
        {BoardMode::Analysis, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        app.explorer_on = c.explorer_on;
        Task task = update(app, msg::SetMode{c.mode});
        // With the explorer on, both modes deliver only RefreshExplorer; PlayAlongPgn with it off
        // delivers only PgnAutoMove.
        EXPECT_TRUE(c.refresh ? test::delivers_only<msg::RefreshExplorer>(std::move(task))
                              : test::delivers_only<msg::PgnAutoMove>(std::move(task)));
    }
}

// The trainer moves first only when the user plays Black and the book has a legal move; of
// several, the one with the highest weight (e2e4 at 90 over d2d4 at 60) is played.
TEST_F(Modes, TheTrainerOpensWithItsHeaviestBookMoveWhenTheUserWaits) {
    struct Case {
        const char* name;
        Color user_color;
        std::vector<BookMove> book;
        std::vector<const char*> played;
    };
    const Case cases[] = {
        {"user plays Black", Color::Black, {{"e2e4", 90}, {"d2d4", 60}}, {"e2e4"}},
        {"user plays White", Color::White, {{"e2e4", 90}}, {}},
        {"empty book", Color::Black, {}, {}},
        {"illegal book move", Color::Black, {{"e2e5", 90}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh App so no earlier case's moves or redo stack carry over.
        app = App();
        // The language is Spanish, yet the SAN list must still read "e4".
        app.current_language = Language::Spanish;
        app.mode = BoardMode::Analysis;
        app.user_color = c.user_color;
        app.trainer_book_moves = c.book;
        app.eval_score = 0.25f;
        // Two plies taken back: the trainer's move must not leave them to be stepped into.
        app.game.board = test::after_uci({"e2e4", "e7e5"});
        app.game.position_history = {chess::Position(), test::after_uci({"e2e4"}), app.game.board};
        app.game.san_moves = app.game.english_moves = {"e4", "e5"};
        take_back_step(app);
        take_back_step(app);
        // After two take-backs the history is back to the start position, and the board is set to
        // match it.
        app.game.board = app.game.position_history.back();
        app.game.evals = {0.0f};

        update(app, msg::SetMode{BoardMode::OpeningTrainer});
        EXPECT_EQ(app.game.board, test::after_uci(c.played));
        EXPECT_EQ(app.game.english_moves.size(), c.played.size());
        if (c.played.empty()) {
            EXPECT_EQ(app.game.evals, std::vector{0.0f});
            // No trainer move: both taken-back plies stay on the redo stack.
            EXPECT_EQ(app.game.redo_positions.size(), 2u);
            continue;
        }
        EXPECT_EQ(app.game.san_moves, Strings{"e4"});
        // The trainer's move appends the current eval_score, 0.25, after the starting 0.0.
        EXPECT_EQ(app.game.evals, (std::vector{0.0f, 0.25f}));
        EXPECT_EQ(app.last_move_from, 12);
        EXPECT_EQ(app.last_move_to, 28);
        // A new move discards the redo stacks, so the taken-back e5 line cannot be stepped into.
        EXPECT_TRUE(app.game.redo_positions.empty());
        EXPECT_TRUE(app.game.english_redo.empty());
        EXPECT_TRUE(test::history_consistent(app));
    }
}

// White and Black set the user's colour; BothSides leaves it as it was. The message returns no
// task.
TEST_F(Modes, PlaySideSetsTheUsersColour) {
    struct Case {
        PlaySide side;
        Color before;
        Color after;
    };
    const Case cases[] = {
        {PlaySide::White, Color::Black, Color::White},
        {PlaySide::Black, Color::White, Color::Black},
        {PlaySide::BothSides, Color::Black, Color::Black},
        {PlaySide::BothSides, Color::White, Color::White},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.side));
        app.mode = BoardMode::Analysis;
        app.user_color = c.before;
        EXPECT_TRUE(update(app, msg::SetPlaySide{c.side}).is_none());
        EXPECT_EQ(app.play_side, c.side);
        EXPECT_EQ(app.user_color, c.after);
    }
}

TEST_F(Modes, PlaySideOffersThePositionToARunningEngine) {
    app.mode = BoardMode::VsEngine;
    app.game.board = test::after_uci({"e2e4"});
    // With the engine running in VsEngine, a new side sends the current position to it as a FEN.
    update(app, msg::SetPlaySide{PlaySide::Black});
    EXPECT_EQ(drain(receiver), Strings{fix_fen_en_passant(app.game.board.to_fen())});

    app.engine_stopped = true;
    update(app, msg::SetPlaySide{PlaySide::White});
    EXPECT_TRUE(drain(receiver).empty());

    app.engine_stopped = false;
    // Queue full again: the position is dropped rather than blocking, so the count stays at 100.
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(sender.try_send("x"));
    update(app, msg::SetPlaySide{PlaySide::Black});  // would hang if it waited
    EXPECT_EQ(drain(receiver).size(), 100u);
}

// Only VsEngine with BothSides clears the engine's best move. PlayAlongPgn keeps it and always
// returns a PgnAutoMove task; VsEngine returns none.
TEST_F(Modes, BothSidesRemovesTheEnginesBestMoveOutsideStoredGames) {
    struct Case {
        BoardMode mode;
        PlaySide side;
        bool cleared;
        bool tasks;
    };
    const Case cases[] = {
        {BoardMode::VsEngine, PlaySide::BothSides, true, false},
        {BoardMode::VsEngine, PlaySide::White, false, false},
        {BoardMode::PlayAlongPgn, PlaySide::BothSides, false, true},
        {BoardMode::PlayAlongPgn, PlaySide::Black, false, true},
    };
    for (const Case& c : cases) {
        // One trace number for both fields: mode times ten plus side.
        SCOPED_TRACE(int(c.mode) * 10 + int(c.side));
        app.mode = c.mode;
        app.engine_stopped = true;
        app.explorer_on = false;
        app.best_move_arrow = SquarePair{12, 28};
        app.engine_best_move = "e2e4";
        Task task = update(app, msg::SetPlaySide{c.side});
        EXPECT_EQ(!app.best_move_arrow, c.cleared);
        EXPECT_EQ(app.engine_best_move.empty(), c.cleared);
        EXPECT_EQ(c.tasks, test::delivers_only<msg::PgnAutoMove>(std::move(task)));
    }
}

// Puzzle, Analysis and OpeningTrainer let the user move whoever is to move. VsEngine and
// PlayAlongPgn allow only the user's colour, unless the side is BothSides.
TEST_F(Modes, WhoMayMove) {
    struct Case {
        BoardMode mode;
        PlaySide side;
        Color user_color;
        Color to_move;
        bool may;
    };
    using enum BoardMode;
    const Case cases[] = {
        {Puzzle, PlaySide::White, Color::White, Color::Black, true},
        {Puzzle, PlaySide::Black, Color::Black, Color::White, true},
        {Analysis, PlaySide::White, Color::White, Color::Black, true},
        {OpeningTrainer, PlaySide::White, Color::White, Color::Black, true},
        {VsEngine, PlaySide::White, Color::White, Color::Black, false},
        {VsEngine, PlaySide::White, Color::White, Color::White, true},
        {VsEngine, PlaySide::BothSides, Color::White, Color::Black, true},
        {PlayAlongPgn, PlaySide::Black, Color::Black, Color::White, false},
        {PlayAlongPgn, PlaySide::Black, Color::Black, Color::Black, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << " " << int(c.side) << " " << int(c.to_move));
        app.mode = c.mode;
        app.play_side = c.side;
        app.user_color = c.user_color;
        EXPECT_EQ(user_may_move(app, c.to_move), c.may);
    }
}

}  // namespace
}  // namespace velmora
