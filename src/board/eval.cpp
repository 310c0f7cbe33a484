/*
 * Runs a UCI engine as a child process for the engine worker subscription and turns its output
 * into EngineAnalysis messages. EngineWorker::run checks the limit and start FEN, spawns the
 * engine, does the handshake (uci, ucinewgame, isready, options, the start position and its "go"),
 * then loops: take at most one queued command (a FEN, "STOP" or "EXIT"), then run a reading cycle
 * that gathers lines and publishes EngineOutput. Every way the worker ends by itself publishes
 * StopEngine, carrying the failure text collected in failure_. The free functions read info lines
 * through read_info_line, shared by read_engine_line and first_variation_score, and
 * evaluation_score reads the resulting texts back as numbers.
 */
#include "board/eval.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "board/engine_failure.h"
#include "board/notation.h"
#include "chess/position.h"
#include "runtime/channel.h"
#include "runtime/process.h"
#include "text/text.h"

namespace velmora {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using runtime::Child;
using std::chrono::milliseconds;

// Each await gets its own deadline; other lines the engine writes meanwhile do not extend it.
constexpr auto kHandshakeStep = 7s;    // from each handshake command to its answer
constexpr auto kSilence = 50ms;        // without a line, the gathered analysis is published
// An engine that keeps talking without a pause still gets its analysis published every 100 ms.
constexpr auto kLongestCycle = 100ms;  // and at the latest this long after the cycle began
constexpr auto kQuitGrace = 1s;
constexpr std::size_t kCommandQueue = 100;
// Passed to set_line_limit; longer lines are counted by the child as dropped, which other_output
// then reports.
constexpr std::size_t kLongestLine = 64 * 1024;
// Variation numbers above this are ignored, which bounds how far pv_lines can be resized.
constexpr std::size_t kMostVariations = 256;
constexpr std::size_t kShownMoves = 6;
constexpr std::string_view kDefaultLimit = "depth 40";

void error_line(std::string_view text) {
    fmt::print(stderr, "{}\n", text);
}

// A newline or other control character in the limit would break the "go" line written to the
// engine.
bool has_control_characters(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
}

// Three slots, matching the MultiPV 3 set in the handshake.
std::vector<std::string> empty_lines() {
    return std::vector<std::string>(3);
}

// One leading '+' is allowed because from_chars rejects it; "+3" gives 3, while "", "3a", "-1" and
// "++3" give none.
std::optional<std::size_t> read_count(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    std::size_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Stops the engine the one way the worker does: "stop", "quit", a second to leave, then a kill.
void stop_engine(Child& child) {
    // Child::stop writes the lines, waits the grace second, then kills; only the outcomes other
    // than a clean exit are reported on stderr.
    switch (child.stop({"stop", "quit"}, kQuitGrace)) {
        case Child::Stopped::Exited:
            return;
        case Child::Stopped::Killed:
            error_line("Error: deadline has elapsed");
            error_line("Engine didn't quit, killing the process now... ");
            return;
        case Child::Stopped::KillFailed:
            error_line("Error: deadline has elapsed");
            error_line("Engine didn't quit, killing the process now... ");
            error_line("Error killing the engine process: it is still running");
            return;
    }
}

// One run of the worker; every way out of it leaves no engine process behind (the child's own
// stop lines and kill cover a drop).
class EngineWorker {
  public:
    // out_ is kept as a reference, so the sink must outlive the worker; engine_worker_init builds
    // and runs it inside the call that receives the sink.
    EngineWorker(EngineSettings settings, std::uint64_t start, std::stop_token stop,
                 const runtime::Sink<Message>& out)
        : settings_(std::move(settings)), start_(start), stop_(std::move(stop)), out_(out) {}

    void run() {
        if (has_control_characters(settings_.search_limit)) {
            error_line("The engine limit holds control characters; using \"depth 40\" instead");
            settings_.search_limit = std::string(kDefaultLimit);
        }
        // The start FEN is checked before spawning, so a bad FEN never starts a process and the
        // StopEngine carries no failure text.
        chess::FenResult start = chess::Position::from_fen(settings_.start_fen);
        if (!start) {
            error_line(fmt::format("Engine not started: {}", start.error));
            turn_off(false);
            return;
        }
        runtime::SpawnResult spawned = runtime::spawn(settings_.engine_path, {});
        if (!spawned.child) {
            error_line(fmt::format("Failed to start engine: {}", spawned.error));
            turn_off(false,
                     "The engine could not be started. " +
                         engine_start_failure(settings_.engine_path, spawned.error_code, spawned.error));
            return;
        }
        Child& child = *spawned.child;
        // Set before the handshake so that a drop of the child at any later point still sends
        // "stop" and "quit" and kills on timeout.
        child.set_stop_lines({"stop", "quit"}, kQuitGrace);
        child.set_line_limit(kLongestLine);
        if (!handshake(child, *start.position)) return;
        running(child, *start.position);
    }

  private:
    enum class Step { Done, Failed, Stopped };
    enum class Cycle { Published, Ended, Finished };

    // Each step runs only while the previous one returned Done, so the first failure or stop skips
    // the rest. Stopped means the worker is being dropped and publishes nothing; Failed stops the
    // engine and publishes the failure text.
    bool handshake(Child& child, const chess::Position& start) {
        Step step = command(child, "uci");
        if (step == Step::Done) step = await(child, "uciok");
        if (step == Step::Done) step = command(child, "ucinewgame");
        if (step == Step::Done) step = command(child, "isready");
        if (step == Step::Done) step = await(child, "readyok");
        // The start position and its "go" are sent in the handshake, so analysis begins before the
        // first command arrives.
        for (const std::string& line : {std::string("setoption name UCI_AnalyseMode value true"),
                                        std::string("setoption name MultiPV value 3"),
                                        "position fen " + start.to_fen(), "go " + settings_.search_limit}) {
            if (step == Step::Done) step = command(child, line);
        }
        if (step == Step::Failed) {
            stop_engine(child);
            turn_off(false, std::move(failure_));
        }
        return step == Step::Done;
    }

    // Writes one line; a failed write is reported (unless the worker is being dropped).
    Step command(Child& child, const std::string& line) {
        // On a failed write outside a drop, engine_end names how the engine went, e.g. "The engine
        // exited (exit code 1) while starting." during the handshake.
        if (child.write_line(line, stop_)) return Step::Done;
        if (stop_.stop_requested()) return Step::Stopped;
        error_line("Error communicating with engine: Write Error");
        const std::string end = engine_end(child);
        failure_ =
            end == "closed its output" ? "The engine stopped reading its commands" : "The engine " + end;
        failure_ += started_ ? "." : " while starting.";
        return Step::Failed;
    }

    // Reads until a line holds `word`, for at most 7 s however many other lines come.
    Step await(Child& child, std::string_view word) {
        const auto deadline = Clock::now() + kHandshakeStep;
        std::size_t other_lines = 0;
        for (;;) {
            // Rounding up keeps a sub-millisecond remainder from reading as zero and ending the
            // wait early.
            const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now());
            if (left <= 0ms) break;
            if (auto line = child.read_line(left, stop_)) {
                if (line->find(word) != std::string::npos) return Step::Done;
                ++other_lines;
                continue;
            }
            if (stop_.stop_requested()) return Step::Stopped;
            // A read that returned nothing is either the output ending, which fails at once, or a
            // timeout, after which the deadline check ends the loop.
            if (child.output_ended()) break;
        }
        error_line("Engine took too long to start, aborting...");
        // e.g. "The engine gave no "uciok" within 7 seconds. It wrote 3 other lines."
        failure_ = child.output_ended() ? "The engine " + engine_end(child) + " while starting."
                                        : fmt::format("The engine gave no \"{}\" within {}.{}", word,
                                                      seconds_text(kHandshakeStep),
                                                      other_output(other_lines, child.dropped_lines()));
        return Step::Failed;
    }

    // started_ switches later failure texts from "while starting." to a plain full stop; searches_
    // starts at 1 to count the handshake's "go", which answer relies on.
    void running(Child& child, const chess::Position& start) {
        started_ = true;
        searches_ = 1;  // the handshake's "go"
        auto [sender, commands] = runtime::make_channel<std::string>(kCommandQueue);
        // The command queue's sender goes out in EngineReady; if that cannot be published, the
        // worker ends.
        if (!publish(msg::EngineReady{std::move(sender), start_})) return;
        bool black_to_move = start.side_to_move() == chess::Color::Black;
        EngineAnalysis pending{std::nullopt, std::nullopt, empty_lines(), analysis_fen(start)};
        for (;;) {
            if (stop_.stop_requested()) return;
            // try_recv does not wait, so reading goes on between commands, and at most one command
            // is taken per cycle.
            if (std::optional<std::string> text = commands.try_recv()) {
                if (*text == "STOP" || *text == "EXIT") {
                    commands.close_and_take();  // later sends fail at once
                    stop_engine(child);
                    turn_off(*text == "EXIT");
                    return;
                }
                chess::FenResult next = chess::Position::from_fen(*text);
                // A FEN that does not parse is skipped, and the engine keeps analysing the
                // previous position.
                if (!next) {
                    error_line(fmt::format("Position not sent to the engine: {}", next.error));
                    continue;
                }
                black_to_move = next.position->side_to_move() == chess::Color::Black;
                // The interrupted search still answers with a "bestmove" line; searches_ grows
                // only once "go" is written, so answer can skip that stale reply.
                Step step = command(child, "stop");
                if (step == Step::Done) step = command(child, "position fen " + next.position->to_fen());
                if (step == Step::Done) step = command(child, "go " + settings_.search_limit);
                if (step == Step::Done) ++searches_;
                if (step == Step::Stopped) return;
                if (step == Step::Failed) return engine_gone(child, commands);
                // Lines of the previous position are cleared here; evaluation and best move are
                // cleared at the start of every cycle.
                pending.pv_lines = empty_lines();
                pending.fen = analysis_fen(*next.position);
            }
            switch (reading_cycle(child, black_to_move, pending)) {
                case Cycle::Published:
                    break;
                case Cycle::Ended:
                    error_line("The engine's output ended; the engine is stopped");
                    failure_ = "The engine " + engine_end(child) + ".";
                    return engine_gone(child, commands);
                case Cycle::Finished:
                    return;
            }
        }
    }

    // Gathers lines until 50 ms pass without one, or for 100 ms in all, then publishes.
    Cycle reading_cycle(Child& child, bool black_to_move, EngineAnalysis& pending) {
        // These three describe only what this cycle reads, while pv_lines persist until the
        // position changes.
        pending.eval_text.reset();
        pending.best_move.reset();
        pending.final_move.reset();
        const auto cycle_end = Clock::now() + kLongestCycle;
        for (;;) {
            const auto left = std::chrono::ceil<milliseconds>(cycle_end - Clock::now());
            if (left <= 0ms) break;
            // Each line restarts the 50 ms silence wait, but never past the cycle's 100 ms end.
            if (auto line = child.read_line(std::min<milliseconds>(kSilence, left), stop_)) {
                if (line->starts_with("bestmove")) {
                    answer(*line, pending);
                } else {
                    read_engine_line(*line, black_to_move, pending);
                }
                continue;
            }
            if (stop_.stop_requested()) return Cycle::Finished;
            if (child.output_ended()) return Cycle::Ended;
            // A timeout with no line and no stop is the silence that ends the cycle.
            break;
        }
        return publish(msg::EngineOutput{pending, start_}) ? Cycle::Published : Cycle::Finished;
    }

    // A "bestmove" line answers the searches in the order they were started: only the answer to
    // the last one is the move for the position being analysed.
    void answer(std::string_view line, EngineAnalysis& pending) {
        // Trace: after the handshake searches_ is 1; a new FEN makes it 2; the first "bestmove",
        // from the stopped search, makes answers_ 1 and is skipped; the second makes it 2 and is
        // taken. Any further "bestmove" is ignored.
        if (answers_ >= searches_) return;  // no search is waiting for it
        if (++answers_ < searches_) return;
        const std::vector<std::string_view> tokens = text::split_whitespace(line);
        // "bestmove e2e4 ponder e7e5" gives "e2e4"; a bare "bestmove" gives "(none)".
        pending.final_move = tokens.size() > 1 && tokens[0] == "bestmove" ? std::string(tokens[1]) : "(none)";
    }

    // The engine went away while running. A close request may already have put "EXIT" in the
    // queue; it is answered as if it had been read.
    void engine_gone(Child& child, runtime::Receiver<std::string>& commands) {
        // Closing makes later sends fail at once and returns what was still queued; an "EXIT"
        // among it marks the window as closing.
        const auto left = commands.close_and_take();
        // A failure already recorded by command or the reading loop is kept; only an empty one
        // gets this generic text.
        if (failure_.empty()) failure_ = "The engine stopped reading its commands.";
        stop_engine(child);
        turn_off(std::find(left.begin(), left.end(), "EXIT") != left.end(), std::move(failure_));
    }

    void turn_off(bool window_closing, std::string failure = {}) {
        publish(msg::StopEngine{window_closing, start_, std::move(failure)});
    }

    bool publish(Message message) {
        if (out_.send(std::move(message))) return true;
        // A failed send during a drop is expected, so it is only reported otherwise.
        if (!stop_.stop_requested()) error_line("Error on the mpsc channel in the engine subscription");
        return false;
    }

    EngineSettings settings_;
    std::uint64_t start_;
    std::stop_token stop_;
    const runtime::Sink<Message>& out_;
    std::string failure_;  // why the engine stopped by itself, once it did
    // Becomes true once the handshake succeeds; it picks the wording of write failures.
    bool started_ = false;
    std::uint64_t searches_ = 0;  // "go" commands sent
    std::uint64_t answers_ = 0;   // "bestmove" lines read
};

// The length prefix keeps ids apart that plain joining would merge: "ab" then "c" gives "2:ab1:c",
// while "a" then "bc" gives "1:a2:bc".
void append_sized(std::string& id, std::string_view text) {
    id += std::to_string(text.size());
    id += ':';
    id += text;
}

}  // namespace

