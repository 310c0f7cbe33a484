/*
 * Tests the game review. It covers turning score losses into move labels and accuracy, and running
 * a review through ReviewGame and its job against installed engines or shell-scripted UCI engines.
 * It also covers applying or discarding the ReviewFinished answer that comes back. Helpers build
 * an Analysis game from SAN moves and run the review as the event loop would, or at a shallow
 * depth through review_game directly. Other helpers read back what the board canvas and the
 * notation page draw. An answer carries the fens, the request and the game generation it was asked
 * for, so several tests change the game between asking and answering. The fixture checks that no
 * engine process outlives any test.
 */
#include "board/review.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/app.h"
#include "app/boot.h"
#include "app/subscription.h"
#include "app/update.h"
#include "app/view.h"
#include "board/history.h"
#include "board/notation.h"
#include "board/notation_page.h"
#include "board/setup_page.h"
#include "chess/san.h"
#include "runtime/headless.h"
#include "settings/config.h"
#include "support/app_fixtures.h"
#include "support/engines.h"
#include "support/temp_folder.h"
#include "ui/query.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using Labels = std::map<std::size_t, std::string>;
using Canvas = ui::widget::Canvas<Message>;

// Fool's mate ends on ply 3 and scholar's mate on ply 6; each is reviewed as a whole game.
const char* const kFoolsMateSans[] = {"f3", "e5", "g4", "Qh4#"};
const char* const kScholarsMateSans[] = {"e4", "e5", "Bc4", "Nc6", "Qh5", "Nf6", "Qxf7#"};

TEST(ReviewClasses, LossTableAndAccuracy) {
    struct Case {
        float before, after;
        std::string_view label;
    };
    const Case cases[] = {
        {0.3f, -0.2f, kBestMove},  {0.3f, 0.1f, kGoodMove},   {0.3f, 2.9f, kBlunder},
        {0.0f, -0.6f, kExcellent}, {0.0f, 0.6f, kInaccuracy}, {0.5f, 1.5f, kMistake},
    };
    // classify_loss takes the sum of the two scores. For example, 0.3 then -0.2 is a loss of 0.1,
    // which is Best Move, and 0.3 then 2.9 is 3.2, which is a Blunder.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " then " << c.after);
        EXPECT_EQ(classify_loss(c.before + c.after), c.label);
    }
    // The arguments are best, excellent, good, inaccuracies, mistakes and blunders, in the order
    // recount passes them. Eight best, one excellent and one good give 96. No moves gives 100, and
    // three mistakes with one blunder give 0.
    EXPECT_FLOAT_EQ(accuracy_percent(8, 1, 1, 0, 0, 0), 96.0f);
    EXPECT_FLOAT_EQ(accuracy_percent(0, 0, 0, 0, 0, 0), 100.0f);
    EXPECT_FLOAT_EQ(accuracy_percent(0, 0, 0, 0, 3, 1), 0.0f);

    // One move: one label for White, Black has none and keeps 100.
    const ReviewResult one = classify_game({0.3f, -0.2f}, {true, false});
    EXPECT_EQ(one.labels, (Labels{{0, "Best Move"}}));
    EXPECT_EQ(one.white_best, 1u);
    EXPECT_FLOAT_EQ(one.accuracy_black, 100.0f);
}

// A game in Analysis mode from `fen`, played move by move.
App played_game(const std::vector<const char*>& sans, const std::string& engine,
                const std::string& fen = std::string(chess::Position::kStartFen)) {
    App app;
    app.mode = BoardMode::Analysis;
    app.settings.engine_path = engine;
    app.puzzle_db_exists = true;  // the view shows the main layout
    app.game.board = test::position(fen);
    // Starting the game after the board is set makes the history begin at fen instead of at the
    // default start.
    start_new_game(app, app.game.board);
    for (const char* san : sans) {
        const auto move = chess::parse_san(app.game.board, san);
        EXPECT_TRUE(move) << san;
        // A move that fails to parse fails the test and ends the game there, so later moves are
        // never tried on the wrong board.
        if (!move) break;
        push_move(app, *move);
        app.game.evals.edit().push_back(0.0f);
    }
    return app;
}

