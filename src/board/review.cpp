/*
 * Runs a full-game review. A worker spawns a UCI engine, scores each position in pawns for the
 * side to move, and turns each pair of consecutive scores into a move class, per-side counts and
 * accuracy percentages. on_review_game tags each request with a counter, the game generation and
 * the game's FENs, then hands it to a blocking task. on_review_finished drops answers to older
 * requests, and answers for games whose positions no longer begin with the reviewed ones;
 * otherwise it stores the labels, a main-line snapshot and the accuracy status. Every engine
 * answer is awaited through read_until, so timeouts, stops and end of output are handled the same
 * way each time.
 */
#include "board/review.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include <fmt/format.h>

#include "app/app.h"
#include "board/engine_failure.h"
#include "board/eval.h"
#include "board/history.h"
#include "board/notation.h"
#include "board/review_controller.h"
#include "chess/position.h"
#include "openings/opening_names.h"
#include "runtime/process.h"

namespace velmora {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Short, so that closing the window during a review is not held up by the engine.
constexpr auto kQuitGrace = 300ms;
// Upper bound for one line of engine output (64 KiB), handed to the child through set_line_limit.
constexpr std::size_t kLongestLine = 64 * 1024;

// One threshold row for classify_loss. Rows are checked from the largest threshold down, and the
// first threshold that the loss exceeds decides the class.
struct ClassRow {
    float above;  // the loss must be greater than this
    std::string_view label;
};

// Points at one side's six counters inside a ReviewResult, so classify_game counts White and Black
// through the same code. The pointers are only valid while that result lives.
struct SideCounts {
    std::uint64_t* best;
    std::uint64_t* excellent;
    std::uint64_t* good;
    std::uint64_t* inaccuracies;
    std::uint64_t* mistakes;
    std::uint64_t* blunders;

    // Any label not matched here, kBestMove included, is counted as best.
    std::uint64_t& of(std::string_view label) const {
        if (label == kBlunder) return *blunders;
        if (label == kMistake) return *mistakes;
        if (label == kInaccuracy) return *inaccuracies;
        if (label == kExcellent) return *excellent;
        if (label == kGoodMove) return *good;
        return *best;
    }
    float accuracy() const {
        return accuracy_percent(*best, *excellent, *good, *inaccuracies, *mistakes, *blunders);
    }
};

// Engine centipawns become pawns, capped at ±kMateScore, e.g. 250 gives 2.5 and 1500 gives 10. Any
// mate score becomes the full ±kMateScore by its sign.
float engine_score(LineScore score) {
    if (score.mate) return score.value > 0 ? kMateScore : -kMateScore;
    return std::clamp(score.value / 100.0f, -kMateScore, kMateScore);
}

// The score of a finished game's position by the rules, without an engine.
std::optional<float> final_score(const chess::Position& pos) {
    // Here the side to move is mated, so its score is the worst possible; stalemate scores as a
    // draw.
    if (pos.is_checkmate()) return -kMateScore;
    if (pos.is_stalemate()) return 0.0f;
    return std::nullopt;
}

// Why read_until stopped waiting: a line was accepted, the deadline passed, the engine's output
// ended, or a stop was requested.
enum class Wait { Found, TimedOut, Ended, Stopped };

struct Read {
    Wait wait = Wait::Found;
    std::size_t other_lines = 0;  // lines that `done` did not accept
};

// Reads lines until `done` accepts one, the time runs out, the output ends or a stop comes.
template <class Line>
Read read_until(runtime::Child& child, milliseconds limit, const std::stop_token& stop, Line done) {
    // One deadline covers the whole wait, so lines that `done` rejects do not extend it.
    const auto deadline = Clock::now() + limit;
    Read read;
    for (;;) {
        // Rounding up turns a remaining 0.4 ms into 1 ms, instead of 0 ms, which would report a
        // timeout early.
        const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now());
        if (left <= 0ms) return read.wait = Wait::TimedOut, read;
        // read_line waits at most the remaining time. A line that `done` rejects is only counted,
        // for the failure text.
        if (auto line = child.read_line(left, stop)) {
            if (done(*line)) return read;
            ++read.other_lines;
            continue;
        }
        // When no line arrived, the stop check comes before the end-of-output check, so a
        // requested stop reports Stopped even if the engine has also gone. If neither holds, the
        // loop recomputes the time left.
        if (stop.stop_requested()) return read.wait = Wait::Stopped, read;
        if (child.output_ended()) return read.wait = Wait::Ended, read;
    }
}

// The move number of position i, for the failure text.
int move_number(const std::vector<std::string>& fens, std::size_t i) {
    // The FEN's own fullmove number is preferred, since it is right for games that begin mid-game.
    // Otherwise the number is estimated from the index, e.g. i = 5 gives move 3.
    if (i < fens.size()) {
        if (const chess::FenResult pos = chess::Position::from_fen(fens[i]))
            return pos.position->fullmove_number();
    }
    return static_cast<int>(i / 2 + 1);
}

}  // namespace

