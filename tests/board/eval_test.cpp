/*
 * Tests the engine evaluation code in two layers: pure functions that parse engine "info" lines
 * into an EngineAnalysis, read floats, take a line's first move and build worker ids; and the
 * engine worker itself, run on a thread against real shell-script engines written to a temporary
 * folder. An Inbox collects every message the worker sends through its sink. The Worker fixture
 * starts the worker, waits for EngineReady to get the command queue, then sends positions or
 * STOP/EXIT. It checks stderr, the engine's log of the commands it read, and the final StopEngine.
 * Each fixture test ends by stopping the thread and checking that no child process remains.
 */
#include "board/eval.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/engines.h"
#include "support/temp_folder.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

// Line parsing.

EngineAnalysis fresh() {
    // A blank analysis with three empty lines, the count the worker asks for with MultiPV 3. Each
    // case can then show which slot its line fills, and when the list grows past three.
    return EngineAnalysis{std::nullopt, std::nullopt, Strings(3), ""};
}

// The rules these cases pin down. Scores are turned to White's side and shown in pawns: cp -35
// with Black to move becomes 0.35, and cp -100000 becomes -1000.00. Mates show as "Mate in N" and
// "MN", also turned, so mate 500 with Black to move gives "Mate in -500". Mate 0 names the side to
// move as mated. A pv counts only after a score, and all the words after it go into the line. In
// the second case the line keeps six of the seven moves given.
TEST(ReadEngineLine, TurnsInfoLinesIntoTheAnalysis) {
    struct Case {
        const char* name;
        const char* line;
        bool black_to_move;
        std::optional<std::string> eval_text;
        std::optional<std::string> best_move;
        Strings lines;
    };
    // Edge cases, in order. Mate counts are accepted up to 500 either way, so -501 is refused. An
    // unreadable or out-of-range score leaves eval_text empty but still records the pv behind a
    // bare " | ". Negating cp 0 yields "-0.00". Variation 0, a variation past 256, and bestmove
    // lines change nothing.
    const Case cases[] = {
        {"centipawns with Black to move",
         "info depth 10 score cp -35 multipv 1 pv e7e5 g1f3",
         true,
         "0.35",
         "e7e5",
         {"0.35 | e7e5 g1f3", "", ""}},
        {"a second line leaves the evaluation",
         "info depth 20 multipv 2 score mate 3 pv a1a8 b8a8 c1c8 a8b8 c8b8 b7b8 d1d8",
         false,
         std::nullopt,
         std::nullopt,
         {"", "M3 | a1a8 b8a8 c1c8 a8b8 c8b8 b7b8", ""}},
        {"no pv: the evaluation only", "info depth 3 score cp 10", false, "0.10", std::nullopt, {"", "", ""}},
        {"a fifth line grows the list",
         "info multipv 5 score cp 3 pv h2h3",
         false,
         std::nullopt,
         std::nullopt,
         {"", "", "", "", "0.03 | h2h3"}},
        {"fields in toga2's order",
         "info multipv 1 depth 1 seldepth 1 score mate 1 time 0 nodes 13 pv a1a8",
         false,
         "Mate in 1",
         "a1a8",
         {"M1 | a1a8", "", ""}},
        {"mated with Black to move",
         "info depth 20 score mate -2 pv e8d8 d1d7",
         true,
         "Mate in 2",
         "e8d8",
         {"M2 | e8d8 d1d7", "", ""}},
        {"White is mated: a mate against White",
         "info depth 0 score mate 0",
         false,
         "White is mated",
         std::nullopt,
         {"", "", ""}},
        {"Black is mated: a mate against Black",
         "info depth 0 score mate 0",
         true,
         "Black is mated",
         std::nullopt,
         {"", "", ""}},
        {"a draw with Black to move",
         "info depth 9 score cp 0 pv d7d5",
         true,
         "-0.00",
         "d7d5",
         {"-0.00 | d7d5", "", ""}},
        {"a bound after the value",
         "info depth 9 score cp 25 lowerbound nodes 5 pv g1f3",
         false,
         "0.25",
         "g1f3",
         {"0.25 | g1f3", "", ""}},
        {"a score that is no number",
         "info depth 2 score cp abc pv e2e4",
         false,
         std::nullopt,
         "e2e4",
         {" | e2e4", "", ""}},
        {"an infinite score",
         "info depth 2 score cp inf pv e2e4",
         false,
         std::nullopt,
         "e2e4",
         {" | e2e4", "", ""}},
        {"a score beyond a float",
         "info depth 2 score cp 1e40 pv e2e4",
         false,
         std::nullopt,
         "e2e4",
         {" | e2e4", "", ""}},
        {"a centipawn score beyond any engine's",
         "info depth 2 score cp 999999961690316245365415600208216064 pv e2e4",
         false,
         std::nullopt,
         "e2e4",
         {" | e2e4", "", ""}},
        {"a mate beyond any engine's",
         "info depth 2 score mate 1e30 pv e2e4",
         false,
         std::nullopt,
         "e2e4",
         {" | e2e4", "", ""}},
        {"a mate just beyond",
         "info depth 2 score mate -501 pv e2e4",
         false,
         std::nullopt,
         "e2e4",
         {" | e2e4", "", ""}},
        {"the largest centipawn score",
         "info depth 2 score cp -100000 pv e2e4",
         false,
         "-1000.00",
         "e2e4",
         {"-1000.00 | e2e4", "", ""}},
        {"the longest mate",
         "info depth 2 score mate 500 pv e2e4",
         true,
         "Mate in -500",
         "e2e4",
         {"M-500 | e2e4", "", ""}},
        {"a pv before the score is not the line",
         "info pv e2e4 score cp 5",
         false,
         "0.05",
         std::nullopt,
         {"", "", ""}},
        {"a variation that is no number: line one, no evaluation",
         "info multipv x score cp 5 pv d2d4",
         false,
         std::nullopt,
         "d2d4",
         {"0.05 | d2d4", "", ""}},
        {"multipv without a number after it",
         "info score cp 5 pv d2d4 multipv",
         false,
         "0.05",
         "d2d4",
         {"0.05 | d2d4 multipv", "", ""}},
        {"variation 0", "info multipv 0 score cp 5 pv d2d4", false, std::nullopt, std::nullopt, {"", "", ""}},
        {"a variation number past 256",
         "info multipv 999999999 score cp 5 pv d2d4",
         false,
         std::nullopt,
         std::nullopt,
         {"", "", ""}},
        {"no score", "info depth 5 nodes 100 pv e2e4", false, std::nullopt, std::nullopt, {"", "", ""}},
        {"a score without its value",
         "info depth 5 score cp",
         false,
         std::nullopt,
         std::nullopt,
         {"", "", ""}},
        {"a pv without moves", "info score cp 5 pv", false, "0.05", std::nullopt, {"", "", ""}},
        {"bestmove", "bestmove e2e4 ponder e7e5", false, std::nullopt, std::nullopt, {"", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts blank, so no earlier case's lines leak into the comparison.
        EngineAnalysis analysis = fresh();
        read_engine_line(c.line, c.black_to_move, analysis);
        EXPECT_EQ(analysis.eval_text, c.eval_text);
        EXPECT_EQ(analysis.best_move, c.best_move);
        EXPECT_EQ(analysis.pv_lines, c.lines);
    }
}

// Lines are slotted by their multipv number. The depth-2 update of variation 1 overwrites slot one
// and the evaluation, while slot two keeps 0.10 from the second line and slot three stays empty.
TEST(ReadEngineLine, LaterLinesReplaceTheirVariationOnly) {
    EngineAnalysis analysis = fresh();
    read_engine_line("info depth 1 multipv 1 score cp 20 pv e2e4", false, analysis);
    read_engine_line("info depth 1 multipv 2 score cp 10 pv d2d4", false, analysis);
    read_engine_line("info depth 2 multipv 1 score cp 31 pv g1f3 g8f6", false, analysis);
    EXPECT_EQ(analysis.eval_text, "0.31");
    EXPECT_EQ(analysis.best_move, "g1f3");
    EXPECT_EQ(analysis.pv_lines, (Strings{"0.31 | g1f3 g8f6", "0.10 | d2d4", ""}));
}

// read_float takes a whole string or nothing. It allows one optional sign and a leading dot, but
// no surrounding space or trailing text. Only finite values that fit a float are accepted, so inf,
// nan and 1e40 give nothing.
TEST(ReadFloat, ReadsFiniteNumbersOnly) {
    struct Case {
        const char* text;
        std::optional<float> value;
    };
    const Case cases[] = {{"0.35", 0.35f},       {"-2", -2.0f},          {"+1e3", 1000.0f},
                          {"-0.00", -0.0f},      {".5", 0.5f},           {"", std::nullopt},
                          {"abc", std::nullopt}, {"1.5x", std::nullopt}, {" 1", std::nullopt},
                          {"++1", std::nullopt}, {"+-1", std::nullopt},  {"inf", std::nullopt},
                          {"nan", std::nullopt}, {"1e40", std::nullopt}, {"Mate in 3", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(read_float(c.text), c.value);
    }
}

// The first move is the word after "| ". With no word there, or no bar at all, the result is
// empty; " | e2e4" is the shape a bad score leaves behind.
TEST(LineFirstMove, IsTheMoveAfterTheBar) {
    EXPECT_EQ(line_first_move("0.20 | g1f3 d7d5 d2d4"), "g1f3");
    EXPECT_EQ(line_first_move(" | e2e4"), "e2e4");
    EXPECT_EQ(line_first_move("0.20 |"), "");
    EXPECT_EQ(line_first_move(""), "");
}

// The id depends on all three texts and on the start value, with their boundaries kept. Each pair
// below would collide if the fields were simply joined: "fen1" with 1 and "fen" with 11 both give
// "fen11".
TEST(EngineWorkerId, DiffersWheneverATextOrTheStartDiffers) {
    const EngineSettings base{"/e/ab", "depth 4", "fen"};
    const std::string id = engine_worker_id(base, 1);
    EXPECT_EQ(engine_worker_id(base, 1), id);
    EXPECT_NE(engine_worker_id(base, 2), id);
    // The same characters in all, cut differently between the texts.
    EXPECT_NE(engine_worker_id({"/e/a", "bdepth 4", "fen"}, 1), id);
    EXPECT_NE(engine_worker_id({"/e/ab", "depth 4f", "en"}, 1), id);
    EXPECT_NE(engine_worker_id({"/e/ab", "depth 4", "fen1"}, 1),
              engine_worker_id({"/e/ab", "depth 4", "fen"}, 11));
    // engine_worker_init carries the same id the free function gives.
    EXPECT_EQ(engine_worker_init(base, 1).id, id);
}

// The worker with real child processes.

// Collects what the worker sends, for the test thread to wait on.
class Inbox {
  public:
    // The sink is built from two copies of one callback. It appends under the lock, wakes any
    // waiter, and accepts every message by returning true.
    runtime::Sink<Message> sink() {
        auto put = [this](Message m) {
            {
                std::lock_guard lock(mutex_);
                messages_.push_back(std::move(m));
            }
            // Notifying after the lock is released lets a woken waiter take the mutex at once.
            arrived_.notify_all();
            return true;
        };
        return {put, put};
    }

    // The next message of kind M that `accept` takes, skipping everything before it.
    template <class M, class Accept>
    std::optional<M> next(Accept accept, std::chrono::milliseconds timeout = 60s) {
        std::unique_lock lock(mutex_);
        std::optional<M> found;
        // wait_for checks the predicate once before sleeping and again on each wake, always under
        // the lock. Stored messages are therefore found with no wait, and a 0ms timeout only scans
        // what is already there.
        arrived_.wait_for(lock, timeout, [&] {
            // The cursor is shared by all calls. Messages passed over here, of any type, are never
            // offered to a later next, so tests must ask for messages in the order the worker
            // sends them.
            while (cursor_ < messages_.size()) {
                const Message& m = messages_[cursor_++];
                if (const M* typed = std::get_if<M>(&m); typed && accept(*typed)) {
                    found = *typed;
                    return true;
                }
            }
            return false;
        });
        // Empty when the timeout passes with no match.
        return found;
    }
    template <class M>
    std::optional<M> next(std::chrono::milliseconds timeout = 60s) {
        return next<M>([](const M&) { return true; }, timeout);
    }

    // A copy of everything received, including messages next has already passed over.
    std::vector<Message> all() {
        std::lock_guard lock(mutex_);
        return {messages_.begin(), messages_.end()};
    }

    // Resetting the cursor too means a worker started again in a loop is read from its first
    // message.
    void clear() {
        std::lock_guard lock(mutex_);
        messages_.clear();
        cursor_ = 0;
    }

  private:
    // Guards messages_ and cursor_, which the worker thread and the test thread both touch.
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<Message> messages_;
    // Index of the first message next has not yet examined.
    std::size_t cursor_ = 0;
};

// The start value given to every worker here. The worker returns it in the worker field of
// EngineReady, EngineOutput and StopEngine, which the tests check.
constexpr std::uint64_t kStart = 7;

// Owns a temporary folder for engine scripts and their log, the inbox, and the thread running the
// worker. Members are destroyed in reverse order, so the thread ends before the inbox its sink
// writes into.
class Worker : public ::testing::Test {
  protected:
    // The thread is stopped first, because the child-process check only holds once the worker has
    // ended and reaped its engine.
    ~Worker() override {
        stop();
        // Every engine the worker started is gone from the process table, reaped.
        EXPECT_EQ(test::child_processes(), std::vector<pid_t>{});
    }

    // Writes the body as a script named engine in the folder and returns the path the worker will
    // run.
    std::string engine(const std::string& body) { return test::write_script(folder.path() / "engine", body); }
    // An engine built by the test support that answers the handshake and writes each command it
    // reads to log(). on_go is shell run on every go.
    std::string polite_engine(const std::string& on_go = "") {
        return engine(test::uci_engine_body(log(), on_go));
    }
    std::filesystem::path log() const { return folder.path() / "engine.log"; }
    // The log split into lines, one per command the engine read.
    Strings log_lines() const {
        Strings lines;
        std::istringstream in(test::read_file(log()));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // The defaults give the standard start position and a depth-40 search. The run callable is
    // moved into the thread, which hands it the jthread's stop token and a fresh sink. Tests that
    // loop call start again only after finished() has joined the previous thread.
    void start(const std::string& path, const std::string& fen = std::string(chess::Position::kStartFen),
               const std::string& limit = "depth 40") {
        auto worker = engine_worker_init(EngineSettings{path, limit, fen}, kStart);
        thread = std::jthread([run = std::move(worker.run), sink = inbox.sink()](std::stop_token stop) {
            run(std::move(stop), sink);
        });
    }

    // The worker's command queue, once the handshake is done.
    EngineSender ready() {
        // Skips any earlier message. When no EngineReady arrives within the inbox's default wait,
        // it fails the test and returns an empty sender.
        auto answer = inbox.next<msg::EngineReady>();
        if (!answer) {
            ADD_FAILURE() << "no EngineReady";
            return {};
        }
        EXPECT_EQ(answer->worker, kStart);
        return answer->sender;
    }

    std::optional<msg::StopEngine> stopped() { return inbox.next<msg::StopEngine>(); }

    // Drops the worker, as the runtime does, and waits for it to end.
    void stop() {
        // Returns at once when the thread was already joined, as after finished() or an earlier
        // stop().
        if (!thread.joinable()) return;
        // The stop request is the drop; join then waits for run to return, which includes ending
        // the engine, as ADroppedWorkerLeavesNoProcess checks.
        thread.request_stop();
        thread.join();
    }

    // Waits for the worker's run to return by itself.
    void finished() {
        // No stop request is made here. Used after STOP, EXIT or a failure, where run must return
        // on its own; a run that never returns hangs the test at this join.
        if (thread.joinable()) thread.join();
    }

    test::TempFolder folder;
    Inbox inbox;
    std::jthread thread;
};

// A whole session: handshake, first analysis, quiet republishing, a new position with Black to
// move, and EXIT. It ends by comparing the full command log.
TEST_F(Worker, HandshakesAnalysesAndFollowsNewPositions) {
    // Each go makes the engine print one info line, so one evaluation arrives per search.
    const std::string path = polite_engine("echo 'info depth 1 multipv 1 score cp 15 pv e2e4 e7e5'");
    start(path);
    EngineSender commands = ready();
    const auto first =
        inbox.next<msg::EngineOutput>([](const auto& o) { return o.analysis.eval_text.has_value(); });
    ASSERT_TRUE(first);
    EXPECT_EQ(first->worker, kStart);
    const std::string start_fen(chess::Position::kStartFen);
    EXPECT_EQ(first->analysis, (EngineAnalysis{"0.15", "e2e4", {"0.15 | e2e4 e7e5", "", ""}, start_fen}));

    // While the engine says nothing, the lines are published all the same, without news.
    for (int i = 0; i < 3; ++i) {
        // Three in a row show the lines keep being republished, not sent once.
        const auto quiet = inbox.next<msg::EngineOutput>();
        ASSERT_TRUE(quiet);
        EXPECT_EQ(quiet->analysis,
                  (EngineAnalysis{std::nullopt, std::nullopt, {"0.15 | e2e4 e7e5", "", ""}, start_fen}));
    }

    // Black to move: the engine's score turns to White's side.
    const std::string after_e4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
    ASSERT_TRUE(commands.send(after_e4));
    const auto turned =
        inbox.next<msg::EngineOutput>([](const auto& o) { return o.analysis.eval_text.has_value(); });
    ASSERT_TRUE(turned);
    // The engine still prints cp 15 from its own side; with Black to move that becomes -0.15 for
    // White.
    EXPECT_EQ(turned->analysis.eval_text, "-0.15");
    EXPECT_EQ(turned->analysis.fen, after_e4);  // the output names its new position

    ASSERT_TRUE(commands.send("EXIT"));
    const auto stop = stopped();
    ASSERT_TRUE(stop);
    // EXIT is the close request, so window_closing is set.
    EXPECT_TRUE(stop->window_closing);
    EXPECT_EQ(stop->worker, kStart);
    finished();
    EXPECT_FALSE(commands.send("STOP"));  // the queue is gone with the worker
    // The command order the worker keeps. First uci, ucinewgame and isready, then the two options,
    // then position and go for the start. A new position is preceded by stop, and EXIT sends stop
    // and quit.
    EXPECT_EQ(log_lines(),
              (Strings{"uci", "ucinewgame", "isready", "setoption name UCI_AnalyseMode value true",
                       "setoption name MultiPV value 3",
                       "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "go depth 40",
                       "stop", "position fen " + after_e4, "go depth 40", "stop", "quit"}));
}

// Each command runs against a fresh worker. The polite engine quits when told, so stderr stays
// empty and no process remains.
TEST_F(Worker, StopAndExitAnswerWithTheirFlag) {
    for (const char* command : {"STOP", "EXIT"}) {
        SCOPED_TRACE(command);
        start(polite_engine());
        EngineSender commands = ready();
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(commands.send(command));
        const auto stop = stopped();
        ASSERT_TRUE(stop);
        EXPECT_EQ(stop->window_closing, std::string(command) == "EXIT");
        finished();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");  // it left when told
        EXPECT_EQ(test::child_processes(), std::vector<pid_t>{});
        // Clearing resets the cursor so the next round's ready() reads the new worker's messages.
        inbox.clear();
    }
}

// Three FENs the worker must refuse: a board with no pieces, text that is no FEN, and a valid FEN
// with a newline and quit after it. The single quit in the log shows the last one never reached
// the engine as a second command.
TEST_F(Worker, SendsNothingToTheEngineThatOurFenReaderRefuses) {
    start(polite_engine());
    EngineSender commands = ready();
    ::testing::internal::CaptureStderr();
    const std::string start_fen(chess::Position::kStartFen);
    for (const std::string& bad :
         {std::string("8/8/8/8/8/8/8/8 w - - 0 1"), std::string("not a fen"), start_fen + "\nquit"})
        ASSERT_TRUE(commands.send(bad));
    // A good position after them goes through: the three were skipped, not fatal.
    const std::string good = "4k3/8/8/8/8/8/8/4K2R w K - 0 1";
    ASSERT_TRUE(commands.send(good));
    ASSERT_TRUE(commands.send("STOP"));
    ASSERT_TRUE(stopped());
    finished();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    // One stderr line per refused FEN; the polite engine's quit adds nothing there.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 3) << errors;
    EXPECT_NE(errors.find("Position not sent to the engine: invalid FEN"), std::string::npos) << errors;
    const Strings lines = log_lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "position fen " + good), 1);
    // Only the start position and the good one were sent.
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(), [](const auto& l) { return l.starts_with("position"); }),
        2);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "quit"), 1);  // only the stop's
}