// ReviewGame, its job and its ReviewFinished, as the loop would run them.
void review(App& app) {
    // run_jobs executes the job the handler returned and collects the messages it posts. The
    // review must yield exactly one, a ReviewFinished, which is then fed back to update.
    std::vector<Message> answers = test::run_jobs(update(app, msg::ReviewGame{}));
    ASSERT_TRUE(app.reviewing);
    ASSERT_EQ(app.game.status_text, "Analyzing full game... Please wait.");
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<msg::ReviewFinished>(answers[0]));
    update(app, std::move(answers[0]));
    // The answer ends the review whether it carried a result or a failure.
    EXPECT_FALSE(app.reviewing);
}

// Deep enough for every engine to see the mates below; toga needs seconds a position at the
// review's own depth, which one test keeps.
constexpr int kShallowDepth = 6;

// ReviewGame, and the answer to what its job was asked (the job's failure message is the request
// unanswered), searched to `kShallowDepth` instead of the review's depth.
Message shallow_answer(App& app) {
    // The handler's Task must be a Job whose failure message is a ReviewFinished already holding
    // the fens, request and generation. That message is reused as the answer, with its result and
    // failure filled in.
    Task task = update(app, msg::ReviewGame{});
    EXPECT_TRUE(app.reviewing);
    EXPECT_EQ(app.game.status_text, "Analyzing full game... Please wait.");
    auto* job = std::get_if<Task::Job>(&task.kind());
    if (!job || !std::holds_alternative<msg::ReviewFinished>(job->failure)) {
        ADD_FAILURE() << "ReviewGame started no review job";
        // An empty answer lets the caller carry on after the failure has been recorded.
        return msg::ReviewFinished{};
    }
    msg::ReviewFinished answer = std::get<msg::ReviewFinished>(job->failure);
    // Runs the engine on the very fens the job was given, but only to kShallowDepth. An unset
    // engine path is passed as an empty string.
    ReviewOutcome outcome = review_game(app.settings.engine_path.value_or(""), answer.fens, kShallowDepth);
    answer.result = std::move(outcome.result);
    answer.failure = std::move(outcome.failure);
    return answer;
}

void shallow_review(App& app) {
    update(app, shallow_answer(app));
    EXPECT_FALSE(app.reviewing);
}

// The glyphs the board canvas draws: the badge among them.
std::vector<std::string> board_texts(const App& app) {
    const auto root = view(app);
    const auto* e = ui::find_by_id(root, "board-canvas");
    if (!e || !e->get<Canvas>()) return {};
    const Canvas* canvas = e->get<Canvas>();
    // The canvas is rendered as a square of its own width. The text commands of the frame are
    // collected, and on the board these come only from badges.
    const float side = canvas->props.width.value;
    std::vector<std::string> out;
    const ui::Frame frame = canvas->render({side, side});
    for (const auto& cmd : frame.commands()) {
        if (const auto* t = std::get_if<ui::draw::Text>(&cmd)) out.push_back(t->text.content);
    }
    return out;
}

// Formats the completion status with one decimal per side, as the tests expect the handler to word
// it.
std::string expected_status(const ReviewResult& r) {
    return fmt::format("Review Complete! White: {:.1f}% | Black: {:.1f}%", r.accuracy_white,
                       r.accuracy_black);
}

// The counts of the labels, per side, as the review counted them.
ReviewResult recount(const Labels& labels, const std::vector<bool>& white_moves) {
    // Counts each label for the side that white_moves[ply] names, so every ply needs an entry
    // there. Any label outside the five named classes counts as a blunder, which makes this fit
    // only for labels a review produced.
    ReviewResult r;
    for (const auto& [ply, label] : labels) {
        const bool white = white_moves[ply];
        const std::string_view l = label;
        auto& best = white ? r.white_best : r.black_best;
        auto& excellent = white ? r.white_excellent : r.black_excellent;
        auto& good = white ? r.white_good : r.black_good;
        auto& inaccuracies = white ? r.white_inaccuracies : r.black_inaccuracies;
        auto& mistakes = white ? r.white_mistakes : r.black_mistakes;
        auto& blunders = white ? r.white_blunders : r.black_blunders;
        ++(l == kBestMove     ? best
           : l == kExcellent  ? excellent
           : l == kGoodMove   ? good
           : l == kInaccuracy ? inaccuracies
           : l == kMistake    ? mistakes
                              : blunders);
    }
    r.accuracy_white = accuracy_percent(r.white_best, r.white_excellent, r.white_good, r.white_inaccuracies,
                                        r.white_mistakes, r.white_blunders);
    r.accuracy_black = accuracy_percent(r.black_best, r.black_excellent, r.black_good, r.black_inaccuracies,
                                        r.black_mistakes, r.black_blunders);
    return r;
}

