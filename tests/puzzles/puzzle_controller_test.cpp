/*
 * Tests the puzzle flow driven only by messages through update(), the path the running app takes.
 * A search result starts the first puzzle by playing the opponent's first move. Clicked moves are
 * then judged, and the next, previous, redo, go-to, hint and arrow-key messages move between
 * puzzles or help within one. expect_started() checks the state every freshly started puzzle must
 * show. Further cases cover broken puzzles, an empty list, parsing of typed puzzle numbers, and
 * the commands sent to a running engine.
 */
#include "puzzles/puzzle_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "app/update.h"
#include "board/history.h"
#include "board/notation.h"
#include "chess/uci.h"
#include "runtime/channel.h"
#include "support/app_fixtures.h"
#include "support/puzzle_fixtures.h"
#include "support/temp_folder.h"

namespace velmora {
namespace {

using chess::Color;
using Strings = std::vector<std::string>;
using test::kAfterE4;
using test::kBackRank;
using test::kBlackSolves;
using test::kStart;
using test::kWhiteSolves;
using test::make_puzzle;

// Re8 mates at once although the solution goes on with Rd7.
const Puzzle kMateEarly = make_puzzle("M", kBackRank, "a7a6 d1d7 h7h6 d7d8");

// Fixture with one App per test; loops reset it with App() between cases.
class PuzzleFlow : public ::testing::Test {
  protected:
    // A search's answer with these puzzles, the first started.
    void found(std::vector<Puzzle> puzzles) { update(app, msg::SearchFinished{std::move(puzzles)}); }

    // Source click then destination click, as a user does; ASSERT_TRUE leaves play early if either
    // square does not parse.
    void play(const char* uci) {
        const auto from = chess::parse_square(std::string_view(uci).substr(0, 2));
        const auto to = chess::parse_square(std::string_view(uci).substr(2, 2));
        ASSERT_TRUE(from && to) << uci;
        update(app, msg::SquareClicked{chess::index(*from)});
        update(app, msg::SquareClicked{chess::index(*to)});
    }

    // puzzle_number_text is one-based while puzzle_index is zero-based, so index 1 shows "2".
    // next_move_index 1 means only the opponent's first move has been played.
    void expect_started(std::size_t index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(app.puzzle_index, index);
        EXPECT_EQ(app.puzzle_number_text, std::to_string(index + 1));
        EXPECT_EQ(app.puzzle_status, PuzzleStatus::Solving);
        EXPECT_EQ(app.next_move_index, 1u);
        EXPECT_TRUE(test::history_consistent(app));
    }