// The start FEN is checked before the engine is launched. The stop reports no closing window,
// since the player asked for none.
TEST_F(Worker, RefusesABadStartPositionWithoutStartingTheEngine) {
    ::testing::internal::CaptureStderr();
    start(polite_engine(), "8/8/8/8/8/8/8/8 w - - 0 1");
    const auto stop = stopped();
    ASSERT_TRUE(stop);
    EXPECT_FALSE(stop->window_closing);
    finished();
    // rfind with position 0 tests that stderr begins with the message.
    EXPECT_EQ(::testing::internal::GetCapturedStderr().rfind("Engine not started: invalid FEN", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(log()));  // the engine never ran
}

// The limit goes into the go command. A limit holding a newline is replaced as a whole by depth
// 40, so the log shows one "go depth 40" and a single quit, the stop's own.
TEST_F(Worker, ALimitWithControlCharactersBecomesDepth40) {
    ::testing::internal::CaptureStderr();
    start(polite_engine(), std::string(chess::Position::kStartFen), "depth 5\nquit");
    EngineSender commands = ready();
    ASSERT_TRUE(commands.send("STOP"));
    ASSERT_TRUE(stopped());
    finished();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "The engine limit holds control characters; using \"depth 40\" instead\n");
    const Strings lines = log_lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "go depth 40"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "quit"), 1);
}

