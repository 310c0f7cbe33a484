/*
 * Exercises the runtime loop through HeadlessRunner, driving a small message program. update logs
 * each message and, for Go, calls whatever task factory the test stored in State::tasks under that
 * name. subscription turns State::listed into subscriptions built by State::make. Tests post or
 * send messages, then settle or wait, so that answers from jobs, streams, actions and workers come
 * back through update into the log that the assertions read. Log order, thread ids, atomics and
 * the Probe, Flood and Scanner recorders show where and when each task ran, how back-pressure and
 * shutdown end workers, and how failures in jobs, update and view are reported on stderr.
 */
#include "runtime/loop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "runtime/channel.h"
#include "runtime/headless.h"
#include "support.h"

namespace velmora::runtime {
namespace {

using ::testing::ElementsAre;
using testing::poll_until;
using ::testing::UnorderedElementsAre;

// A tiny program of the test's own: every message is logged by `update`, which returns whatever
// task the test has put under the message's name.
namespace msg {
// Asks update to call the factory stored under name; a name with no factory yields no task.
struct Go {
    std::string name;
};
// Logged verbatim by update; every task in these tests answers with a Note, so its text lands in
// the log.
struct Note {
    std::string text;
};
// Replaces State::listed wholesale, duplicates included, so the next subscription pass sees
// exactly these ids.
struct Listen {
    std::vector<std::string> ids;
};
}  // namespace msg
using Msg = std::variant<msg::Go, msg::Note, msg::Listen>;

// Model of the test program; tests reach it through runner.state() between messages to install
// task factories and the make function.
struct State {
    // Read by the assertions in order; "go X" and "returned X" bracket the factory call, so an
    // answer logged between them would have been handled inside update itself.
    std::vector<std::string> log;
    std::map<std::string, std::function<Task<Msg>()>> tasks;  // Go{name} starts tasks[name]()
    std::vector<std::string> listed;                          // subscription ids
    // Builds the subscription for one listed id; tests that never list anything leave it empty,
    // since subscription calls it only for listed ids.
    std::function<Subscription<Msg>(const std::string&)> make;
};

// Runs on the loop's thread for each message. Go and Note return early, so anything reaching the
// final get is a Listen. Logging both before and after the factory call lets tests prove that task
// answers arrive only after "returned".
Task<Msg> update(State& s, Msg m) {
    if (auto* go = std::get_if<msg::Go>(&m)) {
        s.log.push_back("go " + go->name);
        auto it = s.tasks.find(go->name);
        // An unknown name gives Task::none(), so go("unknown") logs just its two bracketing lines.
        Task<Msg> t = it == s.tasks.end() ? Task<Msg>::none() : it->second();
        s.log.push_back("returned " + go->name);
        return t;
    }
    if (auto* note = std::get_if<msg::Note>(&m)) {
        s.log.push_back(note->text);
        return Task<Msg>::none();
    }
    s.listed = std::get<msg::Listen>(m).ids;
    return Task<Msg>::none();
}

// One subscription per entry of listed, in order and duplicates included; the identity tests below
// show the loop matching them to running workers by id.
Subscriptions<Msg> subscription(const State& s) {
    Subscriptions<Msg> subs;
    for (const auto& id : s.listed) subs.push_back(s.make(id));
    return subs;
}

using Runner = HeadlessRunner<State, Msg>;
// Pairs update and subscription for every Runner built in this file.
Runner::Functions functions() {
    return {update, subscription};
}

// Wraps text in the Msg variant so tasks and callbacks can return it directly.
Msg note(std::string text) {
    return msg::Note{std::move(text)};
}
Msg go(std::string name) {
    return msg::Go{std::move(name)};
}

// Used as a wait predicate: true once any log entry equals text exactly.
bool logged(const State& s, const std::string& text) {
    return std::find(s.log.begin(), s.log.end(), text) != s.log.end();
}

// The job waits until start_returned is set, and the test sets it only after process() has
// returned. Had the job run in place, process() would block until poll_until gave up, and the log
// would read "answer inside start".
TEST(Loop, JobRunsOffTheMainThreadAndAnswersAfterUpdateReturned) {
    const auto main_thread = std::this_thread::get_id();
    std::atomic<bool> start_returned{false};
    std::thread::id job_thread;
    Runner runner(State{}, functions());
    runner.state().tasks["job"] = [&] {
        return Task<Msg>::job(
            [&](std::stop_token) {
                job_thread = std::this_thread::get_id();
                // Had start() run the job in place, start() could not have returned yet.
                bool after = poll_until([&] { return start_returned.load(); });
                return note(after ? "answer after start" : "answer inside start");
            },
            note("job failed"));
    };

    runner.loop().post(go("job"));
    // handled counts only the Go message; the job's answer cannot be among them while
    // start_returned is still false.
    ASSERT_EQ(runner.loop().process().handled, 1u);
    start_returned = true;
    // settle comes back true here only once the job's answer has been handled.
    ASSERT_TRUE(runner.settle());

    EXPECT_THAT(runner.state().log, ElementsAre("go job", "returned job", "answer after start"));
    EXPECT_NE(job_thread, main_thread);
}

// Each kind of task in a batch, a nested batch included, must deliver its message, while
// Task::none contributes nothing. Arrival order across members is not promised, so only the
// stream's two sends are checked against each other.
TEST(Loop, BatchDeliversEveryMember) {
    Runner runner(State{}, functions());
    runner.state().tasks["batch"] = [] {
        return Task<Msg>::batch({
            Task<Msg>::done(note("done")),
            Task<Msg>::none(),
            Task<Msg>::job([](std::stop_token) { return note("job"); }, note("job failed")),
            Task<Msg>::blocking([](std::stop_token) { return note("blocking"); }, note("blocking failed")),
            Task<Msg>::deferred([] { return Task<Msg>::done(note("deferred")); }),
            Task<Msg>::action([](Host&) -> std::optional<Msg> { return note("action"); }),
            Task<Msg>::stream([](std::stop_token, const Sink<Msg>& sink) {
                sink.send(note("stream 1"));
                sink.send(note("stream 2"));
            }),
            Task<Msg>::batch({Task<Msg>::done(note("inner 1")), Task<Msg>::done(note("inner 2"))}),
        });
    };
    runner.send(go("batch"));

    // Skips "go batch" and "returned batch"; the test reads the log right after send, relying on
    // every answer having been handled by then.
    std::vector<std::string> answers(runner.state().log.begin() + 2, runner.state().log.end());
    EXPECT_THAT(answers, UnorderedElementsAre("done", "job", "blocking", "deferred", "action", "stream 1",
                                              "stream 2", "inner 1", "inner 2"));
    // Position of a text in arrival order; a text that never arrived gives answers.size().
    auto at = [&](const char* t) { return std::find(answers.begin(), answers.end(), t) - answers.begin(); };
    EXPECT_LT(at("stream 1"), at("stream 2"));
}

// One throwing function serves both a job and a blocking task. Each reports to stderr and then
// delivers the fallback message its task was built with, while the other batch member still
// answers normally.
TEST(Loop, JobThatThrowsAnswersWithTheFailureItsTaskNames) {
    Runner runner(State{}, functions());
    auto boom = [](std::stop_token) -> Msg { throw std::runtime_error("boom\nsecond line"); };
    runner.state().tasks["throws"] = [&] {
        return Task<Msg>::batch({Task<Msg>::job(boom, note("job failed")),
                                 Task<Msg>::blocking(boom, note("blocking failed")),
                                 Task<Msg>::done(note("other"))});
    };
    ::testing::internal::CaptureStderr();
    runner.loop().post(go("throws"));
    EXPECT_TRUE(runner.settle());
    const std::string errors = ::testing::internal::GetCapturedStderr();
    // Exactly two reports, one per throwing task; the newline inside the exception text is printed
    // as a space, so each report stays on one line.
    EXPECT_EQ(errors, "velmora: a job failed: boom second line\nvelmora: a job failed: boom second line\n");
    std::vector<std::string> answers(runner.state().log.begin() + 2, runner.state().log.end());
    EXPECT_THAT(answers, UnorderedElementsAre("job failed", "blocking failed", "other"));
}

// map<Msg> must route every kind of Task<Child> result through wrap: a done value, a job's result,
// a blocking task's fallback, a deferred task's result, both stream sends and an action's answer.
// The action must still reach the host.
TEST(Loop, MapWrapsEveryKindOfTask) {
    struct Child {
        std::string text;
    };
    // Returns a msg::Note, which map<Msg> then stores as the Msg variant.
    auto wrap = [](Child c) { return msg::Note{"wrapped " + c.text}; };
    Runner runner(State{}, functions());
    runner.state().tasks["map"] = [&] {
        // Only the blocking task uses this, so "wrapped blocking failed" shows that fallbacks pass
        // through wrap as well.
        auto fails = [](std::stop_token) -> Child { throw std::runtime_error("no"); };
        Task<Child> inner = Task<Child>::batch({
            Task<Child>::done(Child{"done"}),
            Task<Child>::job([](std::stop_token) { return Child{"job"}; }, Child{"job failed"}),
            Task<Child>::blocking(fails, Child{"blocking failed"}),
            Task<Child>::deferred([] { return Task<Child>::done(Child{"deferred"}); }),
            Task<Child>::stream([](std::stop_token, const Sink<Child>& sink) {
                sink.send(Child{"sent"});
                // try_send into a sink this far from full is expected to be accepted; "wrapped
                // tried" in the log depends on it.
                sink.try_send(Child{"tried"});
            }),
            Task<Child>::action([](Host& h) -> std::optional<Child> {
                h.write_clipboard("from child");
                return Child{"action"};
            }),
        });
        // Called on an rvalue, so inner is consumed into the mapped task.
        return std::move(inner).map<Msg>(wrap);
    };
    runner.send(go("map"));

    std::vector<std::string> answers(runner.state().log.begin() + 2, runner.state().log.end());
    EXPECT_THAT(answers,
                UnorderedElementsAre("wrapped done", "wrapped job", "wrapped blocking failed",
                                     "wrapped deferred", "wrapped sent", "wrapped tried", "wrapped action"));
    EXPECT_THAT(runner.host().clipboard, ElementsAre("from child"));
}

// Host actions run on the main thread. The exact ElementsAre shows that those with a callback
// answer in batch order. resize, maximize, clipboard, font and close answer nothing and are
// checked through what FakeHost recorded.
TEST(Loop, ActionsRunOnTheMainThreadAgainstTheHostAndAnswerAsMessages) {
    const auto main_thread = std::this_thread::get_id();
    std::vector<std::thread::id> answer_threads;
    Runner runner(State{}, functions());
    FakeHost& host = runner.host();
    host.window_id = 7;
    host.screenshot_answer = Screenshot{{1, 2, 3, 4, 5, 6, 7, 8}, 2, 1, 2.0f};
    host.file_answers = {std::string("/tmp/game.pgn")};  // the second dialog finds none: cancelled
    // The expected "1 zone palette" follows from the query point (210, 10) lying only in the
    // second rectangle.
    host.zones = {{"board", {0, 0, 100, 100}}, {"palette", {200, 0, 50, 50}}};

    // Records the calling thread so the test can check that every callback ran on the main thread.
    auto answer = [&](std::string text) {
        answer_threads.push_back(std::this_thread::get_id());
        return std::optional<Msg>(note(std::move(text)));
    };
    runner.state().tasks["actions"] = [&] {
        // The two dialogs differ in kind, filters and suggested name so each can be told apart in
        // host.dialogs.
        FileDialog open{FileDialog::Kind::Open, "Open", {{"PGN files", {"pgn"}}}, ""};
        FileDialog save{FileDialog::Kind::Save, "Save", {}, "game.pgn"};
        return Task<Msg>::batch({
            resize_window<Msg>(800, 600),
            maximize_window<Msg>(true),
            write_clipboard<Msg>("https://lichess.org/training/abc"),
            load_font<Msg>({1, 2, 3}),
            is_maximized<Msg>([&](bool m) { return answer(m ? "maximized" : "normal"); }),
            latest_window_id<Msg>([&](std::optional<std::uint64_t> id) {
                return answer(id ? "window " + std::to_string(*id) : "no window");
            }),
            screenshot<Msg>([&](Screenshot s) {
                return answer("shot " + std::to_string(s.width) + "x" + std::to_string(s.height));
            }),
            pick_file<Msg>(open,
                           [&](std::optional<std::string> p) { return answer(p.value_or("cancelled")); }),
            pick_file<Msg>(save,
                           [&](std::optional<std::string> p) { return answer(p.value_or("cancelled")); }),
            find_drop_zones<Msg>(210, 10,
                                 [&](std::vector<DropZone> z) {
                                     return answer(std::to_string(z.size()) + " zone " +
                                                   (z.empty() ? "" : z.front().widget_id));
                                 }),
            close_window<Msg>(),
        });
    };
    runner.send(go("actions"));

    // "window 7" comes from host.window_id and "shot 2x1" from the screenshot's width and height.
    // The save dialog finds file_answers used up, so its path is empty and reads "cancelled".
    EXPECT_THAT(runner.state().log, ElementsAre("go actions", "returned actions", "maximized", "window 7",
                                                "shot 2x1", "/tmp/game.pgn", "cancelled", "1 zone palette"));
    for (auto id : answer_threads) EXPECT_EQ(id, main_thread);
    EXPECT_TRUE(host.closed);
    EXPECT_THAT(host.resizes, ElementsAre(std::pair(800.0f, 600.0f)));
    EXPECT_THAT(host.maximize_calls, ElementsAre(true));
    EXPECT_THAT(host.clipboard, ElementsAre("https://lichess.org/training/abc"));
    EXPECT_THAT(host.fonts, ElementsAre(std::vector<std::uint8_t>{1, 2, 3}));
    ASSERT_EQ(host.dialogs.size(), 2u);
    EXPECT_EQ(host.dialogs[0].title, "Open");
    EXPECT_EQ(host.dialogs[1].suggested_name, "game.pgn");
    EXPECT_THAT(host.drop_zone_queries, ElementsAre(std::pair(210.0f, 10.0f)));
}

// When the host has no screenshot to give, the callback is never called, so nothing follows
// "returned shot".
TEST(Loop, ScreenshotThatFailsGivesNoAnswer) {
    Runner runner(State{}, functions());
    runner.state().tasks["shot"] = [] {
        return screenshot<Msg>([](Screenshot) { return std::optional<Msg>(note("shot")); });
    };
    runner.send(go("shot"));  // the fake host has no screenshot to give
    EXPECT_THAT(runner.state().log, ElementsAre("go shot", "returned shot"));
}

// Records what each subscription worker saw, from the workers' threads.
struct Probe {
    // Guards all three maps, which worker threads write while the test thread reads.
    std::mutex mutex;
    std::map<std::string, int> starts;
    std::map<std::string, int> stops;
    std::map<std::string, std::stop_token> tokens;  // of the latest worker of each id

