#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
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
    std::vector<DropZone> zones;  // the ones containing the point are answered
    bool font_loads = true;

    Host host();
};

// Drives a Loop without a window: tests send messages, the runner processes until nothing is
// left to do, then the test inspects the state.
template <class State, class Msg>
class HeadlessRunner {
  public:
    using Functions = typename Loop<State, Msg>::Functions;

    HeadlessRunner(State state, Functions fns)
        : loop_(std::move(state), std::move(fns), fake_.host(), [this] { wake(); }) {}

    HeadlessRunner(const HeadlessRunner&) = delete;
    HeadlessRunner& operator=(const HeadlessRunner&) = delete;

    FakeHost& host() { return fake_; }
    State& state() { return loop_.state(); }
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

    // Processes and syncs subscriptions until no message is queued and no task is in flight;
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
                    return static_cast<bool>(pred(std::as_const(loop_.state())));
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
            loop_.process();
            loop_.sync_subscriptions();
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
    FakeHost fake_;
    Loop<State, Msg> loop_;
};

}  // namespace velmora::runtime