// A path that does not exist. stderr gets the system error text, while failure gets a sentence for
// the player naming the path.
TEST_F(Worker, AnEngineThatCannotStartIsReported) {
    ::testing::internal::CaptureStderr();
    start((folder.path() / "missing").string());
    const auto stop = stopped();
    ASSERT_TRUE(stop);
    EXPECT_FALSE(stop->window_closing);
    finished();
    EXPECT_EQ(
        ::testing::internal::GetCapturedStderr(),
        "Failed to start engine: " + (folder.path() / "missing").string() + ": No such file or directory\n");
    EXPECT_EQ(stop->failure, "The engine could not be started. The file " +
                                 (folder.path() / "missing").string() + " does not exist.");
}

// A file that exists but is not executable gets its own failure text. stderr is captured only to
// keep it out of the test output.
TEST_F(Worker, AFileThatIsNotExecutableIsReported) {
    const auto plain = folder.path() / "plain";
    test::write_file(plain, "uci\n");
    ::testing::internal::CaptureStderr();
    start(plain.string());
    const auto stop = stopped();
    ASSERT_TRUE(stop);
    finished();
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(stop->failure,
              "The engine could not be started. The file " + plain.string() + " is not executable.");
}

// Handshake failures: the abort line, the stop, StopEngine(false) with what happened, and the worker's
// run returns.
TEST_F(Worker, AHandshakeThatFailsAbortsTheStart) {
    struct Case {
        const char* name;
        std::string body;
        const char* errors;
        const char* failure;  // what the player is told, up to what the engine happened to write
    };
    // Each body fails a different handshake step. errors is the full stderr: the abort line
    // always, plus the deadline and kill lines for the two engines that keep running after the
    // abort. failure is matched as a prefix, since the chatter case appends what the engine wrote.
    const Case cases[] = {
        {"never answers, ignores quit", "trap '' TERM INT HUP; exec sleep 600\n",
         "Engine took too long to start, aborting...\nError: deadline has elapsed\n"
         "Engine didn't quit, killing the process now... \n",
         "The engine gave no \"uciok\" within 7 seconds."},
        {"dies after uci", "read -r line; kill -SEGV $$\n", "Engine took too long to start, aborting...\n",
         "The engine crashed (signal 11, Segmentation fault) while starting."},
        {"exits after uci", "read -r line; exit 2\n", "Engine took too long to start, aborting...\n",
         "The engine exited (exit code 2) while starting."},
        {"talks without end instead of uciok", "read -r line; while :; do echo 'id name chatter'; done\n",
         "Engine took too long to start, aborting...\nError: deadline has elapsed\n"
         "Engine didn't quit, killing the process now... \n",
         "The engine gave no \"uciok\" within 7 seconds. It wrote "},
        {"never ready", "while IFS= read -r line; do [ \"$line\" = uci ] && echo uciok; done\n",
         "Engine took too long to start, aborting...\n", "The engine gave no \"readyok\" within 7 seconds."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing first makes the size check below count this case's messages only.
        inbox.clear();
        ::testing::internal::CaptureStderr();
        start(engine(c.body));
        const auto stop = stopped();
        ASSERT_TRUE(stop);
        EXPECT_FALSE(stop->window_closing);
        EXPECT_TRUE(stop->failure.starts_with(c.failure)) << stop->failure;
        finished();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.errors);
        EXPECT_EQ(test::child_processes(), std::vector<pid_t>{});
        const auto all = inbox.all();
        EXPECT_EQ(all.size(), 1u);  // no EngineReady, no analysis
    }
}