    // operator[] inserts zero for an unseen id, so an id that never started reads 0 here and in
    // stopped.
    int started(const std::string& id) {
        std::lock_guard lock(mutex);
        return starts[id];
    }
    int stopped(const std::string& id) {
        std::lock_guard lock(mutex);
        return stops[id];
    }
    // at() throws for an id with no recorded worker, so this is called only after that id's worker
    // is known to have started.
    bool stop_requested(const std::string& id) {
        std::lock_guard lock(mutex);
        return tokens.at(id).stop_requested();
    }

    // A worker that reports its start, then waits for its stop token.
    Subscription<Msg> make(const std::string& id) {
        // Start count and token are recorded under the lock before the worker sends "started id",
        // so once that text is in the log, stop_requested(id) can be read. The stop count is taken
        // only after the wait below wakes.
        return worker<Msg>(id, [this, id](std::stop_token token, const Sink<Msg>& sink) {
            {
                std::lock_guard lock(mutex);
                ++starts[id];
                tokens[id] = token;
            }
            sink.send(note("started " + id));
            std::mutex m;
            std::condition_variable_any cv;
            std::unique_lock lock(m);
            // The predicate is always false, so this returns only when stop is requested on the
            // token.
            cv.wait(lock, token, [] { return false; });
            std::lock_guard guard(mutex);
            ++stops[id];
        });
    }
};

TEST(Loop, SubscriptionsAreKeptStartedAndStoppedByIdentity) {
    Probe probe;
    State state;
    state.make = [&](const std::string& id) { return probe.make(id); };
    Runner runner(std::move(state), functions());
    auto count = [&](const std::string& text) {
        const auto& log = runner.state().log;
        return std::count(log.begin(), log.end(), text);
    };

    // Waits on the log rather than the probe, so both "started" messages have also been handled by
    // update.
    runner.send(msg::Listen{{"engine:a", "download"}});
    ASSERT_TRUE(
        runner.wait_until([&] { return count("started engine:a") == 1 && count("started download") == 1; },
                          std::chrono::seconds(10)));

    // Listed again unchanged: the running workers are left alone.
    runner.send(msg::Listen{{"engine:a", "download"}});
    // An unrelated message must not disturb the running workers either.
    runner.send(note("unrelated"));
    EXPECT_FALSE(probe.stop_requested("engine:a"));
    EXPECT_FALSE(probe.stop_requested("download"));
    EXPECT_EQ(probe.started("engine:a"), 1);

    // A changed identity is a different source: the old worker is stopped, a new one starts.
    runner.send(msg::Listen{{"engine:b", "download"}});
    // Stop has already been requested on the old worker by the time send returns, while the new
    // worker's start has to be waited for.
    EXPECT_TRUE(probe.stop_requested("engine:a"));
    EXPECT_TRUE(runner.wait_until([&] { return count("started engine:b") == 1; }, std::chrono::seconds(10)));
    // The worker counts its stop on its own thread after waking, so the count is polled.
    EXPECT_TRUE(poll_until([&] { return probe.stopped("engine:a") == 1; }));
    EXPECT_FALSE(probe.stop_requested("download"));

    // Dropped: stopped; listed once more: a fresh worker.
    runner.send(msg::Listen{{"engine:b"}});
    // Removing an id requests its stop during the send, as replacing one did.
    EXPECT_TRUE(probe.stop_requested("download"));
    EXPECT_TRUE(poll_until([&] { return probe.stopped("download") == 1; }));
    runner.send(msg::Listen{{"engine:b", "download"}});
    EXPECT_TRUE(runner.wait_until([&] { return count("started download") == 2; }, std::chrono::seconds(10)));
    // engine:b stayed listed through every later change, so its single worker was never stopped or
    // restarted.
    EXPECT_EQ(probe.started("engine:b"), 1);
    EXPECT_EQ(probe.stopped("engine:b"), 0);
}

// Listing "x" twice runs a single worker. shutdown stops it and waits for it, so both counts are
// final when read.
TEST(Loop, DuplicateIdsInOneListRunOneWorker) {
    Probe probe;
    State state;
    state.make = [&](const std::string& id) { return probe.make(id); };
    Runner runner(std::move(state), functions());
    runner.send(msg::Listen{{"x", "x"}});
    ASSERT_TRUE(
        runner.wait_until([&](const State& s) { return logged(s, "started x"); }, std::chrono::seconds(10)));
    // Returns only after the worker has counted its stop, which is why no poll is needed below.
    runner.loop().shutdown();
    EXPECT_EQ(probe.started("x"), 1);
    EXPECT_EQ(probe.stopped("x"), 1);
}

// While listed, a listener sees every event with its capture status, captured ones included, and
// decides whether to answer. After Listen{{}} unlists it, the second CloseRequested reaches
// nobody.
TEST(Loop, ListenersHearEventsWithTheirCaptureStatusWhileListed) {
    std::vector<std::pair<std::size_t, Capture>> heard;
    State state;
    state.make = [&](const std::string& id) {
        return listen<Msg>(id, [&, id](const Event& e, Capture c) -> std::optional<Msg> {
            // Records the Event variant's alternative index, later compared with the index of
            // default-built events.
            heard.emplace_back(e.index(), c);
            // Captured events reach the listener but produce no message here, so only the ignored
            // close is logged.
            if (c == Capture::Captured) return std::nullopt;
            return note(id + " heard " + std::to_string(e.index()));
        });
    };
    Runner runner(std::move(state), functions());
    runner.send(msg::Listen{{"events"}});

    runner.event(event::KeyPressed{event::Key::Left, "", false, false, false}, Capture::Captured);
    // Sent with no capture status, the event arrives as Capture::Ignored, as the expected pairs
    // below show.
    runner.event(event::CloseRequested{});
    runner.send(msg::Listen{{}});
    runner.event(event::CloseRequested{});

    // Default-built events supply only the alternative indices; their field values play no part in
    // index().
    const Event close = event::CloseRequested{};
    const Event key = event::KeyPressed{};
    EXPECT_THAT(heard, ElementsAre(std::pair(key.index(), Capture::Captured),
                                   std::pair(close.index(), Capture::Ignored)));
    EXPECT_THAT(runner.state().log, ElementsAre("events heard " + std::to_string(close.index())));
}

// A worker that sends as fast as it can: the sink lets 100 wait, then holds it.
struct Flood {
    // Counts sends the sink accepted; it holds at the capacity while nothing is processed.
    std::atomic<int> sent{0};
    // Set just after the try_send made with exactly kSinkCapacity messages waiting; try_accepted
    // keeps that try_send's result.
    std::atomic<bool> tried{false};
    std::atomic<bool> try_accepted{false};
    // Set when send returns false, which also ends the worker early.
    std::atomic<bool> refused{false};