class RealEngineReview : public ::testing::Test {
  protected:
    // Every test in this fixture ends by checking that no child process, such as an engine, is
    // still running.
    void TearDown() override { EXPECT_EQ(test::child_processes(), std::vector<pid_t>{}); }
    test::Sandbox sandbox;
};

TEST_F(RealEngineReview, StockfishReviewsTheMates) {
    // Skipped where the engine binary is not installed.
    if (!std::filesystem::exists(test::kStockfish)) GTEST_SKIP() << test::kStockfish << " is not installed";
    struct Case {
        const char* name;
        std::vector<const char*> moves;
        std::size_t blunder;  // the move that allowed the mate
        int mated_square;     // the mating piece's square
    };
    // In fool's mate, White's g4 on ply 2 allows Qh4#, with the queen on square 31 (h4). In
    // scholar's mate, Black's Nf6 on ply 5 allows Qxf7#, with the queen on square 53 (f7).
    const Case cases[] = {
        {"fool's mate", {std::begin(kFoolsMateSans), std::end(kFoolsMateSans)}, 2, 31},
        {"scholar's mate", {std::begin(kScholarsMateSans), std::end(kScholarsMateSans)}, 5, 53},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        App app = played_game(c.moves, test::kStockfish);
        // Cleared first, so the check below shows that the review set it to the last move's target
        // square.
        app.last_move_to.reset();
        review(app);
        const Labels& labels = app.game.review_labels;
        ASSERT_EQ(labels.size(), c.moves.size()) << app.game.status_text;
        EXPECT_EQ(labels.at(c.moves.size() - 1), "Best Move");  // the mating move
        EXPECT_EQ(labels.at(c.blunder), "Blunder");

        std::vector<bool> white_moves;
        // Even plies are White's in a game from the standard start.
        for (std::size_t i = 0; i < c.moves.size(); ++i) white_moves.push_back(i % 2 == 0);
        const ReviewResult counted = recount(labels, white_moves);
        EXPECT_EQ(app.game.status_text, expected_status(counted));
        EXPECT_EQ(app.last_move_to, c.mated_square);
        // The review keeps a snapshot of the main line whose positions and labels match the
        // game's.
        ASSERT_TRUE(app.game.main_line_snapshot);
        EXPECT_EQ(app.game.main_line_snapshot->positions, app.game.position_history);
        EXPECT_EQ(app.game.main_line_snapshot->review_labels, labels);

        const auto glyphs = board_texts(app);
        EXPECT_NE(std::find(glyphs.begin(), glyphs.end(), "★"), glyphs.end());  // the mate's badge
    }
}

TEST_F(RealEngineReview, TakenBackMovesAreReviewedToo) {
    if (!std::filesystem::exists(test::kStockfish)) GTEST_SKIP() << test::kStockfish << " is not installed";
    App app = played_game({std::begin(kFoolsMateSans), std::end(kFoolsMateSans)}, test::kStockfish);
    // After two takebacks the board stands after two moves. All four moves are still reviewed, and
    // the snapshot holds five positions, four moves and five evals.
    on_takeback(app);
    on_takeback(app);
    shallow_review(app);
    EXPECT_EQ(app.game.review_labels.size(), 4u);
    EXPECT_EQ(app.game.review_labels.at(3), "Best Move");
    ASSERT_TRUE(app.game.main_line_snapshot);
    EXPECT_EQ(app.game.main_line_snapshot->positions.size(), 5u);
    EXPECT_EQ(app.game.main_line_snapshot->san_moves.size(), 4u);
    EXPECT_EQ(app.game.main_line_snapshot->evals.size(), 5u);
    EXPECT_EQ(app.game.position_history.size(), 3u);  // the game itself stays where it was
}