// The engine's "bestmove" answers the searches in order: only the answer to the last one is passed
// on, with the position it was searched for.
TEST_F(Worker, TheEnginesAnswerBelongsToTheLastSearch) {
    // The engine answers every stop with bestmove a2a3, and every go after the first with bestmove
    // g8f6. Sending after_e4 makes the worker send stop, position and go. So a2a3 answers the
    // stopped start-position search, and g8f6 answers the new one.
    start(
        engine("while IFS= read -r line; do case \"$line\" in\n"
               "  uci) echo uciok ;; isready) echo readyok ;;\n"
               "  stop) echo 'bestmove a2a3' ;;\n"
               "  go*) [ -n \"$searched\" ] && echo 'bestmove g8f6'; searched=1 ;;\n"
               "  quit) exit 0 ;;\n"
               "esac; done\n"));
    EngineSender commands = ready();
    const std::string after_e4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
    ASSERT_TRUE(commands.send(after_e4));
    std::vector<std::string> answers;
    // The predicate records each final move it meets and returns at the first. Expecting only g8f6
    // shows a2a3 was never passed on.
    const auto answered = inbox.next<msg::EngineOutput>([&](const auto& o) {
        if (o.analysis.final_move) answers.push_back(*o.analysis.final_move + " " + o.analysis.fen);
        return o.analysis.final_move.has_value();
    });
    ASSERT_TRUE(answered);
    EXPECT_EQ(answers, Strings{"g8f6 " + after_e4});
    ASSERT_TRUE(commands.send("STOP"));
    ASSERT_TRUE(stopped());
    finished();
}

