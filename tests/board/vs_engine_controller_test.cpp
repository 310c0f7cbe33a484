/*
 * Tests how the app handles engine output and the engine's lifecycle, from single update() calls
 * up to real engine processes. The EngineOutputHandling fixture drives update() directly with
 * msg::EngineOutput on a hand-built App whose start number is 3, checking the shown evaluation,
 * arrows, moves the engine plays in a game, and output that is dropped as stale or from an older
 * start. AnalysisDisplay tests render view() and inspect the analysis panel, its line buttons and
 * the board canvas strokes. RealEngine tests run the whole app in a HeadlessRunner with update and
 * subscription, using Stockfish, Toga or shell-script engines, waiting up to 120 seconds for a
 * state, and checking that no child process outlives the runner.
 */
#include "board/vs_engine_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "app/boot.h"
#include "app/subscription.h"
#include "app/update.h"
#include "app/view.h"
#include "board/engine_worker.h"
#include "board/history.h"
#include "board/notation.h"
#include "chess/san.h"
#include "chess/uci.h"
#include "runtime/headless.h"
#include "runtime/process.h"
#include "settings/config.h"
#include "support/app_fixtures.h"
#include "support/engines.h"
#include "support/temp_folder.h"
#include "ui/query.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using chess::Color;
using Runner = runtime::HeadlessRunner<App, Message>;
using Strings = std::vector<std::string>;

// Maps a square name to 0..63 with the file in the low three bits: "e4" gives 4 + 8 * 3 = 28.
// There is no check; it expects a lowercase file a to h and a rank 1 to 8.
constexpr int sq(const char* name) {
    return (name[0] - 'a') + 8 * (name[1] - '1');
}

// The fen is left empty so that output() fills in the board's current position.
EngineAnalysis analysis(std::optional<std::string> eval, std::optional<std::string> best,
                        Strings lines = {}) {
    return EngineAnalysis{std::move(eval), std::move(best), std::move(lines), ""};
}

// The state with a running engine of start 3, whose queue the test reads.
class EngineOutputHandling : public ::testing::Test {
  protected:
    EngineOutputHandling() {
        // The sender is stored in the app, so everything update() sends to the engine lands in
        // receiver, where tests drain it; the capacity of 100 leaves room for several sends.
        std::tie(sender, receiver) = runtime::make_channel<std::string>(100);
        app.mode = BoardMode::Analysis;
        app.engine_stopped = false;
        // Must equal the start number output() tags its messages with, or they would be dropped as
        // coming from an older start.
        app.engine_starts = 3;
        app.engine_sender = sender;
    }

    // Output of the board's position, unless the analysis names another.
    Task output(EngineAnalysis a) {
        // An empty fen is replaced by the board's, so the output counts as being of the shown
        // position.
        if (a.fen.empty()) a.fen = analysis_fen(app.game.board);
        return update(app, msg::EngineOutput{std::move(a), 3});
    }

    // Black to move after 1. e4 in a game against the engine, the user playing White.
    void engine_to_move() {
        app.mode = BoardMode::VsEngine;
        app.play_side = PlaySide::White;
        app.user_color = Color::White;
        app.game.board = test::after_uci({"e2e4"});
        // Holds the start position and the position after e4, so the history matches the one move
        // in san_moves.
        app.game.position_history = {chess::Position(), app.game.board};
        app.game.san_moves = app.game.english_moves = {"e4"};
        // Given values so the engine-move test can see a score appended to evals and the redo
        // stack emptied.
        app.game.evals = {0.0f};
        app.game.redo_evals = {0.5f};
        app.eval_score = 0.4f;
        app.engine_fen = analysis_fen(app.game.board);
        // A stale White move of the old position; the engine-move test checks it survives the
        // engine's own reply.
        app.engine_best_move = "d2d4";
    }

    App app;
    EngineSender sender;
    runtime::Receiver<std::string> receiver;
};

TEST_F(EngineOutputHandling, InAnalysisTheBestMoveIsShownNotPlayed) {
    const Task task =
        output(analysis("0.30", "e2e4", {"0.30 | e2e4 e7e5", "0.20 | g1f3 d7d5 d2d4", "0.10 | e2e5"}));
    // In analysis no follow-up task is returned: the best move is only advice.
    EXPECT_TRUE(task.is_none());
    EXPECT_EQ(app.best_move_arrow, SquarePair(sq("e2"), sq("e4")));
    EXPECT_EQ(app.engine_best_move, "e2e4");
    EXPECT_EQ(app.engine_eval_text, "0.30");
    EXPECT_FLOAT_EQ(app.eval_score, 0.3f);
    EXPECT_EQ(app.engine_lines, (Strings{"0.30 | e2e4 e7e5", "0.20 | g1f3 d7d5 d2d4", "0.10 | e2e5"}));
    // An arrow for every line whose first move is legal here.
    EXPECT_EQ(app.pv_arrows[0], SquarePair(sq("e2"), sq("e4")));
    EXPECT_EQ(app.pv_arrows[1], SquarePair(sq("g1"), sq("f3")));
    // The third line starts with e2e5, which is not legal from the start position, so it gets no
    // arrow.
    EXPECT_FALSE(app.pv_arrows[2]);
    // The board stays at the start position: nothing was played.
    EXPECT_EQ(app.game.board, chess::Position());
}