    // At i == kSinkCapacity the worker has had that many messages accepted. In tests that process
    // nothing yet, try_send should refuse at once, and send then blocks until room appears or the
    // worker is dropped.
    Subscription<Msg> make(int total) {
        return worker<Msg>("flood", [this, total](std::stop_token, const Sink<Msg>& sink) {
            for (int i = 0; i < total; ++i) {
                if (i == static_cast<int>(kSinkCapacity)) {
                    try_accepted = sink.try_send(note("tried"));
                    tried = true;
                }
                if (!sink.send(note("flood " + std::to_string(i)))) {
                    refused = true;
                    return;
                }
                ++sent;
            }
        });
    }
};

// With 150 to send and nothing processed, the worker halts at 100 accepted: try_send is refused
// and send holds it. Processing then frees room, and all 150 arrive in order with no refusal.
TEST(Loop, SinkHoldsAWorkerOnceAHundredMessagesWait) {
    Flood flood;
    State state;
    state.make = [&](const std::string&) { return flood.make(150); };
    state.listed = {"flood"};
    Runner runner(std::move(state), functions());

    runner.loop().sync_subscriptions();  // started, but nothing is processed yet
    ASSERT_TRUE(poll_until([&] { return flood.tried.load(); }));
    EXPECT_FALSE(flood.try_accepted);
    // Gives a held worker time to overrun; a count above 100 here would mean the sink accepted
    // more than its capacity.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(flood.sent, 100);

    // Processing makes room; the worker runs to its end.
    EXPECT_TRUE(runner.wait_until([&] { return flood.sent == 150; }, std::chrono::seconds(10)));
    EXPECT_TRUE(runner.settle());
    // No Go message is sent in this test, so the log holds exactly the 150 flood messages.
    EXPECT_EQ(runner.state().log.size(), 150u);
    EXPECT_EQ(runner.state().log.front(), "flood 0");
    EXPECT_EQ(runner.state().log.back(), "flood 149");
    EXPECT_FALSE(flood.refused);
}

// Unlisting a worker that is blocked in a full sink makes its send return false, and the 100
// messages it had queued are discarded rather than handled.
TEST(Loop, DroppingAWorkerReleasesItFromAFullSinkAndDropsWhatItQueued) {
    Flood flood;
    State state;
    state.make = [&](const std::string&) { return flood.make(1000); };
    state.listed = {"flood"};
    Runner runner(std::move(state), functions());

    runner.loop().sync_subscriptions();
    ASSERT_TRUE(poll_until([&] { return flood.sent == 100; }));
    // Clearing listed directly and syncing drops the subscription without any message going
    // through update.
    runner.state().listed.clear();
    runner.loop().sync_subscriptions();
    EXPECT_TRUE(poll_until([&] { return flood.refused.load(); }));
    EXPECT_EQ(flood.sent, 100);
    EXPECT_TRUE(runner.settle());
    EXPECT_TRUE(runner.state().log.empty());  // its hundred messages never reach update
}

// shutdown must stop both a subscription worker and a stream blocked on a full queue, and wait for
// both: right after it returns, the stream has seen a refused send and the worker's stop is
// counted.
TEST(Loop, ShutdownStopsWorkersAndStreamsAndWaitsForThem) {
    Probe probe;
    std::atomic<bool> stream_refused{false};
    State state;
    state.make = [&](const std::string& id) { return probe.make(id); };
    state.listed = {"engine"};
    state.tasks["stream"] = [&] {
        return Task<Msg>::stream([&](std::stop_token, const Sink<Msg>& sink) {
            for (int i = 0; i < 1000; ++i) {
                if (!sink.send(note("chunk"))) {
                    stream_refused = true;
                    return;
                }
            }
        });
    };
    Runner runner(std::move(state), functions());
    runner.loop().sync_subscriptions();
    runner.loop().post(go("stream"));
    runner.loop().process();  // starts the stream, which fills its share of the queue

    ASSERT_TRUE(poll_until([&] { return probe.started("engine") == 1; }));
    runner.loop().shutdown();
    EXPECT_TRUE(stream_refused);
    EXPECT_EQ(probe.stopped("engine"), 1);
    // Nothing the stream or the worker queued is handled once shutdown has run.
    EXPECT_EQ(runner.loop().process().handled, 0u);
}

// A process() re-entered from inside a host call, as a modal dialog's event loop would do, handles
// nothing and returns at once. The message posted during the dialog then waits its turn behind
// "queued".
TEST(Loop, ProcessCalledFromANestedEventLoopReturnsAtOnce) {
    Runner runner(State{}, functions());
    auto& loop = runner.loop();
    std::optional<bool> nested;
    std::vector<std::string> log_during_dialog;
    // A modal dialog runs the toolkit's event loop, which calls process() again.
    loop.host().pick_file = [&](const FileDialog&) -> std::optional<std::string> {
        loop.post(note("posted during dialog"));
        // nested becomes false because the inner call handled zero messages.
        nested = loop.process().handled > 0;
        // Snapshot taken mid-dialog; "queued" is absent because the outer call is still inside the
        // Go message.
        log_during_dialog = loop.state().log;
        return "/tmp/picked.pgn";
    };
    runner.state().tasks["dialog"] = [] {
        return pick_file<Msg>(FileDialog{}, [](std::optional<std::string> p) -> std::optional<Msg> {
            return note("picked " + p.value_or("nothing"));
        });
    };

    loop.post(go("dialog"));
    loop.post(note("queued"));
    EXPECT_TRUE(runner.settle());

    EXPECT_EQ(nested, false);
    EXPECT_THAT(log_during_dialog, ElementsAre("go dialog", "returned dialog"));
    // "queued" was posted before the dialog ran, "posted during dialog" while it ran, and the pick
    // answer exists only after pick_file returns, hence this order.
    EXPECT_THAT(runner.state().log, ElementsAre("go dialog", "returned dialog", "queued",
                                                "posted during dialog", "picked /tmp/picked.pgn"));
}

// idle turns false as soon as a job is started, even with no message queued, and stays false until
// its answer is handled. Meanwhile a settle with a short timeout reports false.
TEST(Loop, IdleOnlyWhenNothingIsQueuedOrInFlight) {
    std::atomic<bool> release{false};
    Runner runner(State{}, functions());
    auto& loop = runner.loop();
    EXPECT_TRUE(loop.idle());
    loop.start(Task<Msg>::job(
        [&](std::stop_token) {
            poll_until([&] { return release.load(); });
            return note("late");
        },
        note("failed")));
    EXPECT_FALSE(loop.idle());
    EXPECT_FALSE(runner.settle(std::chrono::milliseconds(50)));
    release = true;
    EXPECT_TRUE(runner.settle());
    EXPECT_THAT(runner.state().log, ElementsAre("late"));
}

// Jobs that scan a file over and over until they are asked to stop, as a search through a big
// puzzle file does.
struct Scanner {
    // Read in 4096-byte chunks; a short read at end of file rewinds, so the file's size does not
    // matter.
    std::filesystem::path file;
    std::atomic<int> scanning{0};
    std::atomic<int> saw_stop{0};