// Black moves first: each move is counted for the side that played it.
TEST_F(RealEngineReview, AGameThatStartsWithBlack) {
    if (!std::filesystem::exists(test::kStockfish)) GTEST_SKIP() << test::kStockfish << " is not installed";
    // Black is to move after 1. f3, so plies 0 and 2 are Black's and ply 1 is White's.
    App app = played_game({"e5", "g4", "Qh4#"}, test::kStockfish,
                          "rnbqkbnr/pppppppp/8/8/8/5P2/PPPPP1PP/RNBQKBNR b KQkq - 0 1");
    shallow_review(app);
    ASSERT_EQ(app.game.review_labels.size(), 3u) << app.game.status_text;
    EXPECT_EQ(app.game.review_labels.at(1), "Blunder");  // White's g4
    EXPECT_EQ(app.game.review_labels.at(2), "Best Move");
    const ReviewResult counted = recount(app.game.review_labels, {false, true, false});
    EXPECT_EQ(counted.white_blunders, 1u);
    // A lone blunder leaves White with 0% accuracy.
    EXPECT_FLOAT_EQ(counted.accuracy_white, 0.0f);
    EXPECT_EQ(app.game.status_text, expected_status(counted));

    // count_report with Black first splits the labels the same way: one for White and two for
    // Black.
    const NotationReport report = count_report(app.game.review_labels, chess::Color::Black);
    EXPECT_EQ(report.white.labelled, 1u);
    EXPECT_EQ(report.white.blunders, 1u);
    EXPECT_EQ(report.black.labelled, 2u);
}

TEST_F(RealEngineReview, TogaJudgesTheScholarsMate) {
    if (!std::filesystem::exists(test::kToga)) GTEST_SKIP() << test::kToga << " is not installed";
    App app = played_game({std::begin(kScholarsMateSans), std::end(kScholarsMateSans)}, test::kToga);
    shallow_review(app);
    ASSERT_EQ(app.game.review_labels.size(), 7u) << app.game.status_text;
    EXPECT_EQ(app.game.review_labels.at(5), "Blunder");
    EXPECT_EQ(app.game.review_labels.at(6), "Best Move");
    // Toga's labels must pull at least one side's accuracy below 100.
    EXPECT_NE(app.game.status_text, "Review Complete! White: 100.0% | Black: 100.0%");
}

// Scores as a scripted engine gives them, one answer per "go": variation 2 is ignored, toga's
// "info multipv 1 depth" lines count, mates weigh 10 and centipawns stop at 10, the mated position is
// scored without asking.
TEST_F(RealEngineReview, ScoresAreReadClampedAndTheMateIsOurs) {
    const auto log = sandbox.path() / "engine.log";
    // go 1 scores cp 30, and its multipv 2 line is ignored. go 2 gives mate 3, which counts as 10.
    // go 3 gives cp -1200, clamped to -10, and go 4 gives cp 1200, clamped to 10. The fifth, mated
    // position is never searched. Move 0 loses 0.3 + 10 = 10.3, a Blunder. The sums for moves 1
    // and 2 (10 - 10 and -10 + 10) come to 0, Best Move, and the expected labels show the last
    // move losing nothing either.
    const std::string on_go =
        "n=$((n+1)); case $n in\n"
        "  1) echo 'info depth 5 multipv 1 score cp 30 pv e2e4'; echo 'info depth 5 multipv 2 score cp -900 "
        "pv d2d4' ;;\n"
        "  2) echo 'info multipv 1 depth 14 score mate 3 nodes 10 pv e7e5' ;;\n"
        "  3) echo 'info depth 14 seldepth 20 score cp -1200 pv g2g4' ;;\n"
        "  4) echo 'info depth 14 score cp 1200 pv d8h4' ;;\n"
        "  *) echo 'info depth 1 score cp 500' ;;\n"
        "esac; echo 'bestmove 0000'";
    const std::string engine =
        test::write_script(sandbox.path() / "scripted", test::uci_engine_body(log, on_go));
    App app = played_game({std::begin(kFoolsMateSans), std::end(kFoolsMateSans)}, engine);
    review(app);
    EXPECT_EQ(app.game.review_labels,
              (Labels{{0, "Blunder"}, {1, "Best Move"}, {2, "Best Move"}, {3, "Best Move"}}));
    const std::string sent = test::read_file(log);
    std::size_t gos = 0;
    // Counts the searches sent: four, one for each position before the mate.
    for (std::size_t at = 0; (at = sent.find("go depth 14", at)) != std::string::npos; ++at) ++gos;
    EXPECT_EQ(gos, 4u) << sent;
}