// On its first go the engine prints one line and kills itself. The worker must notice the output
// ended, report a crash with the signal, and return.
TEST_F(Worker, AnEngineThatDiesWhileAnalysingTurnsTheWorkerOff) {
    ::testing::internal::CaptureStderr();
    start(polite_engine("echo 'info depth 1 score cp 20 pv e2e4'; kill -SEGV $$"));
    EngineSender commands = ready();
    const auto stop = stopped();
    ASSERT_TRUE(stop);
    EXPECT_FALSE(stop->window_closing);
    finished();  // the run returns: no spinning on the ended output
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "The engine's output ended; the engine is stopped\n");
    EXPECT_EQ(stop->failure, "The engine crashed (signal 11, Segmentation fault).");
    // The command queue closes with the worker, so a send now fails.
    EXPECT_FALSE(commands.send(chess::Position::kStartFen.data()));
}

// A close request whose "EXIT" reached the queue just as the engine went is still answered.
TEST_F(Worker, AnExitQueuedWhenTheEngineDiesStillClosesTheWindow) {
    // A marker file: the first go creates it, the second finds it and the engine kills itself.
    const std::string second = (folder.path() / "second-go").string();
    // The engine dies on its second "go".
    start(polite_engine("[ -e '" + second + "' ] && kill -SEGV $$; : > '" + second + "'"));
    EngineSender commands = ready();
    ::testing::internal::CaptureStderr();
    // This position causes the second go. EXIT follows at once, so it sits in the queue while the
    // engine dies.
    ASSERT_TRUE(commands.send("4k3/8/8/8/8/8/8/4K2R w K - 0 1"));
    ASSERT_TRUE(commands.send("EXIT"));
    const auto stop = stopped();
    ASSERT_TRUE(stop);
    finished();
    ::testing::internal::GetCapturedStderr();
    // The crash did not swallow the close request.
    EXPECT_TRUE(stop->window_closing);
}