    // Each copy reads until its stop token is set, rewinding at end of file, so it holds a pool
    // thread until shutdown. scanning and saw_stop count entries and exits across all copies.
    Task<Msg> job() {
        return Task<Msg>::job(
            [this](std::stop_token stop) {
                ++scanning;
                std::ifstream in(file, std::ios::binary);
                char chunk[4096];
                while (!stop.stop_requested()) {
                    if (!in.read(chunk, sizeof chunk)) {
                        // clear() resets the eof and fail flags; without it the seekg and every
                        // later read would fail.
                        in.clear();
                        in.seekg(0);
                    }
                }
                ++saw_stop;
                return note("scanned");
            },
            note("scan failed"));
    }
};

// Every pool thread is filled with a scanner, ten jobs queue behind them, and a blocking receive
// waits on a channel nobody feeds. shutdown must stop the scanners and the receive, never start
// the queued jobs, and handle no answer afterwards.
TEST(Loop, ClosingDropsQueuedJobsAndStopsTheRunningOnes) {
    test::TempFolder dir;
    Scanner scanner{dir / "puzzles.csv"};
    // Gives the scanners 64 KiB to read.
    std::ofstream(scanner.file) << std::string(1 << 16, 'x');
    std::atomic<int> queued_started{0};
    std::atomic<bool> receiving{false};
    std::atomic<bool> receive_stopped{false};
    auto channel = make_channel<int>(1);  // nobody sends: the receive waits until stopped
    // Held by shared pointer so the blocking lambda can capture it by value.
    auto receiver = std::make_shared<Receiver<int>>(std::move(channel.second));

    Runner runner(State{}, functions());
    auto& loop = runner.loop();
    const std::size_t pool = loop.pool_size();
    // One scanner per pool thread leaves no thread free, so the ten jobs below stay queued.
    for (std::size_t i = 0; i < pool; ++i) loop.start(scanner.job());
    for (int i = 0; i < 10; ++i) {
        loop.start(Task<Msg>::job(
            [&](std::stop_token) {
                ++queued_started;
                return note("late");
            },
            note("late failed")));
    }
    loop.start(Task<Msg>::blocking(
        [&, receiver](std::stop_token stop) {
            receiving = true;
            const auto value = receiver->recv(stop);
            // True only when recv came back empty and the stop had in fact been requested.
            receive_stopped = !value && stop.stop_requested();
            return note("received");
        },
        note("receive failed")));
    ASSERT_TRUE(poll_until([&] { return scanner.scanning == static_cast<int>(pool) && receiving; }));

    loop.shutdown();
    EXPECT_EQ(scanner.saw_stop, static_cast<int>(pool));
    EXPECT_TRUE(receive_stopped);
    EXPECT_EQ(queued_started, 0);
    EXPECT_TRUE(runner.state().log.empty());  // nothing is handled once the loop has closed
}

// With pool + 4 scanners started, every pool thread is busy and four jobs wait. A ready message
// and a blocking task in the same batch must still answer.
TEST(Loop, BlockingJobsAndReadyMessagesNeverWaitBehindBusyJobs) {
    test::TempFolder dir;
    Scanner scanner{dir / "puzzles.csv"};
    std::ofstream(scanner.file) << std::string(1 << 16, 'x');
    Runner runner(State{}, functions());
    auto& loop = runner.loop();
    const std::size_t pool = loop.pool_size();
    for (std::size_t i = 0; i < pool + 4; ++i) loop.start(scanner.job());  // four more wait for a thread
    ASSERT_TRUE(poll_until([&] { return scanner.scanning == static_cast<int>(pool); }));

    runner.state().tasks["both"] = [] {
        return Task<Msg>::batch(
            {Task<Msg>::done(note("ready")),
             Task<Msg>::blocking([](std::stop_token) { return note("blocking"); }, note("blocking failed"))});
    };
    loop.post(go("both"));
    EXPECT_TRUE(
        runner.wait_until([](const State& s) { return logged(s, "ready") && logged(s, "blocking"); }));
    EXPECT_EQ(scanner.saw_stop, 0);  // every pool thread is still scanning
    loop.shutdown();
    // Exactly the pool-size scanners that ran saw a stop; the four waiting ones never started.
    EXPECT_EQ(scanner.saw_stop, static_cast<int>(pool));
}

// A done task's answer is handled in a later turn. The view runs once after the Go with both log
// lines, then again after "answer".
TEST(Loop, ReadyMessageAnswersAfterTheViewOfTheUpdateThatStartedIt) {
    std::vector<std::vector<std::string>> shown;
    Runner runner(State{}, functions(), [&](const State& s) { shown.push_back(s.log); });
    runner.state().tasks["ready"] = [] { return Task<Msg>::done(note("answer")); };
    // Discards any view drawn before this send, so the two entries counted belong to it.
    shown.clear();
    runner.send(go("ready"));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_THAT(shown[0], ElementsAre("go ready", "returned ready"));
    EXPECT_THAT(shown[1], ElementsAre("go ready", "returned ready", "answer"));
}

// An update that throws after logging is rolled back, so "go throws" disappears. The error is
// reported once on stderr and later messages are handled normally.
TEST(Loop, UpdateThatThrowsLeavesTheStateAsItWasBeforeTheMessage) {
    Runner runner(State{}, functions());
    // Throws inside update, after "go throws" has been logged.
    runner.state().tasks["throws"] = []() -> Task<Msg> { throw std::runtime_error("half done"); };
    runner.state().tasks["after"] = [] { return Task<Msg>::done(note("answer")); };

    ::testing::internal::CaptureStderr();
    runner.loop().post(note("before"));
    runner.loop().post(go("throws"));  // "go throws" is logged, then the update throws
    runner.loop().post(go("after"));
    EXPECT_TRUE(runner.settle());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "velmora: update failed: half done\n");
    EXPECT_THAT(runner.state().log, ElementsAre("before", "go after", "returned after", "answer"));
}

// A throwing view is reported, and the next turn draws again even though no message arrived. After
// that, each message draws once.
TEST(Loop, ViewThatThrowsIsReportedAndTriedAgainAtTheNextTurn) {
    int shown = 0;
    bool broken = true;
    Runner runner(State{}, functions(), [&](const State&) {
        if (broken) throw std::runtime_error("cannot draw");
        ++shown;
    });
    ::testing::internal::CaptureStderr();
    runner.send(note("first"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "velmora: view failed: cannot draw\n");
    EXPECT_EQ(shown, 0);
    broken = false;
    runner.settle();  // no message: the failed view is tried again all the same
    EXPECT_EQ(shown, 1);
    runner.send(note("second"));
    EXPECT_EQ(shown, 2);
    EXPECT_THAT(runner.state().log, ElementsAre("first", "second"));
}

// A state that can tell whether a message changed it.
struct Tally {
    int total = 0;
    // Equality compares total, so Add{0} leaves a Tally equal to what it was.
    bool operator==(const Tally&) const = default;
};
struct Add {
    int n = 0;
};

// Add{0} leaves the Tally equal and draws nothing, while Add{2} draws once. A click carrying
// Add{0} draws anyway, so shown ends at at_start + 2 and total at 2.
TEST(Loop, MessageThatChangedNothingSkipsTheViewUnlessAWidgetSentIt) {
    int shown = 0;
    auto add = [](Tally& t, Add a) {
        t.total += a.n;
        return Task<Add>::none();
    };
    // The empty second member means the program has no subscription function.
    HeadlessRunner<Tally, Add> runner(Tally{}, {add, {}}, [&](const Tally&) { ++shown; });
    // Settled first, so views drawn at construction are already included in at_start.
    runner.settle();
    const int at_start = shown;

    runner.send(Add{0});
    runner.send(Add{0});
    EXPECT_EQ(shown, at_start);
    runner.send(Add{2});
    EXPECT_EQ(shown, at_start + 1);
    // The widget may show what it asked for already; the view pass puts it back.
    runner.click(Add{0});
    EXPECT_EQ(shown, at_start + 2);
    // as_const selects the const state() accessor.
    EXPECT_EQ(std::as_const(runner).state().total, 2);
}

// A send that takes its ticket as the loop starts it, then sends from a thread of its own.
Task<Msg> send_later(Sender<std::string> tx, std::string text) {
    // tx and text are copied into each lambda. The ticket is reserved when the loop runs the
    // deferred factory on its own thread, in the order the updates ran. The blocking thread only
    // fills that slot later, so the channel keeps update order whichever thread finishes first.
    return Task<Msg>::deferred([tx, text] {
        return Task<Msg>::blocking(
            [tx, ticket = tx.reserve(), text](std::stop_token stop) {
                // Fills the slot reserved earlier; the stop token lets a stop end a send that is
                // waiting.
                tx.send(ticket, text, stop);
                return note("sent");
            },
            note("send failed"));
    });
}

// Repeated 2000 times to give thread timing many chances to reorder. Two deferred sends and one
// direct send from update must arrive as first, second, direct in every trial.
TEST(Loop, SendsFromConsecutiveUpdatesReachTheChannelInTheirOrder) {
    auto channel = make_channel<std::string>(100);
    Sender<std::string> tx = channel.first;
    Runner runner(State{}, functions());
    runner.state().tasks["first"] = [&] { return send_later(tx, "first"); };
    runner.state().tasks["second"] = [&] { return send_later(tx, "second"); };
    runner.state().tasks["direct"] = [&] {
        tx.send("direct");  // on the main thread, inside update
        return Task<Msg>::none();
    };
    int reversed = 0;
    for (int trial = 0; trial < 2000; ++trial) {
        runner.state().log.clear();
        runner.loop().post(go("first"));
        runner.loop().post(go("second"));
        runner.loop().post(go("direct"));
        ASSERT_TRUE(runner.settle());
        std::vector<std::string> got;
        while (auto v = channel.second.try_recv()) got.push_back(*v);
        ASSERT_EQ(got.size(), 3u);
        // Counts each trial whose order differed.
        reversed += got != std::vector<std::string>{"first", "second", "direct"};
    }
    EXPECT_EQ(reversed, 0);
}

}  // namespace
}  // namespace velmora::runtime