std::string_view classify_loss(float loss) {
    static constexpr std::array<ClassRow, 3> kLosses = {
        {{3.0f, kBlunder}, {1.5f, kMistake}, {0.5f, kInaccuracy}}};
    for (const ClassRow& row : kLosses) {
        if (loss > row.above) return row.label;
    }
    if (loss < -0.5f) return kExcellent;
    if (loss <= 0.2f) return kBestMove;
    return kGoodMove;
}

// Weights are best 1, excellent 0.9, good 0.7 and inaccuracy 0.5; mistakes and blunders add
// nothing. Example: 3 best, 1 good and 1 mistake give 3.7 / 5, which is 74%.
float accuracy_percent(std::uint64_t best, std::uint64_t excellent, std::uint64_t good,
                       std::uint64_t inaccuracies, std::uint64_t mistakes, std::uint64_t blunders) {
    const std::uint64_t total = best + excellent + good + inaccuracies + mistakes + blunders;
    if (total == 0) return 100.0f;
    const double weighted = static_cast<double>(best) * 1.0 + static_cast<double>(excellent) * 0.9 +
                            static_cast<double>(good) * 0.7 + static_cast<double>(inaccuracies) * 0.5;
    return std::clamp(static_cast<float>(weighted / static_cast<double>(total) * 100.0), 0.0f, 100.0f);
}

// The move from position i is judged by scores[i] + scores[i + 1], because the second score is
// from the opponent's view. Example: +1.0 before and -0.5 after give a loss of 0.5, a Good Move.
// Fewer than two scores leave every count at zero and both accuracies at 100.
ReviewResult classify_game(const std::vector<float>& scores, const std::vector<bool>& white_moves) {
    ReviewResult r;
    const SideCounts white{&r.white_best,         &r.white_excellent, &r.white_good,
                           &r.white_inaccuracies, &r.white_mistakes,  &r.white_blunders};
    const SideCounts black{&r.black_best,         &r.black_excellent, &r.black_good,
                           &r.black_inaccuracies, &r.black_mistakes,  &r.black_blunders};
    for (std::size_t i = 0; i + 1 < scores.size(); ++i) {
        const std::string_view label = classify_loss(scores[i] + scores[i + 1]);
        // If white_moves is too short, even plies are taken as White's, as in a game from the
        // standard start.
        const bool by_white = i < white_moves.size() ? white_moves[i] : i % 2 == 0;
        ++(by_white ? white : black).of(label);
        r.labels[i] = std::string(label);
    }
    r.accuracy_white = white.accuracy();
    r.accuracy_black = black.accuracy();
    return r;
}

ReviewOutcome review_game(const std::string& engine_path, const std::vector<std::string>& fens, int depth,
                          std::stop_token stop, ReviewLimits limits) {
    // The engine is started with no arguments; if no child comes back, the failure text is built
    // from the spawn error.
    runtime::SpawnResult spawned = runtime::spawn(engine_path, {});
    if (!spawned.child)
        return {std::nullopt,
                "Game review failed to start engine: " +
                    engine_start_failure(engine_path, spawned.error_code, spawned.error, Wording::Brief) +
                    "."};
    runtime::Child& child = *spawned.child;
    // Sets the lines sent to the engine when the review is stopped, with the short kQuitGrace
    // wait.
    child.set_stop_lines({"stop", "quit"}, kQuitGrace);
    child.set_line_limit(kLongestLine);

    std::vector<float> scores;
    std::vector<bool> white_moves;
    // The reason on the status line in brief; what else the engine wrote on the error stream.
    const auto failed = [&](std::string what, const Read& read) {
        // The extra output goes to stderr only when there was some; the status text stays short
        // either way.
        const std::string more = other_output(read.other_lines, child.dropped_lines());
        if (!more.empty()) fmt::print(stderr, "Game review failed: {}{}\n", what, more);
        return ReviewOutcome{std::nullopt, "Game review failed: " + std::move(what)};
    };

    // A failed write shows as the missing answer.
    child.write_line("uci", stop);
    // Only "readyok" is awaited; "uciok" and any other lines before it are counted as other
    // output.
    child.write_line("isready", stop);
    const Read ready =
        read_until(child, limits.ready, stop, [](const std::string& l) { return l == "readyok"; });
    switch (ready.wait) {
        case Wait::Found:
            break;
        case Wait::Stopped:
            return {std::nullopt, "Game review stopped."};
        case Wait::Ended:
            return failed("engine " + engine_end(child, Wording::Brief) + " at start.", ready);
        case Wait::TimedOut:
            return failed(
                fmt::format("no \"readyok\" within {}.", seconds_text(limits.ready, Wording::Brief)), ready);
    }

    for (std::size_t i = 0; i < fens.size(); ++i) {
        const chess::FenResult parsed = chess::Position::from_fen(fens[i]);
        // A FEN that cannot be read is counted as White's move and is still sent to the engine
        // unchanged.
        white_moves.push_back(!parsed || parsed.position->side_to_move() == chess::Color::White);
        if (parsed) {
            // Mate and stalemate positions skip the engine, since there is no move to search
            // there.
            if (const auto score = final_score(*parsed.position)) {
                scores.push_back(*score);
                continue;
            }
        }
        // The position command and the go command are sent in one write, separated by a newline.
        child.write_line(fmt::format("position fen {}\ngo depth {}", fens[i], depth), stop);
        float score = 0.0f;
        // Each info line overwrites the score, so the last first-line score before "bestmove" is
        // kept. If no info line carried a score, the position scores 0.
        const Read searched = read_until(child, limits.position, stop, [&](const std::string& line) {
            if (line.starts_with("bestmove")) return true;
            if (line.starts_with("info"))
                if (const auto read = first_variation_score(line)) score = engine_score(*read);
            return false;
        });
        const int move = move_number(fens, i);
        switch (searched.wait) {
            case Wait::Found:
                break;
            case Wait::Stopped:
                return {std::nullopt, "Game review stopped."};
            case Wait::Ended:
                return failed(fmt::format("engine {} at move {}.", engine_end(child, Wording::Brief), move),
                              searched);
            case Wait::TimedOut:
                // Asks the engine to drop its running search before the failure is returned.
                child.write_line("stop");
                return failed(fmt::format("no \"bestmove\" for move {} in {}.", move,
                                          seconds_text(limits.position, Wording::Brief)),
                              searched);
        }
        scores.push_back(score);
    }
    // There is one score per FEN, so a game of n positions gets n - 1 labels.
    return {classify_game(scores, white_moves), {}};
}