// Engines that talk too much or too long never starve the commands.
TEST_F(Worker, TalkativeEnginesStillTakeCommands) {
    // Two ways an engine can keep the worker's reading busy: endless short lines, and one line
    // that never ends. Three outputs must arrive and STOP must still be handled. The engine is
    // then killed because it never reads quit.
    struct Case {
        const char* name;
        std::string on_go;
    };
    const Case cases[] = {
        {"floods without a pause",
         "while :; do echo 'info depth 5 multipv 1 score cp 17 nodes 1 pv e2e4 e7e5'; done"},
        {"one line without end",
         "printf 'info depth 1 score cp 5 pv '; while :; do printf 'e2e4 e7e5 '; done"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        inbox.clear();
        start(polite_engine(c.on_go));
        EngineSender commands = ready();
        // Outputs must keep coming while the engine floods, not only after it pauses.
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(inbox.next<msg::EngineOutput>());
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(commands.send("STOP"));
        const auto stop = stopped();
        ASSERT_TRUE(stop);
        EXPECT_FALSE(stop->window_closing);
        finished();
        // Busy writing, neither engine read its "quit".
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "Error: deadline has elapsed\nEngine didn't quit, killing the process now... \n");
        EXPECT_EQ(test::child_processes(), std::vector<pid_t>{});
    }
}