// A stalemate is a draw, scored 0 without asking: throwing away +9 that way is a blunder.
TEST_F(RealEngineReview, AStalemateScoresZero) {
    const auto log = sandbox.path() / "engine.log";
    // Every search answers cp 900, that is +9.
    const std::string engine = test::write_script(
        sandbox.path() / "scripted",
        test::uci_engine_body(log, "echo 'info depth 9 score cp 900 pv f1a6'; echo 'bestmove f1a6'"));
    // 1. Qf7 from this position stalemates Black.
    App app = played_game({"Qf7"}, engine, "7k/8/6K1/8/8/8/8/5Q2 w - - 0 1");
    ASSERT_TRUE(app.game.board.is_stalemate());
    review(app);
    // +9 before and 0 after is a loss of 9, a Blunder. White drops to 0%, while Black, with no
    // moves, keeps 100%.
    EXPECT_EQ(app.game.review_labels, (Labels{{0, "Blunder"}}));
    EXPECT_EQ(app.game.status_text, "Review Complete! White: 0.0% | Black: 100.0%");
    const std::string sent = test::read_file(log);
    // The first and last searches found are the same one, so only one search was sent and the
    // stalemate was not searched.
    EXPECT_EQ(sent.find("go depth 14"), sent.rfind("go depth 14")) << sent;
}

TEST_F(RealEngineReview, NothingToReviewOrNoEngine) {
    // With no moves, the handler starts no job and says why.
    App single = played_game({}, test::kStockfish);
    EXPECT_TRUE(test::run_jobs(update(single, msg::ReviewGame{})).empty());
    EXPECT_EQ(single.game.status_text, "Not enough moves to review!");
    EXPECT_FALSE(single.reviewing);

    // An engine path that does not exist fails the review at start and leaves the existing labels
    // in place.
    App missing = played_game({"e4"}, (sandbox.path() / "no-such-engine").string());
    missing.game.review_labels = {{0, "📖 Book"}};
    review(missing);
    EXPECT_EQ(missing.game.status_text, "Game review failed to start engine: no such file.");
    EXPECT_EQ(missing.game.review_labels, (Labels{{0, "📖 Book"}}));
}

// Engines that fail: a failed review that says where and how, drawn under the board in one line,
// labels untouched, no process left behind; what else the engine wrote goes to the error stream.
TEST_F(RealEngineReview, AnEngineThatFailsFailsTheReview) {
    const auto log = sandbox.path() / "engine.log";
    const auto not_executable = sandbox.path() / "plain-file";
    test::write_file(not_executable, "uci\n");
    struct Case {
        const char* name;
        std::string body;  // empty: the plain file is the engine
        std::string status;
        std::string errors;  // the line on the error stream
    };
    const Case cases[] = {
        {"not executable", "", "Game review failed to start engine: not executable.", ""},
        {"no readyok", "while IFS= read -r line; do case \"$line\" in uci) echo uciok ;; esac; done\n",
         "Game review failed: no \"readyok\" within 0.3 s.",
         "Game review failed: no \"readyok\" within 0.3 s. It wrote 1 other line.\n"},
        {"no bestmove", test::uci_engine_body(log, "echo 'info depth 1 score cp 20 pv e2e4'"),
         "Game review failed: no \"bestmove\" for move 1 in 0.3 s.",
         "Game review failed: no \"bestmove\" for move 1 in 0.3 s. It wrote 1 other line.\n"},
        {"dies at the third position",
         test::uci_engine_body(log,
                               "n=$((n+1)); if [ $n -ge 3 ]; then exit 3; fi; "
                               "echo 'info depth 1 score cp 20 pv e2e4'; echo 'bestmove e2e4'"),
         "Game review failed: engine exited (code 3) at move 2.", ""},
        {"crashes", test::uci_engine_body(log, "kill -SEGV $$"),
         "Game review failed: engine crashed (SIGSEGV) at move 1.", ""},
        {"crashes before it is ready", "read -r line; kill -ABRT $$\n",
         "Game review failed: engine crashed (SIGABRT) at start.", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string engine =
            c.body.empty() ? not_executable.string() : test::write_script(sandbox.path() / "failing", c.body);
        App app = played_game({std::begin(kFoolsMateSans), std::end(kFoolsMateSans)}, engine);
        app.game.review_labels = {{0, "📖 Book"}};
        std::vector<std::string> fens;
        for (const auto& pos : app.game.position_history) fens.push_back(fix_fen_en_passant(pos.to_fen()));
        testing::internal::CaptureStderr();
        // Runs review_game directly with both limits at 300 ms, capturing stderr so that each
        // case's extra line can be compared.
        ReviewOutcome outcome = review_game(engine, fens, kReviewDepth, {}, {300ms, 300ms});
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.errors);
        EXPECT_FALSE(outcome.result);
        // reviewing is set by hand because ReviewGame was never sent. The answer carries the app's
        // own request, generation and fens, so it is taken as current.
        app.reviewing = true;
        update(app, msg::ReviewFinished{std::move(outcome.result), std::move(outcome.failure),
                                        app.review_request, app.game.generation, fens});
        EXPECT_EQ(app.game.status_text, c.status);
        EXPECT_TRUE(ui::has_text(view(app), c.status));
        EXPECT_FALSE(app.reviewing);
        // A failed review leaves the labels as they were.
        EXPECT_EQ(app.game.review_labels, (Labels{{0, "📖 Book"}}));
        EXPECT_EQ(test::child_processes(), std::vector<pid_t>{});
    }
}