    test::Sandbox sandbox;  // the translation bundles
    App app;
};

TEST_F(PuzzleFlow, StartPlaysTheOpponentsFirstMoveForEitherColour) {
    struct Case {
        const char* name;
        Puzzle puzzle;
        Strings english;
        std::size_t history;
        Color solver;
        const char* prompt;
        int from, to;
    };
    // 52 to 36 is e7e5 and 12 to 28 is e2e4, the opponent's first moves. The real start records
    // them as SAN "e5" and "e4", unlike the Judging fixture's hand-built raw UCI.
    const Case cases[] = {
        {"Black opens", kWhiteSolves, {"e5"}, 2, Color::White, "White to move", 52, 36},
        {"White opens", kBlackSolves, {"e4"}, 2, Color::Black, "Black to move", 12, 28},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app = App();
        // A bare-kings board and leftover analysis state below, so the test can show that starting
        // a puzzle replaces or clears all of it.
        app.game.board = test::position("8/8/8/4k3/8/8/8/4K3 w - - 0 1");
        app.user_arrows = {{1, 18}};
        app.hint_square = 3;
        app.hint_arrow = SquarePair{3, 4};
        app.best_move_arrow = SquarePair{6, 21};
        app.engine_eval_text = "0.3";
        app.engine_best_move = "e2e4";
        app.engine_lines = {"0.3 | e2e4"};
        app.game.san_redo = app.game.english_redo = {"Nf3"};
        app.game.redo_positions = {chess::Position()};
        app.game.review_labels.edit()[1] = "Best";
        app.game.side_lines.edit()[1] = "1. d4";
        app.mode = BoardMode::Analysis;

        found({c.puzzle});

        const chess::Position start = test::position(c.puzzle.fen);
        const chess::Position after = test::after_uci({c.puzzle.moves.substr(0, 4).c_str()}, c.puzzle.fen);
        EXPECT_EQ(app.game.english_moves, c.english);
        EXPECT_EQ(app.game.san_moves, c.english);
        ASSERT_EQ(app.game.position_history.size(), c.history);
        EXPECT_EQ(app.game.position_history.front(), start);
        // With two positions this index is the front again: the puzzle's FEN, then the position
        // after its first move.
        EXPECT_EQ(app.game.position_history[c.history - 2], start);
        EXPECT_EQ(app.game.position_history.back(), after);
        EXPECT_EQ(app.puzzle_board, after);
        EXPECT_EQ(app.puzzle_side, c.solver);
        EXPECT_EQ(shown(app.status_text, app.current_language), c.prompt);
        // puzzle_fen is the position after the first move, the one the solver faces, in the form
        // fix_fen_en_passant gives.
        EXPECT_EQ(app.puzzle_fen, fix_fen_en_passant(after.to_fen()));
        EXPECT_EQ(app.last_move_from, c.from);
        EXPECT_EQ(app.last_move_to, c.to);
        EXPECT_EQ(app.mode, BoardMode::Puzzle);
        EXPECT_EQ(app.game.board, start);  // nothing of the game before: the puzzle's game starts here
        expect_started(0);
        for (bool cleared :
             {app.user_arrows.empty(), !app.hint_square, !app.hint_arrow, !app.best_move_arrow,
              app.engine_eval_text.empty(), app.engine_best_move.empty(), app.engine_lines.empty(),
              app.game.san_redo.empty(), app.game.english_redo.empty(), app.game.redo_positions.empty(),
              app.game.review_labels.empty(), app.game.side_lines.empty()})
            EXPECT_TRUE(cleared);
    }
}

TEST_F(PuzzleFlow, FirstMoveOfWhiteGivesTheEnPassantSquare) {
    found({kBlackSolves});
    // After White's e4 the FEN keeps e3 as the en passant square.
    EXPECT_EQ(app.puzzle_fen, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
}

TEST_F(PuzzleFlow, SolvingBothColoursInTurn) {
    // Off so each solved puzzle stays on the board until NextPuzzle.
    app.settings.auto_load_next = false;
    found({kWhiteSolves, kBlackSolves});
    play("g1f3");
    EXPECT_EQ(shown(app.status_text, app.current_language), "Correct! Keep going.");
    play("f1b5");
    EXPECT_EQ(app.puzzle_status, PuzzleStatus::Solved);
    EXPECT_EQ(shown(app.status_text, app.current_language), "Puzzle solved!");

    update(app, msg::NextPuzzle{});
    expect_started(1);
    play("e7e5");
    play("b8c6");
    EXPECT_EQ(app.puzzle_status, PuzzleStatus::Solved);
    // The second puzzle is the list's last, so solving it gives the all-solved text.
    EXPECT_EQ(shown(app.status_text, app.current_language), "You have solved all the puzzles!");
    // The move lists hold only the second puzzle's game; each started puzzle begins its history
    // afresh.
    EXPECT_EQ(app.game.english_moves, (Strings{"e4", "e5", "Nf3", "Nc6"}));
}

TEST_F(PuzzleFlow, SolvedPuzzleWithAutoLoad) {
    struct Case {
        const char* name;
        bool auto_load;
        std::size_t index;  // of the mate puzzle
        PuzzleStatus status;
        const char* text;
    };
    const Case cases[] = {
        {"a mate ends it early, the next one starts", true, 0, PuzzleStatus::Solving, "White to move"},
        {"a mate ends it early, loading off", false, 0, PuzzleStatus::Solved, "Puzzle solved!"},
        {"the last puzzle, loading on", true, 1, PuzzleStatus::NoMorePuzzles,
         "You have solved all the puzzles!"},
        {"the last puzzle, loading off", false, 1, PuzzleStatus::Solved, "You have solved all the puzzles!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app = App();
        app.settings.auto_load_next = c.auto_load;
        std::vector<Puzzle> puzzles = {kMateEarly, kWhiteSolves};
        // Swapping puts the early-mate puzzle last, so its mate also finishes the whole list.
        if (c.index == 1) std::swap(puzzles[0], puzzles[1]);
        found(puzzles);
        update(app, msg::GoToPuzzle{});  // "1" as typed: the first again
        if (c.index == 1) {
            update(app, msg::NextPuzzle{});
            expect_started(1);
        }
        // Re8 mates before the solution's own line is finished.
        play("e1e8");
        EXPECT_EQ(app.puzzle_status, c.status);
        EXPECT_EQ(shown(app.status_text, app.current_language), c.text);
        // With auto-loading on and a puzzle after it, the next one starts at once and is already
        // waiting at its own first solver move.
        if (c.auto_load && c.index == 0) {
            expect_started(1);
            EXPECT_EQ(app.puzzle_board, test::after_uci({"e7e5"}, kAfterE4));
        } else {
            EXPECT_EQ(app.puzzle_index, c.index);
        }
    }
}

TEST_F(PuzzleFlow, GoToTexts) {
    struct Case {
        const char* typed;
        std::size_t index;
    };
    // From the second of five puzzles; an unusable text starts the current one again.
    const Case cases[] = {{"3", 2}, {"+3", 2}, {"5", 4},   {"1", 0},   {"0", 1},
                          {"6", 1}, {" 3", 1}, {"3 ", 1},  {"-1", 1},  {"abc", 1},
                          {"", 1},  {"+", 1},  {"++3", 1}, {"0x3", 1}, {"99999999999999999999999", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.typed + "'");
        app = App();
        found({kWhiteSolves, kBlackSolves, kWhiteSolves, kBlackSolves, kMateEarly});
        update(app, msg::NextPuzzle{});
        // The half-solved puzzle makes a restart visible as next_move_index returning to 1.
        play("e7e5");  // the current puzzle half solved
        update(app, msg::PuzzleNumberChanged{c.typed});
        update(app, msg::GoToPuzzle{});
        EXPECT_EQ(app.puzzle_index, c.index);
        EXPECT_EQ(app.puzzle_number_text, std::to_string(c.index + 1));  // the puzzle now shown
        EXPECT_EQ(app.puzzle_status, PuzzleStatus::Solving);
        EXPECT_EQ(app.next_move_index, 1u);
    }
}

TEST_F(PuzzleFlow, NextPreviousRedoAndHint) {
    app.settings.auto_load_next = false;
    found({kWhiteSolves, kBlackSolves});
    update(app, msg::PreviousPuzzle{});  // at the first: nothing
    EXPECT_EQ(app.puzzle_index, 0u);

    update(app, msg::ShowHint{});
    // The hint arrow runs from g1 (6) to f3 (21), the first solution move.
    EXPECT_EQ(app.hint_square, 6);  // g1
    EXPECT_EQ(app.hint_arrow, (SquarePair{6, 21}));

    play("d2d4");  // wrong
    EXPECT_EQ(shown(app.status_text, app.current_language), "Wrong move. White to play, try again.");
    update(app, msg::RedoPuzzle{});
    EXPECT_EQ(shown(app.status_text, app.current_language), "White to move");
    EXPECT_FALSE(app.hint_square);
    expect_started(0);

    play("g1f3");
    update(app, msg::ShowHint{});
    // 5 is f1 and 33 is b5, the solver's next solution move after the reply.
    EXPECT_EQ(app.hint_arrow, (SquarePair{5, 33}));  // f1b5
    play("f1b5");
    EXPECT_EQ(app.puzzle_status, PuzzleStatus::Solved);
    update(app, msg::ShowHint{});  // nothing left to play
    EXPECT_FALSE(app.hint_square);
    EXPECT_FALSE(app.hint_arrow);
    update(app, msg::RedoPuzzle{});
    expect_started(0);

    update(app, msg::NextPuzzle{});
    expect_started(1);
    update(app, msg::NextPuzzle{});  // at the last: nothing
    EXPECT_EQ(app.puzzle_index, 1u);
    update(app, msg::PreviousPuzzle{});
    expect_started(0);
    EXPECT_EQ(app.puzzle_number_text, "1");

    update(app, msg::NextPuzzle{});
    // Set directly rather than through SetMode, so only the mode differs.
    app.mode = BoardMode::Analysis;
    update(app, msg::PreviousPuzzle{});  // only in Puzzle mode
    EXPECT_EQ(app.puzzle_index, 1u);
}

TEST_F(PuzzleFlow, ArrowKeysStepThroughPuzzlesInPuzzleMode) {
    found({kWhiteSolves, kBlackSolves});
    // Sends a key press through the event path, as the window does.
    auto key = [&](runtime::event::Key k) {
        update(app, msg::EventOccurred{runtime::event::KeyPressed{k, {}, false, false, false}});
    };
    key(runtime::event::Key::Right);
    expect_started(1);
    key(runtime::event::Key::Right);
    EXPECT_EQ(app.puzzle_index, 1u);
    key(runtime::event::Key::Left);
    expect_started(0);
}

TEST_F(PuzzleFlow, WithoutPuzzlesNothingStarts) {
    const App before = app;
    // With no puzzles, stepping and hints leave every field as it was.
    for (Message m : {Message(msg::NextPuzzle{}), Message(msg::PreviousPuzzle{}), Message(msg::ShowHint{})}) {
        update(app, m);
        EXPECT_EQ(app, before);
    }
    // RedoPuzzle and GoToPuzzle do act on an empty list: arrows are cleared and the status becomes
    // NoMorePuzzles.
    app.user_arrows = {{1, 2}};
    update(app, msg::RedoPuzzle{});
    update(app, msg::GoToPuzzle{});
    EXPECT_TRUE(app.user_arrows.empty());
    EXPECT_EQ(app.puzzle_status, PuzzleStatus::NoMorePuzzles);
    EXPECT_EQ(app.puzzle_index, 0u);
}

TEST_F(PuzzleFlow, BrokenPuzzleIsNamedAndSkippable) {
    struct Case {
        const char* name;
        Puzzle broken;
    };
    // Each broken puzzle fails at start: a FEN that does not parse, an illegal first move, or an
    // empty move list.
    const Case cases[] = {
        {"FEN that does not read", make_puzzle("badfen", "8/8/8 w - - 0 1", "e2e4 e7e5")},
        {"first move illegal", make_puzzle("illegal", kStart, "e2e5 e7e5")},
        {"no moves", make_puzzle("nomoves", kStart, "")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app = App();
        found({kWhiteSolves, c.broken, kBlackSolves});
        const chess::Position shown = app.puzzle_board;
        update(app, msg::NextPuzzle{});
        // The index still moves to the broken puzzle, so the next NextPuzzle can step past it.
        EXPECT_EQ(app.puzzle_index, 1u);
        EXPECT_EQ(app.puzzle_status, PuzzleStatus::NoMorePuzzles);
        // The status text carries the puzzle's id, so the user can tell which one is broken.
        EXPECT_NE(app.status_text.text.find(c.broken.puzzle_id), std::string::npos) << app.status_text.text;
        // The raw FEN is kept as given, with no position after a first move.
        EXPECT_EQ(app.puzzle_fen, c.broken.fen);
        EXPECT_FALSE(app.last_move_from);
        EXPECT_TRUE(test::history_consistent(app));
        play("g1f3");  // nothing to solve
        EXPECT_EQ(app.puzzle_board, shown);
        update(app, msg::NextPuzzle{});
        expect_started(2);
    }
}

TEST_F(PuzzleFlow, RunningEngineGetsThePuzzlePositionAndStopsAtTheNextSearch) {
    auto [sender, receiver] = runtime::make_channel<std::string>(100);
    app.engine_sender = sender;
    app.engine_stopped = false;
    found({kWhiteSolves, kBlackSolves});
    // A search result first stops the running engine and then sends the new puzzle's position.
    EXPECT_EQ(receiver.try_recv(), "STOP");
    EXPECT_EQ(receiver.try_recv(), app.puzzle_fen);
    update(app, msg::NextPuzzle{});
    EXPECT_EQ(receiver.try_recv(), app.puzzle_fen);
    // Each started puzzle sends exactly one position, and nothing else follows.
    EXPECT_FALSE(receiver.try_recv());

    // A stopped engine receives nothing when a puzzle restarts.
    app.engine_stopped = true;
    update(app, msg::RedoPuzzle{});
    EXPECT_FALSE(receiver.try_recv());
}

TEST_F(PuzzleFlow, ReadPuzzleNumber) {
    EXPECT_EQ(read_puzzle_number("12"), 12u);
    EXPECT_EQ(read_puzzle_number("+7"), 7u);
    EXPECT_EQ(read_puzzle_number("007"), 7u);
    // A minus sign and trailing letters are rejected, while a plus sign and leading zeros are
    // accepted.
    EXPECT_FALSE(read_puzzle_number("-7"));
    EXPECT_FALSE(read_puzzle_number("7a"));
    // One past the largest 64-bit unsigned value, so it overflows and is rejected.
    EXPECT_FALSE(read_puzzle_number("18446744073709551616"));
}

}  // namespace
}  // namespace velmora