TEST_F(Worker, SkipsLinesItCannotUse) {
    // A line of 150 kB, a variation number past 256, then two lines it can use.
    start(polite_engine(
        "printf 'info depth 1 score cp 5 pv '; i=0; while [ $i -lt 15000 ]; do printf 'e2e4 e7e5 '; "
        "i=$((i+1)); done; echo; echo 'info depth 1 multipv 999999999 score cp 9 pv e2e4'; "
        "echo 'info depth 2 multipv 2 score cp 7 pv d2d4'; echo 'info depth 2 score cp 33 pv g1f3'"));
    // The oversized line and the line with an out-of-range variation are dropped; the two good
    // lines are published.
    EngineSender commands = ready();
    const auto output =
        inbox.next<msg::EngineOutput>([](const auto& o) { return o.analysis.eval_text.has_value(); });
    ASSERT_TRUE(output);
    // The line without multipv lands in slot one and sets the evaluation. The multipv 2 line fills
    // slot two with 0.07.
    EXPECT_EQ(
        output->analysis,
        (EngineAnalysis{
            "0.33", "g1f3", {"0.33 | g1f3", "0.07 | d2d4", ""}, std::string(chess::Position::kStartFen)}));
    ASSERT_TRUE(commands.send("STOP"));
    ASSERT_TRUE(stopped());
    finished();
    // In the parsing test multipv 5 grows the list, but here every output keeps three lines, so
    // the 999999999 line added no slot.
    for (const Message& m : inbox.all()) {
        if (const auto* o = std::get_if<msg::EngineOutput>(&m)) {
            EXPECT_EQ(o->analysis.pv_lines.size(), 3u);
        }
    }
}