// An engine that floods its output and never finishes a search: the review ends with that reason,
// counting what the engine wrote instead.
TEST_F(RealEngineReview, AFloodingEngineEndsTheReviewWithItsReason) {
    const std::string engine = test::write_script(
        sandbox.path() / "flood",
        test::uci_engine_body(sandbox.path() / "engine.log",
                              "while :; do echo 'info depth 1 score cp 20 nodes 1 pv e2e4 e7e5'; done"));
    App app = played_game({"e4", "e5"}, engine);
    std::vector<std::string> fens;
    for (const auto& pos : app.game.position_history) fens.push_back(fix_fen_en_passant(pos.to_fen()));
    testing::internal::CaptureStderr();
    // The limits are 2 s and 500 ms, and the failure names 0.5 s, so the 500 ms limit bounds the
    // wait for bestmove.
    ReviewOutcome outcome = review_game(engine, fens, kReviewDepth, {}, {2s, 500ms});
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(outcome.result);
    EXPECT_EQ(outcome.failure, "Game review failed: no \"bestmove\" for move 1 in 0.5 s.");
    const std::string counted = "Game review failed: no \"bestmove\" for move 1 in 0.5 s. It wrote ";
    // The number of lines the engine wrote varies from run to run, so only the start and end of
    // the stderr line are checked.
    EXPECT_TRUE(errors.starts_with(counted)) << errors;
    EXPECT_TRUE(errors.ends_with(" other lines.\n")) << errors;
    update(app,
           msg::ReviewFinished{std::nullopt, outcome.failure, app.review_request, app.game.generation, fens});
    EXPECT_TRUE(ui::has_text(view(app), outcome.failure));
    EXPECT_EQ(test::child_processes(), std::vector<pid_t>{});
}

// What the board and the notation page draw of a review: badges, move labels, the report's title.
struct DrawnReview {
    bool badge = false;               // a class badge on the board
    std::vector<std::string> labels;  // class texts in the move list
    // True when the report title names result in brackets.
    bool titled(const std::string& result) const {
        return title == "📊 Pro Game Analysis Report (" + result + ")";
    }
    // Empty when no report title is drawn.
    std::string title;
};

DrawnReview drawn_review(const App& app) {
    DrawnReview d;
    // Pieces are images: the board draws text only for a badge.
    d.badge = !board_texts(app).empty();
    const auto root = ui::with_all_rows(view(app));
    // Only texts inside the move list that contain a class name count as labels.
    if (const auto* list = ui::find_by_id(root, "move-list")) {
        for (const std::string& t : ui::texts(*list))
            for (std::string_view c : kMoveClassifications)
                if (t.find(c) != std::string::npos) d.labels.push_back(t);
    }
    // If several texts start with the report title, the last one found is kept.
    for (const std::string& t : ui::texts(root))
        if (t.starts_with("📊 Pro Game Analysis Report")) d.title = t;
    return d;
}