TEST_F(EngineOutputHandling, TheEvaluationTextGivesTheScore) {
    struct Case {
        const char* text;
        float score;
    };
    // Mate texts map to plus or minus 100 by the side that mates or is mated, numbers are parsed
    // as pawns, and text that parses as neither gives 0.
    const Case cases[] = {{"Mate in -2", -100.0f},
                          {"Mate in 3", 100.0f},
                          {"White is mated", -100.0f},
                          {"Black is mated", 100.0f},
                          {"-0.35", -0.35f},
                          {"1.20", 1.2f},
                          {"abc", 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Set to a value no case produces, so a case that left the score untouched would fail.
        app.eval_score = 7.0f;
        output(analysis(c.text, std::nullopt));
        EXPECT_EQ(app.engine_eval_text, c.text);
        EXPECT_FLOAT_EQ(app.eval_score, c.score);
    }
    // Without an evaluation the last one stays; only the lines change.
    output(analysis(std::nullopt, std::nullopt, {"", "", ""}));
    EXPECT_EQ(app.engine_eval_text, "abc");
    EXPECT_EQ(app.engine_lines, (Strings{"", "", ""}));
}

// Output still on its way from the position before a move is dropped whole.
TEST_F(EngineOutputHandling, OutputOfAnotherPositionChangesNothing) {
    // The board is after e4 while the output below is tagged with the start position's fen.
    app.game.board = test::after_uci({"e2e4"});
    app.game.position_history = {chess::Position(), app.game.board};
    app.game.san_moves = app.game.english_moves = {"e4"};
    const App before = app;
    EngineAnalysis old = analysis("0.30", "e7e5", {"0.30 | e7e5", "", ""});
    old.fen = analysis_fen(chess::Position());
    EXPECT_TRUE(output(old).is_none());
    // The App is compared whole, so no field at all may change.
    EXPECT_EQ(app, before);

    // The first output of a new position replaces everything of the one before.
    app.engine_fen = old.fen;
    app.engine_eval_text = "0.30";
    app.engine_best_move = "d2d4";
    app.best_move_arrow = SquarePair(sq("d2"), sq("d4"));
    // This output carries no evaluation or best move, yet because engine_fen names the old
    // position the old text, best move and arrow are cleared and engine_fen takes the board's fen.
    output(analysis(std::nullopt, std::nullopt, {"", "", ""}));
    EXPECT_EQ(app.engine_fen, analysis_fen(app.game.board));
    EXPECT_TRUE(app.engine_eval_text.empty());
    EXPECT_TRUE(app.engine_best_move.empty());
    EXPECT_FALSE(app.best_move_arrow);
}

TEST_F(EngineOutputHandling, AStaleBestMoveChangesNothing) {
    // engine_fen already names the board's position, so the clearing on a new position does not
    // apply and only the best move's own check decides.
    app.engine_fen = analysis_fen(app.game.board);
    app.best_move_arrow = SquarePair(sq("d2"), sq("d4"));
    app.engine_best_move = "d2d4";
    // e7e5 is Black's move with White to move, "e2" is too short, "z1z2" is off the board and e2e5
    // is illegal; each must leave the old advice and arrow in place.
    for (const char* best : {"e7e5", "e2", "z1z2", "e2e5"}) {
        SCOPED_TRACE(best);
        output(analysis("0.10", best, {"0.10 | e7e5", "", ""}));
        EXPECT_EQ(app.best_move_arrow, SquarePair(sq("d2"), sq("d4")));
        EXPECT_EQ(app.engine_best_move, "d2d4");
        // The line's first move e7e5 is illegal here, so the first line gets no arrow.
        EXPECT_FALSE(app.pv_arrows[0]);
    }
}

TEST_F(EngineOutputHandling, AgainstTheEngineItPlaysItsMoveOnItsTurn) {
    engine_to_move();
    // Black is to move and the user plays White, so the engine's best move e7e5 is played on the
    // board.
    Task task = output(analysis("-0.20", "e7e5", {"-0.20 | e7e5 g1f3", "", ""}));
    const chess::Position after = test::after_uci({"e2e4", "e7e5"});
    EXPECT_EQ(app.game.board, after);
    EXPECT_EQ(app.game.position_history.back(), after);
    EXPECT_EQ(app.game.san_moves, (Strings{"e4", "e5"}));
    EXPECT_EQ(app.game.english_moves, (Strings{"e4", "e5"}));
    EXPECT_EQ(app.game.evals, (std::vector<float>{0.0f, -0.2f}));  // the score it moved on
    EXPECT_TRUE(app.game.redo_evals.empty());
    EXPECT_EQ(app.last_move_from, sq("e7"));
    EXPECT_EQ(app.last_move_to, sq("e5"));
    EXPECT_EQ(app.engine_best_move, "d2d4");  // kept: its own move is not shown as advice
    // Nothing of the old position stays on screen.
    EXPECT_FALSE(app.best_move_arrow);
    // All three line arrows are cleared along with the best-move arrow.
    EXPECT_EQ(app.pv_arrows, (std::array<std::optional<SquarePair>, 3>{}));
    EXPECT_TRUE(app.engine_eval_text.empty());
    EXPECT_TRUE(app.engine_lines.empty());
    EXPECT_TRUE(test::history_consistent(app));
    // The new position goes to the engine, straight away and again with the position tasks.
    const std::string fen = fix_fen_en_passant(after.to_fen());
    // The receiver is drained before the task runs, which separates the immediate send from the
    // one the task makes.
    EXPECT_EQ(test::drain(receiver), Strings{fen});
    test::run_jobs(std::move(task));
    EXPECT_EQ(test::drain(receiver), Strings{fen});
}

TEST_F(EngineOutputHandling, AgainstTheEngineItPromotesAsItsTextSays) {
    app.mode = BoardMode::VsEngine;
    app.play_side = PlaySide::White;
    // The engine plays Black; the board below is a Black pawn on a2 with Black to move, so each
    // best move is a promotion.
    app.user_color = Color::White;
    struct Case {
        const char* best;
        bool played;
        const char* fen_after;
    };
    // a2a1 with no piece is refused; "n" gives a knight; the unknown letter "x" still promotes,
    // and the expected FEN shows a queen on a1.
    const Case cases[] = {
        {"a2a1", false, ""},  // no promotion piece named: the game refuses it
        {"a2a1n", true, "8/8/8/8/8/8/4k3/n6K w - - 0 2"},
        {"a2a1x", true, "8/8/8/8/8/8/4k3/q6K w - - 0 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.best);
        // Reset on every case so one case's move does not carry into the next.
        app.game.board = test::position("8/8/8/8/8/8/p3k3/7K b - - 0 1");
        app.game.position_history = {app.game.board};
        app.game.san_moves.clear();
        app.game.english_moves.clear();
        // Cleared so the refused case can show that the refused move is stored as advice.
        app.engine_best_move.clear();
        output(analysis("-9.00", c.best));
        if (c.played) {
            EXPECT_EQ(app.game.board.to_fen(), c.fen_after);
            // After the engine plays, no best move of the new position is known yet.
            EXPECT_TRUE(app.engine_best_move.empty());
        } else {
            EXPECT_EQ(app.game.position_history.size(), 1u);
            EXPECT_EQ(app.engine_best_move, c.best);
            EXPECT_EQ(app.best_move_arrow, SquarePair(sq("a2"), sq("a1")));
        }
    }
}

TEST_F(EngineOutputHandling, TheEngineNeverPlaysTheUsersSide) {
    struct Case {
        const char* name;
        PlaySide side;
        Color user;
    };
    // With both sides the user plays every move; with the user on Black and Black to move it is
    // the user's turn. Either way the output is only advice, stored with its arrow.
    const Case cases[] = {{"both sides", PlaySide::BothSides, Color::White},
                          {"the user plays Black", PlaySide::Black, Color::Black}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine_to_move();
        app.play_side = c.side;
        app.user_color = c.user;
        EXPECT_TRUE(output(analysis("-0.20", "e7e5")).is_none());
        EXPECT_EQ(app.game.san_moves, Strings{"e4"});
        EXPECT_EQ(app.engine_best_move, "e7e5");
        EXPECT_EQ(app.best_move_arrow, SquarePair(sq("e7"), sq("e5")));
    }
}

TEST_F(EngineOutputHandling, IgnoredInPuzzleModeAndWhenStopped) {
    // The unary plus turns each capture-less lambda into a function pointer, so the braced list
    // has a single element type.
    for (auto change :
         {+[](App& a) { a.mode = BoardMode::Puzzle; }, +[](App& a) { a.engine_stopped = true; }}) {
        change(app);
        // A non-empty text that clearing would remove, so any change shows in the comparison.
        app.engine_eval_text = "0.11";
        const App before = app;
        output(analysis("0.30", "e2e4", {"0.30 | e2e4", "", ""}));
        EXPECT_EQ(app, before);
        // Undo both changes so the next case starts in analysis with the engine running.
        app.mode = BoardMode::Analysis;
        app.engine_stopped = false;
    }
}

// Messages of an older start (its worker on the way out) never touch the current engine.
TEST_F(EngineOutputHandling, MessagesOfAnOlderStartAreIgnored) {
    const App before = app;
    // Start 2 is older than the app's start 3, so this output and the messages below must all be
    // ignored.
    update(app, msg::EngineOutput{analysis("0.30", "e2e4", {"0.30 | e2e4", "", ""}), 2});
    auto [old_sender, old_queue] = runtime::make_channel<std::string>(100);
    update(app, msg::EngineReady{old_sender, 2});
    update(app, msg::StopEngine{false, 2});
    // Even the stop with true, from the older worker, returns no task and changes nothing.
    const Task closing = update(app, msg::StopEngine{true, 2});
    EXPECT_EQ(app, before);
    EXPECT_TRUE(closing.is_none());
    // Nothing from the old start reached the current engine's queue.
    EXPECT_TRUE(test::drain(receiver).empty());

    // The current start's are handled; so is the user's stop.
    update(app, msg::EngineReady{old_sender, 3});
    // With start 3 the sender is taken as the current engine's.
    EXPECT_EQ(app.engine_sender, old_sender);
    // A stop with no start number is the user's and is handled whatever start is current; the
    // "STOP" goes to the sender just taken from EngineReady.
    update(app, msg::StopEngine{false, std::nullopt});
    EXPECT_TRUE(app.engine_stopped);
    EXPECT_EQ(test::drain(old_queue), Strings{"STOP"});
}

TEST(StartEngine, StartsOnTheCurrentPositionWhenTheFileExists) {
    test::TempFolder folder;
    // The script exits at once; starting only needs the file to exist, since the worker itself
    // comes through the subscriptions.
    const std::string engine = test::write_script(folder.path() / "engine", "exit 0\n");
    struct Case {
        const char* name;
        std::string path;
        bool stopped;
        bool starts;
    };
    // A start happens only when the engine is stopped and its file exists; otherwise the App stays
    // exactly as before.
    const Case cases[] = {
        {"stopped, file there", engine, true, true},
        {"already running", engine, false, false},
        {"no such file", (folder.path() / "missing").string(), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        App app;
        app.mode = BoardMode::Analysis;
        app.game.board = test::after_uci({"e2e4"});
        app.engine_settings.engine_path = c.path;
        app.engine_stopped = c.stopped;
        app.engine_starts = 5;
        auto [sender, queue] = runtime::make_channel<std::string>(100);
        app.engine_sender = sender;
        const App before = app;
        // No task either way: the start is carried out by the subscription, not by a returned
        // task.
        EXPECT_TRUE(update(app, msg::StartEngine{}).is_none());
        if (!c.starts) {
            EXPECT_EQ(app, before);
            continue;
        }
        EXPECT_FALSE(app.engine_stopped);
        // The start count goes from 5 to 6, which makes every message of start 5 stale.
        EXPECT_EQ(app.engine_starts, 6u);
        EXPECT_FALSE(app.engine_sender);  // the next EngineReady brings the new worker's
        // The worker starts on the board's FEN after e4, with Black to move and en passant square
        // e3.
        EXPECT_EQ(app.engine_settings.start_fen,
                  "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
        // The subscriptions list the worker of this start.
        const auto sources = subscription(app);
        // Two subscriptions, and the last is the engine worker whose id depends on the settings
        // and the start number, so each start gets a new worker.
        ASSERT_EQ(sources.size(), 2u);
        EXPECT_EQ(sources.back().id, engine_worker_id(app.engine_settings, 6));
    }
}

// The analysis display in the side panel.
class AnalysisDisplay : public ::testing::Test {
  protected:
    // Boots a full app in the sandbox; best move and engine_fen are set so the display treats
    // output as being of the current position, while the evaluation text is left to each test.
    App booted() {
        App app = test::booted_app(sandbox);
        app.mode = BoardMode::Analysis;
        app.engine_best_move = "e2e4";
        app.engine_fen = analysis_fen(app.game.board);  // what the output is of
        return app;
    }

    test::Sandbox sandbox;
};

TEST_F(AnalysisDisplay, ShowsTheEvaluationInItsColour) {
    constexpr ui::Color green = ui::rgb(0.1f, 0.6f, 0.1f);
    constexpr ui::Color red = ui::rgb(0.8f, 0.2f, 0.1f);
    struct Case {
        const char* eval;
        const char* shown;
        ui::Color color;
    };
    // Positive numbers gain a plus sign and are green; zero and negative numbers are red; mates
    // are green when White mates or Black is mated, red otherwise.
    const Case cases[] = {{"0.35", "+0.35", green},
                          {"-1.20", "-1.20", red},
                          {"0.00", "0.00", red},
                          {"Mate in 3", "Mate in 3", green},
                          {"Mate in -2", "Mate in -2", red},  // Black mates
                          {"White is mated", "White is mated", red},
                          {"Black is mated", "Black is mated", green}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.eval);
        App app = booted();
        app.engine_eval_text = c.eval;
        const auto root = view(app);
        const auto* display = ui::find_by_id(root, "analysis");
        ASSERT_NE(display, nullptr);
        const auto* eval = ui::find_text(*display, c.shown);
        ASSERT_NE(eval, nullptr);
        // The evaluation is drawn at 18 and the best-move line at 14.
        EXPECT_EQ(eval->props.size, 18.0f);
        EXPECT_EQ(eval->props.color, c.color);
        const auto* best = ui::find_text(*display, "Best: e2e4");
        ASSERT_NE(best, nullptr);
        EXPECT_EQ(best->props.size, 14.0f);
    }
}

// The strokes of one colour the board canvas draws.
int board_strokes(const App& app, ui::Color color) {
    // Returns -1 when there is no board canvas, so a missing canvas never passes as zero strokes.
    const auto root = view(app);
    const auto* e = ui::find_by_id(root, "board-canvas");
    if (!e || !e->get<ui::widget::Canvas<Message>>()) return -1;
    const auto* canvas = e->get<ui::widget::Canvas<Message>>();
    const float side = canvas->props.width.value;
    int n = 0;
    // Renders the canvas as a square of its declared width and counts stroke commands of exactly
    // this colour.
    const ui::Frame frame = canvas->render({side, side});
    for (const auto& c : frame.commands())
        if (const auto* s = std::get_if<ui::draw::StrokePath>(&c)) n += s->stroke.color == color;
    return n;
}

// The evaluation, lines and arrows are drawn on their own position only: not after a move, not on
// the puzzle board.
TEST_F(AnalysisDisplay, EngineOutputIsDrawnOnlyOnItsPosition) {
    constexpr ui::Color best_arrow = ui::rgba(0.1f, 0.4f, 0.9f, 0.8f);
    constexpr ui::Color first_line_arrow = ui::rgba(0, 0.9f, 0, 0.7f);
    struct Case {
        const char* name;
        Message move_on;
    };
    const Case cases[] = {
        {"a move played", msg::PlayMoveText{"e4"}},
        {"the puzzle shown", msg::SetMode{BoardMode::Puzzle}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        App app = booted();
        app.engine_best_move.clear();
        app.engine_stopped = false;
        app.engine_starts = 1;
        // A puzzle board is given so that switching to puzzle mode has something to show.
        app.puzzle_board = test::position("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1");
        const EngineAnalysis start{
            "0.30", "d2d4", {"0.30 | d2d4 d7d5", "", ""}, analysis_fen(app.game.board)};
        update(app, msg::EngineOutput{start, 1});
        const auto before = view(app);
        ASSERT_NE(ui::find_by_id(before, "analysis"), nullptr);
        EXPECT_TRUE(ui::has_text(before, "Best: d2d4"));
        // One best-move arrow and one line arrow, since the second and third lines are empty.
        EXPECT_EQ(board_strokes(app, best_arrow), 1);
        EXPECT_EQ(board_strokes(app, first_line_arrow), 1);

        update(app, c.move_on);
        // The same output, same start number, arrives again; after a move its fen no longer
        // matches the board, and in puzzle mode output is ignored, so nothing may be drawn.
        update(app, msg::EngineOutput{start, 1});  // late, from before the change
        const auto after = view(app);
        EXPECT_EQ(ui::find_by_id(after, "analysis"), nullptr);
        EXPECT_FALSE(ui::has_text(after, "Best: d2d4"));
        EXPECT_EQ(board_strokes(app, best_arrow), 0);
        EXPECT_EQ(board_strokes(app, first_line_arrow), 0);
    }
}

TEST_F(AnalysisDisplay, ShownOnlyWithAnEvaluationAndNeverBesideTheTrainer) {
    App app = booted();
    // The booted app has no evaluation text, so no panel; the panel appears with one and is hidden
    // again in the opening trainer.
    EXPECT_EQ(ui::find_by_id(view(app), "analysis"), nullptr);
    app.engine_eval_text = "0.35";
    EXPECT_NE(ui::find_by_id(view(app), "analysis"), nullptr);
    app.mode = BoardMode::OpeningTrainer;
    EXPECT_EQ(ui::find_by_id(view(app), "analysis"), nullptr);
}

TEST_F(AnalysisDisplay, ALineButtonPlaysItsFirstMove) {
    App app = booted();
    app.engine_eval_text = "0.30";
    // Four entries with an empty second one: numbering counts the empty entry, so g1f3 is "3.",
    // yet only three buttons are made.
    app.engine_lines = {"0.30 | e2e4 e7e5", "", "0.10 | g1f3", "0.05 | e2e5"};
    const auto root = view(app);
    const auto* display = ui::find_by_id(root, "analysis");
    ASSERT_NE(display, nullptr);
    // Empty entries count for the numbers and show no button.
    const auto buttons = ui::find_widgets<ui::widget::Button<Message>>(*display);
    ASSERT_EQ(buttons.size(), 3u);
    const auto* first = ui::find_button(*display, "1. 0.30 | e2e4 e7e5");
    const auto* third = ui::find_button(*display, "3. 0.10 | g1f3");
    const auto* stale = ui::find_button(*display, "4. 0.05 | e2e5");
    ASSERT_TRUE(first && third && stale);
    EXPECT_EQ(first->on_press, Message(msg::PlayMoveText{"e4"}));
    // The first move is converted from UCI to SAN: e2e4 gives "e4" and g1f3 gives "Nf3".
    EXPECT_EQ(third->on_press, Message(msg::PlayMoveText{"Nf3"}));
    EXPECT_FALSE(stale->enabled());  // no legal move of this position

    // Against the engine, not on the user's turn: nothing to play.
    app.mode = BoardMode::VsEngine;
    // The user plays Black while White is to move, so even the legal first line's button is
    // disabled.
    app.play_side = PlaySide::Black;
    app.user_color = Color::Black;
    const auto vs = view(app);
    const auto* waiting = ui::find_button(vs, "1. 0.30 | e2e4 e7e5");
    ASSERT_NE(waiting, nullptr);
    EXPECT_FALSE(waiting->enabled());
}

// With real engines: the whole road from the start button to the stop.
class RealEngine : public ::testing::Test {
  protected:
    ~RealEngine() override {
        // The runner is destroyed first so its engine processes end, then the test checks none is
        // left.
        r.reset();
        EXPECT_EQ(test::child_processes(), std::vector<pid_t>{});
    }

    void start(const std::string& engine, BoardMode mode,
               const std::string& fen = std::string(chess::Position::kStartFen)) {
        // Sound and the explorer are off, and the history holds only the given position, so the
        // engine is the only outside influence.
        TessaroConfig config = default_settings();
        config.engine_path = engine;
        config.play_sound = false;
        App app = boot(true, config);
        app.mode = mode;
        app.explorer_on = false;
        app.game.board = test::position(fen);
        app.game.position_history = {app.game.board};
        r = std::make_unique<Runner>(std::move(app), Runner::Functions{update, subscription});
        // Lets the runner handle the boot's pending work before the test sends anything.
        r->settle();
    }

    const App& state() const { return r->state(); }

    template <class Pred>
    bool wait(Pred pred) {
        // Waits up to 120 seconds for a state that satisfies pred; the result is whether it came.
        return r->wait_until(pred, 120s);
    }

    bool ready() {
        // engine_sender is set once the worker's EngineReady is handled.
        return wait([](const App& a) { return a.engine_sender.has_value(); });
    }

    // The message of the analysis display's line button `label`.
    std::optional<Message> press_line(const std::string& label) {
        // Returns nothing when no button has the label, so callers can assert on it.
        const auto root = view(state());
        const auto* button = ui::find_button(root, label);
        if (!button) return std::nullopt;
        return button->on_press;
    }

    test::Sandbox sandbox;
    std::unique_ptr<Runner> r;
};

TEST_F(RealEngine, StockfishFindsTheMateInOneForEitherSide) {
    if (!std::filesystem::exists(test::kStockfish)) GTEST_SKIP() << test::kStockfish << " is not installed";
    struct Case {
        const char* name;
        const char* fen;
        const char* eval;
        float score;
        const char* best;
        SquarePair arrow;
        const char* line;
        const char* mated_eval;
        float mated_score;
    };
    // White mates with a1a8 and Black with a8a1; after the mate, the mated side is to move and the
    // score keeps the sign of the side that mated.
    const Case cases[] = {
        {"White mates",
         "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1",
         "Mate in 1",
         100.0f,
         "a1a8",
         {sq("a1"), sq("a8")},
         "M1 | a1a8",
         "Black is mated",
         100.0f},
        {"Black mates",
         "r5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1",
         "Mate in -1",
         -100.0f,
         "a8a1",
         {sq("a8"), sq("a1")},
         "M-1 | a8a1",
         "White is mated",
         -100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(test::kStockfish, BoardMode::Analysis, c.fen);
        r->send(msg::StartEngine{});
        ASSERT_TRUE(wait([&](const App& a) {
            return a.engine_eval_text == c.eval && a.engine_best_move == c.best && !a.engine_lines.empty() &&
                   a.engine_lines[0] == c.line;
        })) << state().engine_eval_text
            << " " << state().engine_best_move;
        EXPECT_FLOAT_EQ(state().eval_score, c.score);
        EXPECT_EQ(state().best_move_arrow, c.arrow);
        EXPECT_EQ(state().pv_arrows[0], c.arrow);

        // The line's button plays the mate; the engine then sees the mated side to move.
        const auto press = press_line(std::string("1. ") + c.line);
        ASSERT_TRUE(press);
        r->click(*press);
        EXPECT_TRUE(state().game.board.is_checkmate());
        ASSERT_TRUE(wait([&](const App& a) { return a.engine_eval_text == c.mated_eval; }))
            << state().engine_eval_text;
        EXPECT_FLOAT_EQ(state().eval_score, c.mated_score);
        // The runner is reset each case, and no engine process may survive before the next case
        // starts one.
        r.reset();
        EXPECT_EQ(test::child_processes(), std::vector<pid_t>{});
    }
}

TEST_F(RealEngine, StockfishGivesThreeLinesAndFollowsANewPosition) {
    if (!std::filesystem::exists(test::kStockfish)) GTEST_SKIP() << test::kStockfish << " is not installed";
    start(test::kStockfish, BoardMode::Analysis,
          "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    r->send(msg::StartEngine{});
    ASSERT_TRUE(wait([](const App& a) {
        return a.engine_lines.size() == 3 && std::all_of(a.pv_arrows.begin(), a.pv_arrows.end(),
                                                         [](const auto& p) { return p.has_value(); });
    }));
    // A score with two decimals, " | ", then one to six UCI moves, each with an optional promotion
    // letter.
    const std::regex line_form(
        R"(-?\d+\.\d\d \| [a-h][1-8][a-h][1-8][nbrq]?( [a-h][1-8][a-h][1-8][nbrq]?){0,5})");
    Strings first_moves;
    for (const std::string& line : state().engine_lines) {
        EXPECT_TRUE(std::regex_match(line, line_form)) << line;
        first_moves.emplace_back(line_first_move(line));
        EXPECT_TRUE(chess::parse_uci(state().game.board, first_moves.back())) << line;
    }
    std::sort(first_moves.begin(), first_moves.end());
    // After sorting, unique leaves end unchanged only if no two first moves are equal, so the
    // three lines start differently.
    EXPECT_EQ(std::unique(first_moves.begin(), first_moves.end()), first_moves.end());

    // A move on the board: the engine's advice turns to Black's moves of the new position.
    r->click(msg::PlayMoveText{"Bb5"});
    ASSERT_EQ(state().game.board.side_to_move(), Color::Black);
    ASSERT_TRUE(wait([](const App& a) {
        return chess::parse_uci(a.game.board, a.engine_best_move).has_value() && a.engine_lines.size() == 3 &&
               std::all_of(a.engine_lines.begin(), a.engine_lines.end(), [&](const std::string& l) {
                   return chess::parse_uci(a.game.board, line_first_move(l)).has_value();
               });
    })) << state().engine_best_move;
    EXPECT_TRUE(state().best_move_arrow);
}

TEST_F(RealEngine, StockfishStopsRestartsAfreshAndExits) {
    if (!std::filesystem::exists(test::kStockfish)) GTEST_SKIP() << test::kStockfish << " is not installed";
    start(test::kStockfish, BoardMode::Analysis);
    r->send(msg::StartEngine{});
    ASSERT_TRUE(ready());
    ASSERT_TRUE(wait([](const App& a) { return !a.engine_eval_text.empty(); }));
    const auto first = test::child_processes();
    ASSERT_EQ(first.size(), 1u);

    r->send(msg::Toolbar{toolbar_msg::StopEngine{}});
    // Checked straight after the send, without waiting: the stop clears the state at once, while
    // the process ends later.
    EXPECT_TRUE(state().engine_stopped);
    EXPECT_TRUE(state().engine_eval_text.empty());
    ASSERT_TRUE(wait([] { return test::child_processes().empty(); }));

    // Started again in the same position: a new engine process.
    r->send(msg::StartEngine{});
    ASSERT_TRUE(ready());
    const auto second = test::child_processes();
    ASSERT_EQ(second.size(), 1u);
    // The new start runs a different process, not the stopped one.
    EXPECT_NE(second, first);

    // Closing stops the engine and leaves no child process.
    r->event(runtime::event::CloseRequested{});
    ASSERT_TRUE(wait([&] { return r->host().closed; }));
    EXPECT_TRUE(state().engine_stopped);
    EXPECT_EQ(test::child_processes(), std::vector<pid_t>{});
}

TEST_F(RealEngine, StockfishAnswersThreeMovesOfAGame) {
    if (!std::filesystem::exists(test::kStockfish)) GTEST_SKIP() << test::kStockfish << " is not installed";
    start(test::kStockfish, BoardMode::Analysis);
    r->send(msg::SetPlaySide{PlaySide::White});
    r->send(msg::SetMode{BoardMode::VsEngine});
    ASSERT_FALSE(state().engine_stopped);
    const std::size_t evals_at_start = state().game.evals.size();
    // Each round plays the engine's advice when it is legal for White, else the first legal move,
    // then waits for the engine's reply.
    for (std::size_t round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(ready());
        const chess::Position& board = state().game.board;
        ASSERT_EQ(board.side_to_move(), Color::White);
        const auto advice = chess::parse_uci(board, state().engine_best_move);
        const chess::Move move = advice ? *advice : board.legal_moves()[0];
        const std::string san = chess::to_san(board, move);
        // The click also handles the publications already queued: the reply may come with it.
        r->click(msg::PlayMoveText{san});
        // ASSERT_GE, not EQ: the reply may already be in san_moves when the click returns.
        ASSERT_GE(state().game.san_moves.size(), 2 * round - 1);
        EXPECT_EQ(state().game.san_moves[2 * round - 2], san);
        ASSERT_TRUE(wait([&](const App& a) { return a.game.san_moves.size() == 2 * round; }));
    }
    EXPECT_EQ(state().game.board.side_to_move(), Color::White);
    EXPECT_EQ(state().game.evals.size(), evals_at_start + 3);  // one per reply
    EXPECT_TRUE(test::history_consistent(state()));
}

// Against the engine the toolbar's take-back returns to the user's move: the engine's reply goes
// with it, and the engine, analysing the position again, waits for the user.
TEST_F(RealEngine, ATakebackAgainstStockfishStaysOnTheUsersMove) {
    if (!std::filesystem::exists(test::kStockfish)) GTEST_SKIP() << test::kStockfish << " is not installed";
    start(test::kStockfish, BoardMode::Analysis);
    r->send(msg::SetPlaySide{PlaySide::White});
    r->send(msg::SetMode{BoardMode::VsEngine});
    ASSERT_TRUE(ready());
    // Each move waits for the engine's reply, so after both the game holds four plies.
    for (const char* san : {"e4", "Nf3"}) {
        SCOPED_TRACE(san);
        const std::size_t before = state().game.san_moves.size();
        r->click(msg::PlayMoveText{san});
        ASSERT_TRUE(wait([&](const App& a) { return a.game.san_moves.size() == before + 2; }));
    }
    // The position after e4 and the engine's first reply.
    const chess::Position after_e4_reply = state().game.position_history[2];

    const auto root = view(state());
    const auto* takeback = ui::find_button(root, "⬅ Takeback");
    ASSERT_TRUE(takeback && takeback->on_press);
    // One takeback removes the engine's reply and the user's Nf3, leaving two moves with White to
    // move.
    r->click(*takeback->on_press);
    EXPECT_EQ(state().game.board, after_e4_reply);
    EXPECT_EQ(state().game.san_moves.size(), 2u);
    // The engine has looked at the position (its evaluation of it is drawn) and not moved.
    ASSERT_TRUE(wait([](const App& a) {
        // The wait needs an evaluation of this very position, which shows the engine analysed it
        // without playing.
        return !a.engine_eval_text.empty() && a.engine_fen == analysis_fen(a.game.board);
    }));
    EXPECT_NE(ui::find_by_id(view(state()), "analysis"), nullptr);
    EXPECT_EQ(state().game.board, after_e4_reply);
    EXPECT_EQ(state().game.board.side_to_move(), Color::White);
    EXPECT_NE(ui::find_by_id(ui::with_all_rows(view(state())), "ply-1"), nullptr);
    // The ply-2 button's text colour under the light theme, active status.
    EXPECT_EQ(ui::find_by_id(ui::with_all_rows(view(state())), "ply-2")
                  ->get<ui::widget::Button<Message>>()
                  ->style(ui::Theme::light(), ui::Status::Active)
                  .text_color,
              ui::rgb(0.6f, 0.6f, 0.6f));  // Nf3 waits on the redo stack
}

// Black to move with no move of the user yet: nothing to take back.
TEST(TakebackAgainstTheEngine, BeforeTheUsersFirstMoveNothingGoes) {
    App app;
    app.mode = BoardMode::VsEngine;
    app.play_side = PlaySide::Black;
    // The user plays Black and e4 stands for the engine's move, so there is no user move to take
    // back.
    app.user_color = Color::Black;
    app.explorer_on = false;
    const auto move = chess::parse_san(app.game.board, "e4");
    ASSERT_TRUE(move);
    push_move(app, *move);
    update(app, msg::Takeback{});
    EXPECT_EQ(app.game.san_moves, Strings{"e4"});
    EXPECT_EQ(app.game.board.side_to_move(), Color::Black);

    // With both sides the user's, one ply goes.
    update(app, msg::SetPlaySide{PlaySide::BothSides});
    update(app, msg::Takeback{});
    EXPECT_TRUE(app.game.san_moves.empty());
}

// "Engine" chosen twice in a row: the first worker's stop never turns the second engine off.
TEST_F(RealEngine, ChoosingTheEngineModeTwiceKeepsTheEngineOn) {
    if (!std::filesystem::exists(test::kStockfish)) GTEST_SKIP() << test::kStockfish << " is not installed";
    start(test::kStockfish, BoardMode::Analysis);
    r->send(msg::SetMode{BoardMode::VsEngine});
    ASSERT_TRUE(ready());
    // The second choice starts the engine again while the first worker shuts down.
    r->send(msg::SetMode{BoardMode::VsEngine});
    ASSERT_TRUE(ready());
    // Exactly one engine process must remain once analysis arrives.
    ASSERT_TRUE(wait(
        [](const App& a) { return !a.engine_eval_text.empty() && test::child_processes().size() == 1; }));
    EXPECT_FALSE(state().engine_stopped);
    // Two starts, one per mode choice; the first worker's stop carries start 1 and is ignored.
    EXPECT_EQ(state().engine_starts, 2u);
}

// All a user does: choose the engine file on the engine dialog, then the "Engine" mode.
TEST_F(RealEngine, ChoosingStockfishOnTheEngineDialogIsAllItTakes) {
    if (!std::filesystem::exists(test::kStockfish)) GTEST_SKIP() << test::kStockfish << " is not installed";
    App app = boot(true, default_settings());
    app.explorer_on = false;
    r = std::make_unique<Runner>(std::move(app), Runner::Functions{update, subscription});
    r->settle();
    // Queues the answer the file dialog will give when the choose button is pressed.
    r->host().file_answers.push_back(test::kStockfish);
    const auto dialog = view(state());
    const auto* choose = ui::find_button(dialog, "📂 Choose Engine File");
    ASSERT_TRUE(choose && choose->on_press);
    r->click(*choose->on_press);
    EXPECT_EQ(state().engine_settings.engine_path, test::kStockfish);

    const auto main_layout = view(state());
    const auto* engine = ui::find_radio(main_layout, "Engine");
    ASSERT_TRUE(engine && engine->on_select);
    r->click(*engine->on_select);
    ASSERT_EQ(state().mode, BoardMode::VsEngine);
    // Choosing the mode alone starts the engine, which then shows an evaluation and a best-move
    // arrow.
    ASSERT_TRUE(
        wait([](const App& a) { return !a.engine_eval_text.empty() && a.best_move_arrow.has_value(); }));
    EXPECT_NE(ui::find_by_id(view(state()), "analysis"), nullptr);
}

TEST_F(RealEngine, TogaFindsTheMateInOne) {
    if (!std::filesystem::exists(test::kToga)) GTEST_SKIP() << test::kToga << " is not installed";
    start(test::kToga, BoardMode::Analysis, "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1");
    r->send(msg::StartEngine{});
    ASSERT_TRUE(wait([](const App& a) {
        return a.engine_eval_text == "Mate in 1" && a.engine_best_move == "a1a8" && !a.engine_lines.empty() &&
               a.engine_lines[0] == "M1 | a1a8";
    })) << state().engine_eval_text;
    EXPECT_FLOAT_EQ(state().eval_score, 100.0f);
    r->event(runtime::event::CloseRequested{});
    EXPECT_TRUE(wait([&] { return r->host().closed; }));
}

// Engines that fail: the program goes on, and closing always closes.
TEST_F(RealEngine, AnEngineThatDiesTurnsTheEngineOff) {
    const auto log = sandbox.path() / "engine.log";
    // The script engine prints one analysis line and then kills itself with SIGSEGV.
    start(test::write_script(
              sandbox.path() / "dying",
              test::uci_engine_body(log, "echo 'info depth 1 score cp 20 pv e2e4'; kill -SEGV $$")),
          BoardMode::Analysis);
    ::testing::internal::CaptureStderr();
    r->send(msg::StartEngine{});
    // The app turns the engine off by itself and clears the evaluation and score.
    ASSERT_TRUE(wait([](const App& a) { return a.engine_stopped; }));
    EXPECT_TRUE(state().engine_eval_text.empty());
    EXPECT_EQ(state().eval_score, 0.0f);
    r->event(runtime::event::CloseRequested{});
    EXPECT_TRUE(wait([&] { return r->host().closed; }));
    const std::string errors = ::testing::internal::GetCapturedStderr();
    // The reason the worker gives is written to stderr, which the test captured.
    EXPECT_NE(errors.find("The engine's output ended"), std::string::npos) << errors;
}

// What is told beside the board, under the toolbar, once the worker has turned the engine off.
std::string engine_failure_drawn(const App& app) {
    const auto root = view(app);
    const auto* line = ui::find_by_id(root, "engine-failure");
    // Empty when the failure line is absent or has no text.
    if (!line) return {};
    const auto texts = ui::texts(*line);
    return texts.empty() ? std::string() : texts.front();
}

// Every way an engine fails tells what happened beside the board, while the toolbar offers the start
// again; the next start takes the line away.
TEST_F(RealEngine, AnEngineFailureIsToldBesideTheBoard) {
    const auto log = sandbox.path() / "engine.log";
    const auto plain = sandbox.path() / "plain";
    // A file that is not executable, so starting it fails.
    test::write_file(plain, "uci\n");
    struct Case {
        const char* name;
        std::string engine;
        std::string told;  // the start of it
    };
    // The silent script never answers, the unready one answers uciok but never readyok, and the
    // messages name the 7 second limits.
    const Case cases[] = {
        {"crash", test::write_script(sandbox.path() / "crash", test::uci_engine_body(log, "kill -SEGV $$")),
         "The engine crashed (signal 11, Segmentation fault)."},
        {"exit", test::write_script(sandbox.path() / "exit", test::uci_engine_body(log, "exit 4")),
         "The engine exited (exit code 4)."},
        {"no readyok",
         test::write_script(sandbox.path() / "unready",
                            "while IFS= read -r line; do [ \"$line\" = uci ] && echo uciok; done\n"),
         "The engine gave no \"readyok\" within 7 seconds."},
        {"no uciok, silent", test::write_script(sandbox.path() / "silent", "exec sleep 600\n"),
         "The engine gave no \"uciok\" within 7 seconds."},
        {"not executable", plain.string(),
         "The engine could not be started. The file " + plain.string() + " is not executable."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.engine, BoardMode::Analysis);
        ::testing::internal::CaptureStderr();
        r->send(msg::StartEngine{});
        ASSERT_TRUE(wait([](const App& a) { return a.engine_stopped && !a.engine_failure.empty(); }));
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(engine_failure_drawn(state()), c.told);
        EXPECT_NE(ui::find_button(view(state()), "▶ Start Engine"), nullptr);
        // The new start removes the failure line at once, checked without waiting.
        r->send(msg::StartEngine{});
        EXPECT_EQ(engine_failure_drawn(state()), "");
        ::testing::internal::CaptureStderr();
        r.reset();
        ::testing::internal::GetCapturedStderr();
    }
}

// In a game against the engine, an answer that is no legal move is refused and told, and the engine is
// stopped, so the game does not wait for a move that never comes; a legal answer without analysis
// lines is played.
TEST_F(RealEngine, AnIllegalAnswerInAGameIsRefusedAndTold) {
    const auto log = sandbox.path() / "engine.log";
    struct Case {
        const char* name;
        const char* answer;
        bool played;
    };
    // After 1. e4, e2e5 is illegal for Black; e7e5 is legal and comes with no info lines.
    const Case cases[] = {{"illegal", "e2e5", false}, {"legal, no lines", "e7e5", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string engine =
            test::write_script(sandbox.path() / "answers",
                               test::uci_engine_body(log, std::string("echo 'bestmove ") + c.answer + "'"));
        start(engine, BoardMode::Analysis);
        r->send(msg::SetPlaySide{PlaySide::White});
        r->send(msg::SetMode{BoardMode::VsEngine});
        ASSERT_TRUE(ready());
        r->click(msg::PlayMoveText{"e4"});
        if (c.played) {
            ASSERT_TRUE(wait([](const App& a) { return a.game.san_moves.size() == 2; }));
            EXPECT_EQ(state().game.english_moves.back(), "e5");
            EXPECT_FALSE(state().engine_stopped);
            EXPECT_EQ(engine_failure_drawn(state()), "");
        } else {
            // The illegal answer leaves the game at Black to move with one move played and stops
            // the engine.
            ASSERT_TRUE(wait([](const App& a) { return a.engine_stopped; }));
            EXPECT_EQ(state().game.san_moves.size(), 1u);
            EXPECT_EQ(state().game.board.side_to_move(), Color::Black);
            EXPECT_EQ(
                engine_failure_drawn(state()),
                "The engine answered the illegal move e2e5: it was not played, and the engine was stopped.");
            EXPECT_NE(ui::find_button(view(state()), "▶ Start Engine"), nullptr);
        }
        r.reset();
    }
}

// An engine that starts a process in a session of its own: the process ends with the engine however
// the engine goes, in analysis, in a game against the engine and in a review.
TEST_F(RealEngine, WhatAnEngineStartsInASessionOfItsOwnEndsWithIt) {
    // The test cannot run without the child host program beside it.
    ASSERT_TRUE(runtime::child_host_path()) << "velmora-child-host is not beside the test program";
    const auto pid_file = sandbox.path() / "escaped.pid";
    const std::string engine = test::write_script(
        sandbox.path() / "escaping",
        // The process is there before the engine answers.
        "setsid sh -c 'echo $$ > \"$0\"; exec sleep 300' '" + pid_file.string() + "' &\n" + "while [ ! -s '" +
            pid_file.string() + "' ]; do sleep 0.01; done\n" +
            test::uci_engine_body(sandbox.path() / "engine.log",
                                  "echo 'info depth 1 score cp 20 pv e2e4'; echo 'bestmove e2e4'"));
    const auto escaped = [&]() -> pid_t {
        std::string text;
        // Polls up to 2000 times at 5 ms, about 10 seconds; 0 means the pid was never written.
        for (int i = 0; i < 2000 && (text = test::read_file(pid_file)).empty(); ++i)
            std::this_thread::sleep_for(5ms);
        return text.empty() ? 0 : static_cast<pid_t>(std::stol(text));
    };
    const auto running = [](pid_t pid) {
        const std::string stat = test::read_proc_file("/proc/" + std::to_string(pid) + "/stat");
        // The last ")" ends the command name even if the name contains one; a state of Z means a
        // zombie, counted as not running, and an unreadable stat file also counts as not running.
        const auto end = stat.rfind(')');
        return end != std::string::npos && stat.compare(end, 3, ") Z") != 0;
    };
    struct Case {
        const char* name;
        std::function<void()> end;
    };
    const Case cases[] = {
        {"analysis, stopped",
         [this] {
             r->send(msg::StartEngine{});
             ASSERT_TRUE(ready());
             r->send(msg::Toolbar{toolbar_msg::StopEngine{}});
             EXPECT_NE(ui::find_button(view(state()), "▶ Start Engine"), nullptr);
         }},
        {"a game, window closed",
         [this] {
             r->send(msg::SetPlaySide{PlaySide::Black});
             r->send(msg::SetMode{BoardMode::VsEngine});
             ASSERT_TRUE(ready());
             r->event(runtime::event::CloseRequested{});
             ASSERT_TRUE(wait([&] { return r->host().closed; }));
         }},
        {"a review",
         [this] {
             r->click(msg::PlayMoveText{"e4"});
             r->send(msg::ReviewGame{});
             // The review uses the engine and ends when reviewing turns false.
             ASSERT_TRUE(wait([](const App& a) { return !a.reviewing; }));
             EXPECT_TRUE(state().game.status_text.starts_with("Review Complete!"))
                 << state().game.status_text;
             EXPECT_TRUE(ui::has_text(view(state()), state().game.status_text));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed so escaped() reads this case's pid, not the last one's.
        std::filesystem::remove(pid_file);
        start(engine, BoardMode::Analysis);
        c.end();
        const pid_t pid = escaped();
        ASSERT_NE(pid, 0) << "the engine did not start its process";
        // Whatever way the engine ended, the detached process must end with it.
        EXPECT_TRUE(wait([&] { return !running(pid); })) << "pid " << pid << " outlived its engine";
        r.reset();
    }
}

TEST_F(RealEngine, ClosingWorksWhileAnEngineFloods) {
    start(test::write_script(
              sandbox.path() / "flooding",
              test::uci_engine_body(sandbox.path() / "engine.log",
                                    "while :; do echo 'info depth 3 score cp 9 pv e2e4 e7e5'; done")),
          BoardMode::Analysis);
    r->send(msg::StartEngine{});
    ASSERT_TRUE(ready());
    // The script floods "score cp 9", shown as 0.09, which shows output is being handled before
    // the close.
    ASSERT_TRUE(wait([](const App& a) { return a.engine_eval_text == "0.09"; }));
    ::testing::internal::CaptureStderr();
    r->event(runtime::event::CloseRequested{});
    EXPECT_TRUE(wait([&] { return r->host().closed; }));
    ::testing::internal::GetCapturedStderr();
    // The close completes despite the flood and leaves no engine process.
    EXPECT_EQ(test::child_processes(), std::vector<pid_t>{});
}

// A close request during the handshake waits for it: "EXIT" once the engine is ready, or the
// close as without an engine once the start is given up.
TEST_F(RealEngine, ClosingDuringTheHandshakeClosesOnceItEnds) {
    struct Case {
        const char* name;
        std::string engine;
        const char* errors;
    };
    // The silent script is listed first, because a missing Stockfish skips the rest of the test.
    const Case cases[] = {
        {"never answers", test::write_script(sandbox.path() / "silent", "exec sleep 600\n"),
         "Engine took too long to start, aborting...\n"},
        {"stockfish", test::kStockfish, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!std::filesystem::exists(c.engine)) GTEST_SKIP() << c.engine << " is not installed";
        start(c.engine, BoardMode::Analysis);
        ::testing::internal::CaptureStderr();
        r->send(msg::StartEngine{});
        r->event(runtime::event::CloseRequested{});
        // The close is not done at once: it waits for the handshake to end.
        EXPECT_FALSE(r->host().closed);
        EXPECT_TRUE(wait([&] { return r->host().closed; }));
        EXPECT_TRUE(state().engine_stopped);
        const std::string errors = ::testing::internal::GetCapturedStderr();
        if (*c.errors)
            EXPECT_EQ(errors.rfind(c.errors, 0), 0u) << errors;
        else
            EXPECT_EQ(errors, "");
        r.reset();
        EXPECT_EQ(test::child_processes(), std::vector<pid_t>{});
    }
}

}  // namespace
}  // namespace velmora