// Dropped in any state, the worker ends and its engine is gone.
TEST_F(Worker, ADroppedWorkerLeavesNoProcess) {
    // Dropped mid-handshake, mid-analysis and mid-flood: in each case stop() must end run and the
    // engine without any StopEngine message.
    struct Case {
        const char* name;
        std::string body;
        bool handshakes;
    };
    const Case cases[] = {
        {"during the handshake", "trap '' TERM INT HUP; exec sleep 600\n", false},
        {"while analysing", test::uci_engine_body(log()), true},
        {"while flooding", test::uci_engine_body(log(), "while :; do echo 'info score cp 1 pv e2e4'; done"),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        inbox.clear();
        start(engine(c.body));
        if (c.handshakes) {
            ready();
        } else {
            // There is no handshake to wait for, so the test waits for the engine process to exist
            // before dropping the worker.
            ASSERT_TRUE(test::wait_for_children(1));
        }
        stop();
        EXPECT_EQ(test::child_processes(), std::vector<pid_t>{});
        // A zero wait is enough. After join no message can still arrive, and next checks the
        // stored ones before waiting.
        EXPECT_FALSE(inbox.next<msg::StopEngine>(0ms));  // a drop is not a stop the state hears of
    }
}

}  // namespace
}  // namespace velmora