// Review a game, then move on before the answer arrives: only an answer for the game still on the
// board is drawn.
TEST_F(RealEngineReview, AnAnswerForAGameNoLongerLoadedIsDropped) {
    if (!std::filesystem::exists(test::kStockfish)) GTEST_SKIP() << test::kStockfish << " is not installed";
    App reviewed = played_game({"e4", "e5", "Qh5", "Nc6", "Bc4", "Nf6"}, test::kStockfish);
    // A result is set so that the report title can be checked as 0-1.
    reviewed.game.game_result = "0-1";
    reviewed.page = Page::Notation;
    // The answer is computed now, against the game as it stands, and each case applies it after
    // its own change.
    const Message answer = shallow_answer(reviewed);
    EXPECT_EQ(ui::find_button(view(reviewed), "⏳ Analyzing...") != nullptr, true);

    struct Case {
        const char* name;
        void (*move_on)(App&);
        bool applied;
    };
    // Playing on or taking back keeps the reviewed game, so the answer is applied. Branching at
    // ply 4, resetting, pasting a PGN, or replaying the same moves after a reset each replace the
    // game, and the answer is dropped. The last case shows that identical moves alone do not make
    // an answer fit.
    const Case cases[] = {
        {"nothing happened", [](App&) {}, true},
        {"a move played on", [](App& a) { update(a, msg::PlayMoveText{"Qxf7#"}); }, true},
        {"a move taken back", [](App& a) { update(a, msg::Takeback{}); }, true},
        {"another line from move 3",
         [](App& a) {
             update(a, msg::GoToPly{4});
             update(a, msg::PlayMoveText{"Nf3"});
         },
         false},
        {"a new game", [](App& a) { update(a, msg::ResetGame{}); }, false},
        {"a pasted game",
         [](App& a) {
             a.pasted_pgn_text = std::string("1. d4 d5 2. c4 e6 3. Nc3 Nf6");
             update(a, msg::LoadPgnText{});
         },
         false},
        {"the same moves as a new game",
         [](App& a) {
             const std::vector<std::string> moves = a.game.english_moves;
             update(a, msg::ResetGame{});
             for (const std::string& san : moves) update(a, msg::PlayMoveText{san});
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case works on its own copy of the reviewed App.
        App app = reviewed;
        c.move_on(app);
        update(app, Message(answer));
        EXPECT_FALSE(app.reviewing);
        EXPECT_NE(ui::find_button(view(app), "🤖 Review Game"), nullptr);
        const DrawnReview drawn = drawn_review(app);
        if (c.applied) {
            EXPECT_TRUE(app.game.status_text.starts_with("Review Complete! ")) << app.game.status_text;
            // Six moves give six labels in the move list.
            EXPECT_EQ(drawn.labels.size(), 6u);
            EXPECT_TRUE(drawn.titled("0-1")) << drawn.title;
            continue;
        }
        // The status line is drawn in puzzles only for now; its text is checked in the state.
        EXPECT_EQ(app.game.status_text, "Review discarded: the game changed while it was being analyzed.");
        EXPECT_FALSE(drawn.badge);
        EXPECT_EQ(drawn.labels, std::vector<std::string>{});
    }
}

// Two reviews of one game: only the last one asked for answers.
TEST_F(RealEngineReview, OnlyTheLastReviewAskedForAnswers) {
    const std::string engine = test::write_script(
        sandbox.path() / "scripted",
        test::uci_engine_body(sandbox.path() / "engine.log",
                              "echo 'info depth 9 score cp 20 pv e2e4'; echo 'bestmove e2e4'"));
    App app = played_game({"e4", "e5"}, engine);
    // Both reviews are asked for before either answer arrives.
    std::vector<Message> first = test::run_jobs(update(app, msg::ReviewGame{}));
    std::vector<Message> second = test::run_jobs(update(app, msg::ReviewGame{}));
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    // The first answer is dropped: the review keeps running and no labels appear until the second
    // answer.
    update(app, std::move(first[0]));
    EXPECT_TRUE(app.reviewing);
    EXPECT_NE(ui::find_button(view(app), "⏳ Analyzing..."), nullptr);
    EXPECT_TRUE(app.game.review_labels.empty());
    update(app, std::move(second[0]));
    EXPECT_FALSE(app.reviewing);
    EXPECT_EQ(app.game.review_labels.size(), 2u);
}

// A new game starts without the labels, report and result of the one before.
TEST_F(RealEngineReview, ANewGameDrawsNoLabelsOrReportOfTheOldOne) {
    struct Case {
        const char* name;
        void (*replace)(App&);
    };
    const Case cases[] = {
        {"reset", [](App& a) { update(a, msg::ResetGame{}); }},
        {"set-up position",
         [](App& a) {
             // Opening the setup page and applying it unchanged replaces the game with the set-up
             // position.
             update(a, msg::OpenSetup{});
             update(a, msg::SetupPage{setup_msg::Apply{}});
         }},
        {"back from a puzzle",
         [](App& a) {
             // Leaving for a puzzle and coming back to Analysis also replaces the game.
             update(a, msg::SetMode{BoardMode::Puzzle});
             update(a, msg::SetMode{BoardMode::Analysis});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        App app = played_game({"d4", "d5", "c4"}, test::kStockfish);
        app.page = Page::Notation;
        app.game.review_labels = {{0, "Best Move"}, {1, "Blunder"}, {2, "Excellent"}};
        app.game.side_lines = {{1, "1...Nf6"}};
        app.game.game_result = "1-0";
        ASSERT_EQ(drawn_review(app).labels.size(), 3u);
        ASSERT_TRUE(drawn_review(app).titled("1-0"));
        // generation tells games apart; each replacement must raise it.
        const std::uint64_t generation = app.game.generation;

        c.replace(app);
        EXPECT_GT(app.game.generation, generation);
        // Plays the first legal move, so the new game has one move and a report to draw.
        update(app, msg::PlayMoveText{chess::to_san(app.game.board, app.game.board.legal_moves()[0])});
        ASSERT_EQ(app.game.san_moves.size(), 1u);
        const DrawnReview drawn = drawn_review(app);
        EXPECT_FALSE(drawn.badge);
        EXPECT_EQ(drawn.labels, std::vector<std::string>{});
        // The new game's report shows the result *, with the old 1-0 gone.
        EXPECT_TRUE(drawn.titled("*")) << drawn.title;
        const auto root = view(app);
        // The Best/Book count is back to 0, and the old side line is no longer drawn.
        EXPECT_TRUE(ui::has_text(root, "Best/Book: 0"));
        EXPECT_FALSE(ui::has_text(root, "↳ 1...Nf6"));
    }
}

// The handler's own limit: an engine that never says "readyok" fails the review after 7 s.
TEST_F(RealEngineReview, TheHandlersReviewGivesUpOnASilentEngine) {
    // exec makes sleep the engine process itself, and it never reads or answers anything.
    const std::string engine = test::write_script(sandbox.path() / "silent", "exec sleep 600\n");
    App app = played_game({"e4", "e5"}, engine);
    // The full handler path is used here, so its own 7 s readyok limit applies.
    review(app);
    EXPECT_EQ(app.game.status_text, "Game review failed: no \"readyok\" within 7 s.");
}

// Closing the window stops a review whose engine thinks for ever, and its engine goes.
TEST_F(RealEngineReview, ClosingTheWindowEndsARunningReview) {
    const auto log = sandbox.path() / "engine.log";
    const std::string engine = test::write_script(sandbox.path() / "thinking", test::uci_engine_body(log));
    TessaroConfig config = default_settings();
    config.engine_path = engine;
    config.play_sound = false;
    // Boots a full App with sound off and the engine that thinks for ever, then copies a two-move
    // game into it.
    App app = boot(true, config);
    app.mode = BoardMode::Analysis;
    app.explorer_on = false;
    const App played = played_game({"e4", "e5"}, engine);
    app.game.board = played.game.board;
    app.game.position_history = played.game.position_history;
    app.game.san_moves = played.game.san_moves;
    app.game.english_moves = played.game.english_moves;
    app.game.evals = played.game.evals;
    using Runner = runtime::HeadlessRunner<App, Message>;
    // The runner owns the app and drives update and subscription through its loop.
    auto r = std::make_unique<Runner>(std::move(app), Runner::Functions{update, subscription});
    r->settle();
    // Posted, not sent: sending waits for the loop to be idle, which it is not while the review
    // runs.
    r->loop().post(msg::ReviewGame{});
    // Waits until the engine has been sent its first search, so the review is running when the
    // close arrives.
    ASSERT_TRUE(r->wait_until(
        [&](const App&) { return test::read_file(log).find("go depth 14") != std::string::npos; }, 30s));
    EXPECT_TRUE(r->state().reviewing);
    // The close reaches the app as a window event through the loop.
    r->loop().handle_event(runtime::event::CloseRequested{}, runtime::Capture::Ignored);
    EXPECT_TRUE(r->wait_until([&](const App&) { return r->host().closed; }, 30s));
    // Destroying the runner must leave no engine process behind.
    r.reset();
    EXPECT_EQ(test::child_processes(), std::vector<pid_t>{});
}

}  // namespace
}  // namespace velmora
