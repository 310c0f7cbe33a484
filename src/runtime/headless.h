#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "runtime/event.h"
#include "runtime/host.h"
#include "runtime/loop.h"
#include "runtime/task.h"

namespace velmora::runtime {

// A window that exists only in memory: records what the program asked of it and answers as the
// test steers it. Main thread only.
struct FakeHost {
    // Recorded.
    bool closed = false;
    std::vector<std::pair<float, float>> resizes;
    std::vector<bool> maximize_calls;
    std::vector<std::string> clipboard;
    std::vector<std::vector<std::uint8_t>> fonts;
    std::vector<FileDialog> dialogs;
    std::vector<std::pair<float, float>> drop_zone_queries;

    // Steered.
    bool maximized = false;  // also follows maximize calls
    std::optional<std::uint64_t> window_id = 1;
    std::deque<std::optional<std::string>> file_answers;  // one per dialog; none left = cancelled
    std::optional<Screenshot> screenshot_answer;
    std::vector<DropZone> zones;  // the ones containing the point are answered; also widget bounds
    bool font_loads = true;

    Host host();
};

// Drives a Loop without a window: tests send messages, the runner turns the loop as the window
// does until nothing is left to do, then the test inspects the state. `show`, when given, stands
// for the window's view pass (it runs only after messages that changed the state).
template <class State, class Msg>
class HeadlessRunner {
  public:
    using Functions = typename Loop<State, Msg>::Functions;
    using Show = std::function<void(const State&)>;

    HeadlessRunner(State state, Functions fns, Show show = {})
        : show_(std::move(show)), loop_(std::move(state), std::move(fns), fake_.host(), [this] { wake(); }) {}

    HeadlessRunner(const HeadlessRunner&) = delete;
    HeadlessRunner& operator=(const HeadlessRunner&) = delete;

    FakeHost& host() { return fake_; }
    State& state() { return loop_.state(); }
    const State& state() const { return std::as_const(loop_).state(); }
    Loop<State, Msg>& loop() { return loop_; }

    void send(Msg msg) {
        loop_.post(std::move(msg));
        settle();
    }

    void start(Task<Msg> task) {
        loop_.start(std::move(task));
        settle();
    }

    void event(const Event& e, Capture c = Capture::Ignored) {
        loop_.handle_event(e, c);
        settle();
    }

    // A message as a widget of the view sends it.
    void click(Msg msg) {
        loop_.post_from_view(std::move(msg));
        settle();
    }

    // Turns the loop until no message is queued and no task is in flight;
    // false when that did not happen within `timeout`.
    bool settle(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        return drive([this] { return loop_.idle(); }, timeout);
    }

    // Keeps processing until `pred` (called with the state, or with nothing) holds.
    template <class Pred>
    bool wait_until(Pred pred, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        return drive(
            [&] {
                if constexpr (std::is_invocable_v<Pred&, const State&>) {
                    return static_cast<bool>(pred(std::as_const(loop_).state()));
                } else {
                    return static_cast<bool>(pred());
                }
            },
            timeout);
    }

  private:
    template <class Done>
    bool drive(Done done, std::chrono::milliseconds timeout) {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + timeout;
        for (;;) {
            loop_.turn(show_);
            if (done()) return true;
            if (Clock::now() >= deadline) return false;
            // Woken by new messages; the short poll covers work that ends without one.
            std::unique_lock lock(mutex_);
            woken_.wait_until(lock, std::min(deadline, Clock::now() + std::chrono::milliseconds(20)),
                              [&] { return pending_; });
            pending_ = false;
        }
    }

    void wake() {
        {
            std::lock_guard lock(mutex_);
            pending_ = true;
        }
        woken_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable woken_;
    bool pending_ = false;
    Show show_;
    FakeHost fake_;
    Loop<State, Msg> loop_;
};

}  // namespace velmora::runtime