runtime::Subscription<Message> engine_worker_init(EngineSettings settings, std::uint64_t start) {
    std::string id = engine_worker_id(settings, start);
    return runtime::worker<Message>(
        std::move(id),
        [settings = std::move(settings), start](std::stop_token stop, const runtime::Sink<Message>& out) {
            EngineWorker(settings, start, std::move(stop), out).run();
        });
}

std::string analysis_fen(const chess::Position& pos) {
    return fix_fen_en_passant(pos.to_fen());
}

std::string engine_worker_id(const EngineSettings& settings, std::uint64_t start) {
    std::string id = "engine-worker:";
    append_sized(id, settings.engine_path);
    append_sized(id, settings.search_limit);
    append_sized(id, settings.start_fen);
    // The start number comes last, so the same settings with a new start still give a different
    // id.
    id += std::to_string(start);
    return id;
}

std::optional<float> read_float(std::string_view text) {
    // from_chars rejects a '+', so one is stripped here; a second sign after it, as in "+-1" or
    // "++1", is refused.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('+') || text.starts_with('-')) return std::nullopt;
    }
    float value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan", which the finiteness check refuses; "+1e3" gives
    // 1000.
    if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string_view line_first_move(std::string_view line) {
    const std::vector<std::string_view> tokens = text::split_whitespace(line);
    const auto bar = std::find(tokens.begin(), tokens.end(), "|");
    // "0.35 | e7e5 g1f3" gives "e7e5"; a line whose bar has no moves after it gives empty.
    if (bar == tokens.end() || bar + 1 == tokens.end()) return {};
    return *(bar + 1);
}