namespace {

// Both the request and the later prefix check use this function, so both compare FEN text produced
// the same way, including the same fix_fen_en_passant pass.
std::vector<std::string> game_fens(const App& app) {
    std::vector<std::string> fens;
    for (const chess::Position& pos : whole_game(app).positions)
        fens.push_back(fix_fen_en_passant(pos.to_fen()));
    return fens;
}

// The reviewed positions still begin the game: moves played on after them do not matter.
bool reviews_this_game(const App& app, const msg::ReviewFinished& finished) {
    // Example: 10 reviewed FENs against 12 current ones with the same first 10 are accepted. A
    // take-back below 10 positions, or any changed position, discards the review.
    if (finished.generation != app.game.generation) return false;
    const std::vector<std::string> now = game_fens(app);
    return finished.fens.size() <= now.size() &&
           std::equal(finished.fens.begin(), finished.fens.end(), now.begin());
}

}  // namespace

Task on_review_game(App& app) {
    // Fewer than two positions, undone ones included, leave no move to classify.
    if (app.game.position_history.size() + app.game.redo_positions.size() <= 1) {
        app.game.status_text = "Not enough moves to review!";
        return Task::none();
    }
    app.reviewing = true;
    app.game.status_text = "Analyzing full game... Please wait.";
    // Incrementing review_request marks this request as the newest; on_review_finished ignores any
    // answer that carries a different number.
    msg::ReviewFinished asked{std::nullopt, {}, ++app.review_request, app.game.generation, game_fens(app)};
    // A copy with no result and no failure text, given to Task::blocking as its second message. If
    // it arrives, on_review_finished shows the generic start-failure text.
    msg::ReviewFinished failed = asked;
    // The review waits on its engine for as long as the game takes: a thread of its own.
    return Task::blocking(
        [path = app.settings.engine_path.value_or(""),
         asked = std::move(asked)](std::stop_token stop) mutable -> Message {
            // The review uses depth kReviewDepth and the default ReviewLimits.
            ReviewOutcome outcome = review_game(path, asked.fens, kReviewDepth, std::move(stop));
            asked.result = std::move(outcome.result);
            asked.failure = std::move(outcome.failure);
            return std::move(asked);
        },
        std::move(failed));
}

Task on_review_finished(App& app, msg::ReviewFinished finished) {
    // A later request is on its way; it answers for both.
    if (finished.request != app.review_request) return Task::none();
    // reviewing is cleared only by the newest request's answer, since an older answer returns
    // before this point.
    app.reviewing = false;
    if (!reviews_this_game(app, finished)) {
        app.game.status_text = "Review discarded: the game changed while it was being analyzed.";
        return Task::none();
    }
    if (!finished.result) {
        // An empty failure text falls back to the generic start-failure message.
        app.game.status_text =
            finished.failure.empty() ? "Game review failed to start engine." : finished.failure;
        return Task::none();
    }
    const ReviewResult& result = *finished.result;
    app.game.review_labels = result.labels;
    // The main line is saved together with the labels, because the labels are indexed by its
    // plies.
    app.game.main_line_snapshot = whole_game(app);
    app.game.status_text = fmt::format("Review Complete! White: {:.1f}% | Black: {:.1f}%",
                                       result.accuracy_white, result.accuracy_black);
    const auto& history = app.game.position_history;
    // The last move's square is taken from the last two positions in the history; a history of one
    // position leaves it unchanged.
    if (history.size() > 1) app.last_move_to = last_move_square(history[history.size() - 2], history.back());
    refresh_last_move_and_opening(app);
    return Task::none();
}

}  // namespace velmora
