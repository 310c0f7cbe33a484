/*
 * Tests how a move made on the board is judged in each board mode: puzzle moves against the
 * solution (with the opponent's reply, played at once or from a timer when sounds are on),
 * analysis moves with side lines and promotion, castling by dragging the king onto its rook,
 * engine games, play-along against reference games, and the opening trainer's book. The Judging
 * fixture builds App state directly rather than through a search result. Its start() copies by
 * hand the state a started puzzle leaves. Its move() calls handle_puzzle_move in every mode and
 * returns its Task, while click() goes through update() as the board does. Many checks compare
 * against a full copy of App taken before the call, proving that a refused move changed no field.
 */
#include "puzzles/judging.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <stop_token>
#include <variant>

#include <string>
#include <vector>

#include "app/app.h"
#include "app/sound.h"
#include "app/update.h"
#include "app/view.h"
#include "board/board_view.h"
#include "board/history.h"
#include "board/notation.h"
#include "chess/san.h"
#include "chess/uci.h"
#include "support/app_fixtures.h"
#include "support/puzzle_fixtures.h"
#include "support/temp_folder.h"
#include "ui/query.h"

namespace velmora {
namespace {

using chess::Color;
using chess::Piece;
using chess::Square;
using Strings = std::vector<std::string>;
using test::kAfterE4;
using test::kBackRank;
using test::kBlackSolves;
using test::kStart;
using test::kWhiteSolves;
using test::make_puzzle;

// Back rank: the solution's Rd8 and the other mate Re8 both finish it.
const Puzzle kMate = make_puzzle("M", kBackRank, "a7a6 d1d8");
// A quiet first solver move while a mate is on the board.
const Puzzle kMateSkipped = make_puzzle("S", kBackRank, "a7a6 d1d7 h7h6 d7d8");
// Black's h2h3 opens, then the solution promotes e7e8 to a queen. Reaching e8 with any other piece
// therefore uses the right squares but is still judged wrong.
const Puzzle kPromotion = make_puzzle("P", "7k/4P3/8/8/8/8/7r/K7 b - - 0 1", "h2h3 e7e8q h8h7 e8e4");

// Fixture holding one App per test; cases that loop reassign App() so that no state leaks from one
// case into the next.
class Judging : public ::testing::Test {
  protected:
    // Runs once per fixture, so loops that reset app with App() must set the language again before
    // comparing status texts.
    Judging() { app.current_language = Language::English; }

    // The state a started puzzle leaves: the opponent's first move played, the solver to move.
    void start(std::vector<Puzzle> puzzles, std::size_t index = 0) {
        // The puzzle must exist at index; it is read with operator[] and no bounds check.
        app.puzzles = std::move(puzzles);
        app.puzzle_index = index;
        const Puzzle& p = app.puzzles[index];
        chess::Position pos = test::position(p.fen);
        start_new_game(app, pos);
        // Takes the first word of the move list; with no space, find gives npos and substr takes
        // the whole string.
        const std::string first = p.moves.substr(0, p.moves.find(' '));
        // The raw UCI text, not SAN, goes into both move lists here, which is why later
        // expectations begin with "e7e5" and not "e5".
        app.game.san_moves.edit().push_back(first);
        app.game.english_moves.edit().push_back(first);
        // parse_uci is dereferenced unchecked, so every fixture's first move must be legal in its
        // FEN.
        pos.make_move(*chess::parse_uci(pos, first));
        app.game.position_history.edit().push_back(pos);
        app.puzzle_board = pos;
        app.puzzle_side = pos.side_to_move();
        // Index 1 is the second word of the move list: the first move the solver must find.
        app.next_move_index = 1;
        app.puzzle_status = PuzzleStatus::Solving;
        app.mode = BoardMode::Puzzle;
    }

    // Selects the piece and clicks its destination, as the board does.
    void click(const char* uci) {
        // The first two characters give the source square and the next two the destination. A
        // fifth promotion letter is never read, since promotion comes from
        // search_tab.promotion_piece. ASSERT_TRUE leaves click early on a bad square.
        for (std::string_view name :
             {std::string_view(uci).substr(0, 2), std::string_view(uci).substr(2, 2)}) {
            const auto square = chess::parse_square(name);
            ASSERT_TRUE(square) << uci;
            update(app, msg::SquareClicked{chess::index(*square)});
        }
    }

    // Unlike click(), this skips selection and hands both squares to the judge in one call,
    // returning its Task so tests can see whether it is empty, a timer job, or delivers one
    // message. It uses EXPECT because gtest's ASSERT only works in functions returning void.
    Task move(const char* uci) {
        const auto from = chess::parse_square(std::string_view(uci).substr(0, 2));
        const auto to = chess::parse_square(std::string_view(uci).substr(2, 2));
        EXPECT_TRUE(from && to) << uci;
        return handle_puzzle_move(app, chess::index(*from), chess::index(*to));
    }