namespace {

constexpr float kMostCentipawns = 100'000;
constexpr float kMostMateMoves = 500;

// The score of an info line and its variation, read by the same token rules for every caller.
struct InfoLine {
    std::vector<std::string_view> tokens;
    std::size_t score = 0;  // index of "score"
    bool mate = false;
    std::optional<float> value;  // as the engine gives it; "mate 0" reads -0
    std::size_t variation = 1;
    bool first = true;  // no "multipv", or "multipv 1"
};

std::optional<InfoLine> read_info_line(std::string_view line) {
    InfoLine info;
    info.tokens = text::split_whitespace(line);
    const auto& tokens = info.tokens;
    // With no "score", the index equals tokens.size(), which the next check rejects.
    info.score = static_cast<std::size_t>(std::find(tokens.begin(), tokens.end(), "score") - tokens.begin());
    if (info.score + 2 >= tokens.size()) return std::nullopt;  // no score, or its kind or value missing
    info.mate = tokens[info.score + 1] == "mate";
    info.value = read_float(tokens[info.score + 2]);
    // Beyond what any engine can mean: skipped like a score that is no number.
    if (info.value && std::fabs(*info.value) > (info.mate ? kMostMateMoves : kMostCentipawns))
        info.value.reset();
    // "mate 0": the side to move is mated, which is a mate against it.
    if (info.value && info.mate && *info.value == 0) info.value = -0.0f;
    const auto multipv = std::find(tokens.begin(), tokens.end(), "multipv");
    if (multipv != tokens.end() && multipv + 1 != tokens.end()) {
        // A count that does not read becomes variation 1, while first needs the exact token "1";
        // variation 0 is rejected later by read_engine_line.
        info.variation = read_count(*(multipv + 1)).value_or(1);
        info.first = *(multipv + 1) == "1";
    }
    return info;
}

// "Mate in 3" from White's side; "mate 0" (the side to move has no move) names the mated side.
std::string mate_text(float white_view, bool black_to_move) {
    // Zero names the mated side by whose move it is; otherwise the sign stays, e.g. "Mate in -2"
    // when Black mates.
    if (white_view == 0) return black_to_move ? std::string(kBlackMated) : std::string(kWhiteMated);
    return fmt::format("Mate in {}", white_view);
}

}  // namespace

float evaluation_score(std::string_view eval_text) {
    if (eval_text == kWhiteMated) return -100.0f;
    if (eval_text == kBlackMated) return 100.0f;
    // Any 'M' covers "Mate in 3" and score texts like "M3" or "M-0"; any '-' among them gives
    // -100. Other texts read as numbers, so "0.35" gives 0.35 and "abc" 0.
    if (eval_text.find('M') != std::string_view::npos)
        return eval_text.find('-') != std::string_view::npos ? -100.0f : 100.0f;
    return read_float(eval_text).value_or(0.0f);
}

std::optional<LineScore> first_variation_score(std::string_view line) {
    const std::optional<InfoLine> info = read_info_line(line);
    if (!info || !info->first || !info->value) return std::nullopt;
    // Only "cp" and "mate" scores count here; any other kind after "score" gives none.
    if (info->tokens[info->score + 1] != "cp" && !info->mate) return std::nullopt;
    return LineScore{info->mate, *info->value};
}

void read_engine_line(std::string_view line, bool black_to_move, EngineAnalysis& analysis) {
    std::optional<InfoLine> info = read_info_line(line);
    if (!info) return;
    const std::vector<std::string_view>& tokens = info->tokens;
    const std::size_t score = info->score;
    const bool mate = info->mate;
    std::optional<float> value = info->value;
    // Scores come from the side to move: "score cp 35" with Black to move becomes -35, i.e.
    // "-0.35".
    if (value && black_to_move) value = -*value;
    std::string score_text;
    // Centipawns become pawns with two decimals (35 gives "0.35"); mates keep their move count
    // ("M3").
    if (value) score_text = mate ? fmt::format("M{}", *value) : fmt::format("{:.2f}", *value / 100);

    const std::size_t variation = info->variation;
    const bool first = info->first;
    // An out-of-range variation is dropped whole, before any evaluation or move is taken from it.
    if (variation == 0 || variation > kMostVariations) return;
    if (value && first) analysis.eval_text = mate ? mate_text(*value, black_to_move) : score_text;

    // The search for "pv" begins after the score's value, so a "pv" token before "score" is not
    // found.
    const auto pv = static_cast<std::size_t>(
        std::find(tokens.begin() + static_cast<std::ptrdiff_t>(score + 3), tokens.end(), "pv") -
        tokens.begin());
    if (pv + 1 >= tokens.size()) return;
    if (variation == 1) analysis.best_move = std::string(tokens[pv + 1]);
    // At most six moves are shown: a ten-move variation lists its first six.
    const auto moves = std::span(tokens).subspan(pv + 1, std::min(kShownMoves, tokens.size() - pv - 1));
    // Variations above three grow the list, e.g. "multipv 5" makes five entries, with any not yet
    // read left empty.
    if (analysis.pv_lines.size() < variation) analysis.pv_lines.resize(variation);
    analysis.pv_lines[variation - 1] = fmt::format("{} | {}", score_text, text::join(moves, " "));
}

}  // namespace velmora