    // The board is set from fen before start_new_game, so the new game starts from that position
    // in the given mode.
    void game(BoardMode mode, const std::string& fen = kStart) {
        app.mode = mode;
        app.game.board = test::position(fen);
        start_new_game(app, app.game.board);
    }

    test::Sandbox sandbox;
    App app;
};

// A correct move without sounds: the reply is played inside the same call, so the returned Task is
// empty.
TEST_F(Judging, CorrectPuzzleMovePlaysTheOpponentsReply) {
    app.current_language = Language::Spanish;  // knight "C"
    start({kWhiteSolves, kBlackSolves});
    // Arrows set beforehand so the test can show that a correct move clears them.
    app.user_arrows = {{1, 18}};
    app.hint_arrow = SquarePair{6, 21};
    app.best_move_arrow = SquarePair{6, 21};
    const auto last_from = app.last_move_from;

    EXPECT_TRUE(move("g1f3").is_none());
    EXPECT_EQ(app.puzzle_board, test::after_uci({"e7e5", "g1f3", "b8c6"}, kAfterE4));
    EXPECT_EQ(app.game.position_history.back(), app.puzzle_board);
    // Four positions: the puzzle FEN, after e7e5, after Nf3 and after the reply Nc6.
    EXPECT_EQ(app.game.position_history.size(), 4u);
    // The solver's and the reply's moves are written in the current language, "C" for the Spanish
    // knight, while english_moves keeps "N".
    EXPECT_EQ(app.game.san_moves, (Strings{"e7e5", "Cf3", "Cc6"}));
    EXPECT_EQ(app.game.english_moves, (Strings{"e7e5", "Nf3", "Nc6"}));
    // Word 1 was the solver's move and word 2 the reply, so the next move to judge is word 3.
    EXPECT_EQ(app.next_move_index, 3u);
    // 57 and 42 are b8 and c6 in the a1 = 0 numbering in which g1 is 6 and f3 is 21.
    EXPECT_EQ(app.last_move_from, 57);  // the reply's squares, not the solver's
    EXPECT_EQ(app.last_move_to, 42);
    EXPECT_NE(app.last_move_from, last_from);
    EXPECT_EQ(shown(app.status_text, app.current_language), "¡Correcto! Sigue.");
    EXPECT_EQ(app.puzzle_status, PuzzleStatus::Solving);
    EXPECT_TRUE(app.user_arrows.empty());
    EXPECT_FALSE(app.hint_arrow);
    EXPECT_FALSE(app.best_move_arrow);
    EXPECT_TRUE(test::history_consistent(app));
}

// The piece on the square of the position the board view draws.
chess::Piece shown_piece(const App& app, int square) {
    return shown_position(app).piece_at(chess::square_at(square));
}

// The opponent's reply as its timer delivers it: the timer's job run to its end.
Message timer_answer(Task& task) {
    // std::get throws bad_variant_access on any other kind of task, so callers check
    // holds_alternative first. A default-built stop_token can never be asked to stop, so the work
    // runs to its end.
    auto& job = std::get<Task::Job>(task.kind());
    return job.work(std::stop_token{});
}

// With sounds on, the solver's move is drawn at once and the reply comes from a timer 250 ms later;
// while it is due the board takes no move.
TEST_F(Judging, WithSoundsTheReplyComesFromATimer) {
    // The dummy audio driver lets open_audio_output succeed without sound hardware, as the
    // assertion below requires.
    const test::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    std::ofstream("engine") << "#!/bin/sh\n";  // the board, not a dialog
    app.settings.engine_path = "engine";
    app.puzzle_db_exists = true;
    app.audio_output = open_audio_output();
    ASSERT_TRUE(app.audio_output) << "the dummy driver gives an output";
    app.settings.play_sound = true;
    start({kWhiteSolves, kBlackSolves});
    const auto last_from = app.last_move_from;
    ASSERT_EQ(shown_piece(app, 6), Piece::WhiteKnight);

    // With sound on and an output open, the judge returns the reply as a job instead of playing
    // it.
    Task timer = move("g1f3");
    ASSERT_TRUE(std::holds_alternative<Task::Job>(timer.kind())) << "no timer";
    // The job runs on its own thread, so the wait before the reply does not hold up the caller.
    EXPECT_EQ(std::get<Task::Job>(timer.kind()).runs, Task::Runs::OwnThread);
    EXPECT_EQ(app.puzzle_board, test::after_uci({"e7e5", "g1f3"}, kAfterE4));
    EXPECT_EQ(shown_piece(app, 21), Piece::WhiteKnight) << "the solver's move is not shown";
    EXPECT_EQ(shown_piece(app, 6), Piece::None);
    EXPECT_EQ(shown_piece(app, 42), Piece::None);
    // Only the solver's move is counted so far; the reply's word 2 is still pending.
    EXPECT_EQ(app.next_move_index, 2u);
    // The last-move highlight keeps the opponent's first move until the reply lands.
    EXPECT_EQ(app.last_move_from, last_from);
    EXPECT_TRUE(test::history_consistent(app));

    // The reply's own move is no move for the solver while it is due.
    const App waiting = app;
    EXPECT_TRUE(move("b8c6").is_none());
    EXPECT_EQ(app, waiting);

    // The test runs the timer's job itself, at once, instead of waiting for it.
    const Message due = timer_answer(timer);
    ASSERT_TRUE(std::holds_alternative<msg::PuzzleReplyDue>(due));
    // Handling the due message plays b8c6 and returns no further task.
    EXPECT_TRUE(update(app, due).is_none());
    EXPECT_EQ(app.puzzle_board, test::after_uci({"e7e5", "g1f3", "b8c6"}, kAfterE4));
    EXPECT_EQ(shown_piece(app, 42), Piece::BlackKnight);
    EXPECT_EQ(app.game.english_moves, (Strings{"e7e5", "Nf3", "Nc6"}));
    EXPECT_EQ(app.next_move_index, 3u);
    EXPECT_EQ(app.last_move_from, 57);
    EXPECT_EQ(app.last_move_to, 42);
    EXPECT_EQ(shown(app.status_text, app.current_language), "Correct! Keep going.");
    EXPECT_TRUE(test::history_consistent(app));

    // Delivered twice, it plays nothing more.
    const App replied = app;
    update(app, due);
    EXPECT_EQ(app, replied);
}

// A reply that comes after the puzzle moved on changes nothing.
TEST_F(Judging, AReplyForAnotherPuzzleOrPositionIsDropped) {
    const test::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    struct Case {
        const char* name;
        // The captureless lambdas below convert to this plain function pointer.
        void (*meanwhile)(App&);
    };
    const Case cases[] = {
        {"the next puzzle", [](App& a) { update(a, msg::NextPuzzle{}); }},
        {"the same puzzle again", [](App& a) { update(a, msg::RedoPuzzle{}); }},
        {"another mode", [](App& a) { update(a, msg::SetMode{BoardMode::Analysis}); }},
        {"a new puzzle list, the board not set up again",
         [](App& a) {
             // Only the list changes, while puzzle_index stays 0; the puzzle at index 0 is now
             // kBlackSolves. Dropping the reply therefore cannot rest on the index alone.
             a.puzzles = std::vector{kBlackSolves, kWhiteSolves};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app = App();
        app.current_language = Language::English;
        app.audio_output = open_audio_output();
        ASSERT_TRUE(app.audio_output);
        app.settings.play_sound = true;
        start({kWhiteSolves, kBlackSolves});
        Task timer = move("g1f3");
        ASSERT_TRUE(std::holds_alternative<Task::Job>(timer.kind()));
        // The job runs before the change, so due carries the reply meant for the original puzzle
        // and position.
        const Message due = timer_answer(timer);
        c.meanwhile(app);
        // Taken after the change, so the comparison checks only what the late reply itself does.
        const App before = app;
        update(app, due);
        EXPECT_EQ(app, before);
    }
}

TEST_F(Judging, WrongPuzzleMoveKeepsThePositionAndNamesTheSideToPlay) {
    struct Case {
        const char* name;
        Puzzle puzzle;
        Language language;
        const char* uci;
        const char* text;
    };
    // Each case is refused for a different reason: a wrong legal move, an illegal rook move
    // through its own pawn, an empty source square, or e7e8 promoting to the wrong piece. The text
    // names the side to play in the current language.
    const Case cases[] = {
        {"White to play", kWhiteSolves, Language::English, "d2d4", "Wrong move. White to play, try again."},
        {"Black to play", kBlackSolves, Language::English, "d7d5", "Wrong move. Black to play, try again."},
        {"in French", kBlackSolves, Language::French, "g8f6", "Mauvais coup. Trait aux Noirs, réessayez."},
        {"illegal move", kWhiteSolves, Language::English, "a1a5", "Wrong move. White to play, try again."},
        {"from an empty square", kBlackSolves, Language::English, "e5e4",
         "Wrong move. Black to play, try again."},
        {"the right squares, another piece", kPromotion, Language::English, "e7e8",
         "Wrong move. White to play, try again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app = App();
        app.current_language = c.language;
        // The promotion case therefore makes e8=N, which differs from the solution's e8=Q.
        app.search_tab.promotion_piece = 1;  // knight
        start({c.puzzle});
        // Engine output and arrow drawing are set so the test can show that a wrong move clears
        // them.
        app.engine_eval_text = "0.35";
        app.engine_lines = {"0.35 | e2e4"};
        app.engine_best_move = "e2e4";
        app.best_move_arrow = SquarePair{12, 28};
        app.drawing_arrow = true;
        const App before = app;

        EXPECT_TRUE(move(c.uci).is_none());
        EXPECT_EQ(shown(app.status_text, app.current_language), c.text);
        EXPECT_EQ(app.puzzle_board, before.puzzle_board);
        EXPECT_EQ(app.game.position_history, before.game.position_history);
        EXPECT_EQ(app.game.san_moves, before.game.san_moves);
        // A refused move leaves next_move_index at 1, so the same solution move is expected again.
        EXPECT_EQ(app.next_move_index, 1u);
        EXPECT_EQ(app.puzzle_status, PuzzleStatus::Solving);
        EXPECT_TRUE(app.engine_eval_text.empty());
        EXPECT_TRUE(app.engine_lines.empty());
        EXPECT_TRUE(app.engine_best_move.empty());
        EXPECT_FALSE(app.best_move_arrow);
        EXPECT_FALSE(app.drawing_arrow);
    }
}

TEST_F(Judging, PromotionComesFromTheSearchTabsPiece) {
    struct Case {
        std::uint8_t promotion_piece;
        bool correct;
    };
    // 0 and 4 both promote to a queen and count as correct. 1 to 3 give the knight, bishop and
    // rook that the analysis test below maps them to.
    const Case cases[] = {{4, true}, {0, true}, {1, false}, {2, false}, {3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.promotion_piece));
        app = App();
        app.search_tab.promotion_piece = c.promotion_piece;
        start({kPromotion});
        move("e7e8");
        // A correct move also plays the reply, taking the index from 1 to 3; a wrong one leaves it
        // at 1.
        EXPECT_EQ(app.next_move_index, c.correct ? 3u : 1u);
        EXPECT_EQ(app.puzzle_board.piece_at(Square::E8) == Piece::WhiteQueen, c.correct);
    }
}

TEST_F(Judging, FinishingAPuzzle) {
    struct Case {
        const char* name;
        std::vector<Puzzle> puzzles;
        std::size_t index;
        const char* uci;
        bool auto_load_next;
        PuzzleStatus status;
        const char* text;
        std::size_t next_move_index;
    };
    // Any mate finishes the puzzle, even when the solution would go on. The solved text depends on
    // whether the puzzle is the list's last. With auto-loading on and no puzzle left, the status
    // becomes NoMorePuzzles and the move texts are reset.
    const Case cases[] = {
        {"solution mate, not the last",
         {kMate, kWhiteSolves},
         0,
         "d1d8",
         false,
         PuzzleStatus::Solved,
         "Puzzle solved!",
         2},
        {"another mate counts",
         {kMate, kWhiteSolves},
         0,
         "e1e8",
         false,
         PuzzleStatus::Solved,
         "Puzzle solved!",
         2},
        {"a mate ends it early, no reply",
         {kMateSkipped, kWhiteSolves},
         0,
         "e1e8",
         false,
         PuzzleStatus::Solved,
         "Puzzle solved!",
         2},
        {"last puzzle, loading off",
         {kWhiteSolves, kMate},
         1,
         "e1e8",
         false,
         PuzzleStatus::Solved,
         "You have solved all the puzzles!",
         2},
        {"last puzzle, loading on",
         {kWhiteSolves, kMate},
         1,
         "d1d8",
         true,
         PuzzleStatus::NoMorePuzzles,
         "You have solved all the puzzles!",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app = App();
        app.settings.auto_load_next = c.auto_load_next;
        start(c.puzzles, c.index);
        // Computed before the move so the expected position does not depend on what the judge
        // does.
        const chess::Position solved = app.puzzle_board.play(*chess::parse_uci(app.puzzle_board, c.uci));
        // Ply count before the move; a finished puzzle adds exactly one ply and no reply.
        const std::size_t plies = app.game.san_moves.size();

        EXPECT_TRUE(move(c.uci).is_none());
        EXPECT_EQ(app.puzzle_board, solved);
        EXPECT_EQ(app.puzzle_status, c.status);
        EXPECT_EQ(shown(app.status_text, app.current_language), c.text);
        // A mate plays no reply. The index stays at 2 after the mating move, or at 1 when
        // auto-loading has reset the board.
        EXPECT_EQ(app.next_move_index, c.next_move_index);
        EXPECT_TRUE(test::history_consistent(app));
        if (c.status == PuzzleStatus::NoMorePuzzles) {
            // Only the final position stays, with no move texts.
            EXPECT_EQ(app.game.position_history, std::vector{solved});
            EXPECT_TRUE(app.game.san_moves.empty());
            EXPECT_TRUE(app.game.english_moves.empty());
        } else {
            EXPECT_EQ(app.game.san_moves.size(), plies + 1);
            EXPECT_EQ(app.game.position_history.back(), solved);
        }
        // On the last puzzle the last-move highlight is cleared whether or not auto-loading is on.
        if (c.index + 1 == c.puzzles.size()) {
            EXPECT_FALSE(app.last_move_from);
            EXPECT_FALSE(app.last_move_to);
        }

        const App finished = app;
        move("g1h1");  // nothing is judged once the puzzle is over
        EXPECT_EQ(app.puzzle_board, finished.puzzle_board);
        EXPECT_EQ(app.status_text, finished.status_text);
    }
}

TEST_F(Judging, WholePuzzleOfEachColourWhateverSideTheGamesUse) {
    // The side chosen against the engine or along stored games must not block a puzzle's moves.
    struct Case {
        const char* name;
        Puzzle puzzle;
        PlaySide play_side;
        std::vector<const char*> clicks;
        const char* last_move;
    };
    const Case cases[] = {
        {"Black solves, White chosen", kBlackSolves, PlaySide::White, {"e7e5", "b8c6"}, "Nc6"},
        {"White solves, Black chosen", kWhiteSolves, PlaySide::Black, {"g1f3", "f1b5"}, "Bb5"},
        {"White solves, White chosen", kWhiteSolves, PlaySide::White, {"g1f3", "f1b5"}, "Bb5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app = App();
        // Off so the solved puzzle stays on the board, and kMate is listed second so the first is
        // not the last puzzle and the text is "Puzzle solved!".
        app.settings.auto_load_next = false;
        start({c.puzzle, kMate});
        // The side is chosen in engine mode before returning to Puzzle mode, which must then judge
        // moves of either colour.
        update(app, msg::SetMode{BoardMode::VsEngine});
        update(app, msg::SetPlaySide{c.play_side});
        update(app, msg::SetMode{BoardMode::Puzzle});

        click(c.clicks[0]);
        EXPECT_EQ(shown(app.status_text, app.current_language), "Correct! Keep going.");
        // The first click pair makes the solver's move and the reply plays at once, so the index
        // jumps from 1 to 3 and the selection is cleared.
        EXPECT_EQ(app.next_move_index, 3u);
        EXPECT_FALSE(app.selected_square);
        click(c.clicks[1]);
        EXPECT_EQ(shown(app.status_text, app.current_language), "Puzzle solved!");
        EXPECT_EQ(app.puzzle_status, PuzzleStatus::Solved);
        ASSERT_FALSE(app.game.english_moves.empty());
        EXPECT_EQ(app.game.english_moves.back(), c.last_move);
    }
}

TEST_F(Judging, PuzzleWithoutAJudgeableMoveIgnoresTheClick) {
    struct Case {
        const char* name;
        const char* moves;
        std::size_t next_move_index;
        PuzzleStatus status;
    };
    // Each case leaves nothing to judge: the list has no word at the index, the word is not two
    // square names, or the status is not Solving.
    const Case cases[] = {
        {"no move left", "e7e5 g1f3", 2, PuzzleStatus::Solving},
        {"expected move is not two squares", "e7e5 Nf3", 1, PuzzleStatus::Solving},
        {"not solving", "e7e5 g1f3 b8c6", 1, PuzzleStatus::Solved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app = App();
        // start() plays e7e5 from the position after e4, so all three puzzles begin with White to
        // move.
        start({make_puzzle("X", kAfterE4, c.moves)});
        app.next_move_index = c.next_move_index;
        app.puzzle_status = c.status;
        // A fixed text that any judging would overwrite.
        app.status_text = StatusLine::fixed("before");
        const App before = app;
        EXPECT_TRUE(move("g1f3").is_none());
        EXPECT_EQ(app.puzzle_board, before.puzzle_board);
        EXPECT_EQ(app.status_text, StatusLine::fixed("before"));
    }
    // With an empty list the judge must still return an empty task even though puzzle_index 0
    // names no puzzle.
    app.puzzles.clear();
    EXPECT_TRUE(move("g1f3").is_none());
}

TEST_F(Judging, AnalysisRecordsANewMoveWithSquareTexts) {
    app.current_language = Language::Spanish;
    game(BoardMode::Analysis);
    app.explorer_arrows = {{12, 28}};
    app.explorer_on = true;

    // With the explorer on, a recorded analysis move asks for only an explorer refresh.
    EXPECT_TRUE(test::delivers_only<msg::RefreshExplorer>(move("g1f3")));
    EXPECT_EQ(app.game.board, test::after_uci({"g1f3"}, kStart));
    EXPECT_EQ(app.game.san_moves, (Strings{"Cf3"}));
    EXPECT_EQ(app.game.english_moves, (Strings{"Nf3"}));
    EXPECT_EQ(app.last_move_from, 6);
    EXPECT_EQ(app.last_move_to, 21);
    EXPECT_TRUE(app.explorer_arrows.empty());
    EXPECT_TRUE(test::history_consistent(app));

    const App before = app;
    app.explorer_arrows = {{12, 28}};
    // After Nf3 it is Black's turn, so e2e4 is refused, yet the explorer arrows are still cleared.
    EXPECT_TRUE(move("e2e4").is_none());  // White's move, Black to play
    EXPECT_EQ(app.game.position_history, before.game.position_history);
    EXPECT_TRUE(app.explorer_arrows.empty());

    app.explorer_on = false;
    // With the explorer off, the same kind of move delivers PgnAutoMove instead.
    EXPECT_TRUE(test::delivers_only<msg::PgnAutoMove>(move("e7e5")));
}

TEST_F(Judging, AnalysisFollowsTheRecordOrLeavesTheMainLine) {
    game(BoardMode::Analysis);
    // Three moves, then two takebacks, leave e4 played with e5 and Nf3 waiting to be redone.
    for (const char* uci : {"e2e4", "e7e5", "g1f3"}) move(uci);
    on_takeback(app);
    on_takeback(app);
    const App recorded = app;

    // 52 is e7 in the a1 = 0 numbering; the selection is cleared once the move is judged.
    app.selected_square = 52;
    // A move equal to the next recorded one is only forwarded as StepForward, leaving history and
    // redo untouched for that message to handle.
    EXPECT_TRUE(test::delivers_only<msg::StepForward>(move("e7e5")));
    EXPECT_FALSE(app.selected_square);
    EXPECT_EQ(app.game.position_history, recorded.game.position_history);
    EXPECT_EQ(app.game.redo_positions, recorded.game.redo_positions);
    EXPECT_FALSE(app.game.main_line_snapshot);

    // A different move leaves the main line: the old moves are kept in a snapshot and a side-line
    // text, and the redo lists are emptied.
    move("c7c5");
    ASSERT_TRUE(app.game.main_line_snapshot);
    EXPECT_EQ(app.game.main_line_snapshot->english_moves, (Strings{"e4", "e5", "Nf3"}));
    EXPECT_EQ(app.game.side_lines.at(1), "1...e5 2. Nf3");
    EXPECT_EQ(app.game.english_moves, (Strings{"e4", "c5"}));
    EXPECT_TRUE(app.game.redo_positions.empty());
    EXPECT_TRUE(app.game.english_redo.empty());
    EXPECT_TRUE(test::history_consistent(app));
}

TEST_F(Judging, AnalysisPromotionUsesThePreselectedPieceAndShowsIt) {
    const char* fen = "8/4P3/8/8/8/8/8/K6k w - - 0 1";
    struct Case {
        std::uint8_t promotion_piece;
        Piece piece;
        const char* text;
    };
    // 1 to 4 pick knight, bishop, rook and queen, and the SAN text shows the chosen piece.
    const Case cases[] = {{1, Piece::WhiteKnight, "e8=N"},
                          {2, Piece::WhiteBishop, "e8=B"},
                          {3, Piece::WhiteRook, "e8=R"},
                          {4, Piece::WhiteQueen, "e8=Q"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.promotion_piece));
        app = App();
        game(BoardMode::Analysis, fen);
        app.search_tab.promotion_piece = c.promotion_piece;
        move("e7e8");
        EXPECT_EQ(app.game.board.piece_at(Square::E8), c.piece);
        EXPECT_EQ(app.game.english_moves, (Strings{c.text}));
        EXPECT_TRUE(test::history_consistent(app));
    }
}

TEST_F(Judging, KingOntoItsOwnRookCastles) {
    const char* white = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1";
    const char* black = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQkq - 0 1";
    struct Case {
        const char* name;
        BoardMode mode;
        const char* fen;
        const char* dragged;
        const char* castle;  // none: refused
    };
    // Dragging the king onto its own rook castles in each mode that records moves. It is refused
    // when a piece stands between them, when the king has left its home square, or when the rook
    // belongs to the other side.
    const Case cases[] = {
        {"White short", BoardMode::Analysis, white, "e1h1", "e1g1"},
        {"White long", BoardMode::VsEngine, white, "e1a1", "e1c1"},
        {"Black short", BoardMode::Analysis, black, "e8h8", "e8g8"},
        {"Black long", BoardMode::Analysis, black, "e8a8", "e8c8"},
        {"along a stored game", BoardMode::PlayAlongPgn, white, "e1h1", "e1g1"},
        {"in the trainer", BoardMode::OpeningTrainer, white, "e1h1", "e1g1"},
        {"the king's plain move", BoardMode::Analysis, white, "e1g1", "e1g1"},
        {"a blocked side", BoardMode::Analysis, "r3k2r/8/8/8/8/8/8/RN2K2R w KQkq - 0 1", "e1a1", nullptr},
        {"king not at home", BoardMode::Analysis, "r3k2r/8/8/8/8/8/8/R4K1R w kq - 0 1", "f1h1", nullptr},
        {"the other side's rook", BoardMode::Analysis, "4k2r/8/8/8/8/8/8/4K2R w k - 0 1", "e1h8", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app = App();
        game(c.mode, c.fen);
        // 4 is e1, 6 g1 and 2 c1, so the explorer arrows are both castles. Together with the
        // one-entry book they make the play-along and trainer modes accept short castling.
        app.explorer_arrows = {{4, 6}, {4, 2}};
        app.trainer_book_moves = {BookMove{"e1g1", 10}};
        const chess::Position before = app.game.board;
        move(c.dragged);
        // A refused castle leaves the whole position as it was.
        if (!c.castle) {
            EXPECT_EQ(app.game.board, before);
            continue;
        }
        EXPECT_EQ(app.game.board, test::after_uci({c.castle}, c.fen));
        EXPECT_EQ(app.game.english_moves.size(), 1u);
    }
}

TEST_F(Judging, VsEngineMovesOnlyOnTheUsersTurn) {
    struct Case {
        const char* name;
        PlaySide play_side;
        Color user_color;
        const char* fen;
        bool played;
    };
    const char* black_to_move = kAfterE4;
    // A move is played only on the chosen side's turn. With BothSides either colour may move,
    // whatever user_color holds.
    const Case cases[] = {
        {"White chosen, White to move", PlaySide::White, Color::White, kStart, true},
        {"White chosen, Black to move", PlaySide::White, Color::White, black_to_move, false},
        {"Black chosen, Black to move", PlaySide::Black, Color::Black, black_to_move, true},
        {"both sides, Black to move", PlaySide::BothSides, Color::White, black_to_move, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app = App();
        game(BoardMode::VsEngine, c.fen);
        app.play_side = c.play_side;
        app.user_color = c.user_color;
        const bool white = app.game.board.side_to_move() == Color::White;
        // A knight move that is legal for whichever side is to move.
        move(white ? "g1f3" : "g8f6");
        EXPECT_EQ(app.game.san_moves.size(), c.played ? 1u : 0u);
        EXPECT_TRUE(test::history_consistent(app));
    }
}

TEST_F(Judging, VsEngineSendsTheNewPositionToARunningEngine) {
    // A channel holding up to 100 commands stands in for the engine's input; engine_stopped false
    // marks the engine as running.
    auto [sender, receiver] = runtime::make_channel<std::string>(100);
    game(BoardMode::VsEngine);
    app.engine_sender = sender;
    app.engine_stopped = false;
    EXPECT_TRUE(test::delivers_only<msg::EngineCommandSent>(move("e2e4")));
    // The first command on the channel is the new position's FEN in the form fix_fen_en_passant
    // gives.
    EXPECT_EQ(receiver.try_recv(), fix_fen_en_passant(app.game.board.to_fen()));
}

TEST_F(Judging, PlayAlongAcceptsOnlyTheReferenceGamesMoves) {
    game(BoardMode::PlayAlongPgn);
    app.explorer_on = false;
    // In play-along the explorer arrows are the reference games' moves: 12 to 28 is e2e4 and 6 to
    // 21 is g1f3.
    app.explorer_arrows = {{12, 28}, {6, 21}};
    app.selected_square = 12;
    app.user_arrows = {{1, 18}};
    app.best_move_arrow = SquarePair{11, 27};

    // d2d4 is in no reference game, so it is refused and the selection is cleared.
    EXPECT_TRUE(move("d2d4").is_none());
    EXPECT_EQ(app.game.status_text, "Move not in PGN database!");
    EXPECT_EQ(app.game.board, test::position(kStart));
    EXPECT_FALSE(app.selected_square);

    // A pending redo of c4 that the accepted move e4 must discard.
    app.game.redo_positions = {test::after_uci({"c2c4"}, kStart)};
    app.game.san_redo = {"c4"};
    app.game.english_redo = {"c4"};
    app.user_arrows = {{1, 18}};
    // An accepted move asks for PgnAutoMove so that the other side's reply can follow.
    EXPECT_TRUE(test::delivers_only<msg::PgnAutoMove>(move("e2e4")));
    EXPECT_EQ(app.game.status_text, "Correct!");
    EXPECT_EQ(app.game.board, test::after_uci({"e2e4"}, kStart));
    EXPECT_EQ(app.game.english_moves, (Strings{"e4"}));
    EXPECT_TRUE(app.game.redo_positions.empty());
    EXPECT_TRUE(app.user_arrows.empty());
    EXPECT_FALSE(app.best_move_arrow);
    EXPECT_TRUE(test::history_consistent(app));

    // Black's turn while the user plays White: the click does nothing.
    app.play_side = PlaySide::White;
    app.user_color = Color::White;
    app.explorer_arrows = {{52, 36}};
    app.game.status_text.clear();
    EXPECT_TRUE(move("e7e5").is_none());
    EXPECT_EQ(app.game.board, test::after_uci({"e2e4"}, kStart));
    EXPECT_TRUE(app.game.status_text.empty());

    app.explorer_arrows.clear();  // no reference games: every move is refused
    app.play_side = PlaySide::BothSides;
    move("e7e5");
    EXPECT_EQ(app.game.status_text, "Move not in PGN database!");
}

TEST_F(Judging, TrainerAcceptsOnlyBookMoves) {
    const char* promotion = "8/4P3/8/8/8/8/8/K6k w - - 0 1";
    struct Case {
        const char* name;
        const char* fen;
        std::vector<BookMove> book;
        std::uint8_t promotion_piece;
        const char* uci;
        const char* status;
        bool played;
    };
    // Only moves in the book are played, and the promotion piece must match the book's full UCI. A
    // book entry that is illegal on the board is neither played nor judged, so the status keeps
    // "before".
    const Case cases[] = {
        {"book move", kStart, {{"d2d4", 90}, {"e2e4", 50}}, 4, "e2e4", "Correct Book Move!", true},
        {"not in the book", kStart, {{"d2d4", 90}, {"e2e4", 50}}, 4, "g1f3", "Not in Book!", false},
        {"empty book", kStart, {}, 4, "e2e4", "Not in Book!", false},
        {"promotion in the book", promotion, {{"e7e8q", 1}}, 4, "e7e8", "Correct Book Move!", true},
        {"other promotion piece", promotion, {{"e7e8q", 1}}, 1, "e7e8", "Not in Book!", false},
        {"an illegal book entry", kStart, {{"e2e5", 1}}, 4, "e2e5", "before", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app = App();
        game(BoardMode::OpeningTrainer, c.fen);
        app.trainer_book_moves = c.book;
        app.search_tab.promotion_piece = c.promotion_piece;
        app.game.status_text = "before";
        app.selected_square = 12;
        app.drawing_arrow = true;
        move(c.uci);
        EXPECT_EQ(app.game.status_text, c.status);
        EXPECT_EQ(app.game.san_moves.size(), c.played ? 1u : 0u);
        if (c.played) {
            // The expected text is built from the book entry's own UCI, so the promotion case
            // compares against e8=Q.
            EXPECT_EQ(app.game.english_moves.back(),
                      uci_move_text(test::position(c.fen), c.book.back().uci, Language::English));
        }
        // Only a refusal is checked for clearing the selection; arrow drawing stops in every case.
        if (std::string(c.status) == "Not in Book!") {
            EXPECT_FALSE(app.selected_square);
        }
        EXPECT_FALSE(app.drawing_arrow);
        EXPECT_TRUE(test::history_consistent(app));
    }
}

TEST_F(Judging, KnownLineNamesTheOpeningForTheUsersColour) {
    for (Color user : {Color::White, Color::Black}) {
        app = App();
        game(BoardMode::Analysis);
        app.user_color = user;
        for (const char* uci : {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5"}) move(uci);
        // The same line is named an opening when the user plays White and a defense when the user
        // plays Black.
        EXPECT_EQ(app.opening_label, user == Color::White ? "Opening: Ruy Lopez" : "Defense: Ruy Lopez");
    }
}

}  // namespace
}  // namespace velmora
