#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "runtime/event.h"
#include "runtime/executor.h"
#include "runtime/host.h"
#include "runtime/subscription.h"
#include "runtime/task.h"

namespace velmora::runtime {

// How many messages of one stream or subscription may wait in the queue before its sender waits.
inline constexpr std::size_t kSinkCapacity = 100;

namespace detail {

// The bound of one stream's or subscription's sink.
struct SinkBound {
    std::condition_variable room;
    std::size_t pending = 0;
    bool stopped = false;
};

inline void report_failure(const char* what) {
    std::fprintf(stderr, "velmora: a background task failed: %s\n", what);
}

template <class F>
void run_guarded(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        report_failure(e.what());
    } catch (...) {
        report_failure("unknown error");
    }
}

// The message queue, shared by the main thread and every worker.
template <class Msg>
class Queue {
  public:
    explicit Queue(std::function<void()> wake) : wake_(std::move(wake)) {}

    void post(Msg msg) { push(std::move(msg), nullptr, Count::None); }

    // Waits (when `wait`) while `bound` has its full share of messages queued.
    bool send(Msg msg, const std::shared_ptr<SinkBound>& bound, bool wait) {
        std::unique_lock lock(mutex_);
        if (wait) {
            bound->room.wait(lock,
                             [&] { return bound->stopped || closed_ || bound->pending < kSinkCapacity; });
        }
        if (bound->stopped || closed_ || bound->pending >= kSinkCapacity) return false;
        ++bound->pending;
        bool wake = enqueue(std::move(msg), bound);
        lock.unlock();
        if (wake) wake_();
        return true;
    }

    Sink<Msg> sink(std::shared_ptr<Queue> self, std::shared_ptr<SinkBound> bound) {
        return Sink<Msg>{[self, bound](Msg m) { return self->send(std::move(m), bound, true); },
                         [self, bound](Msg m) { return self->send(std::move(m), bound, false); }};
    }

    // Queues a job's answer and counts the job out in one step, so idle() cannot hold between the
    // two.
    void finish_job(std::optional<Msg> msg) {
        if (msg) {
            push(std::move(*msg), nullptr, Count::Finish);
        } else {
            finish();
        }
    }

    void begin() {
        std::lock_guard lock(mutex_);
        ++in_flight_;
    }
    void finish() {
        {
            std::lock_guard lock(mutex_);
            --in_flight_;
        }
        changed_.notify_all();
    }

    void add_stream(const std::shared_ptr<SinkBound>& bound) {
        std::lock_guard lock(mutex_);
        ++in_flight_;
        streams_.push_back(bound);
    }
    void finish_stream(const std::shared_ptr<SinkBound>& bound) {
        {
            std::lock_guard lock(mutex_);
            std::erase(streams_, bound);
            --in_flight_;
        }
        changed_.notify_all();
    }

    void add_worker() {
        std::lock_guard lock(mutex_);
        ++workers_;
    }
    void finish_worker() {
        {
            std::lock_guard lock(mutex_);
            --workers_;
        }
        changed_.notify_all();
    }

    void stop(const std::shared_ptr<SinkBound>& bound) {
        {
            std::lock_guard lock(mutex_);
            bound->stopped = true;
        }
        bound->room.notify_all();
    }

    // Starts a pass: the next message posted wakes the owner again.
    std::size_t begin_pass() {
        std::lock_guard lock(mutex_);
        wake_pending_ = false;
        return entries_.size();
    }

    std::optional<Msg> take() {
        std::unique_lock lock(mutex_);
        if (entries_.empty()) return std::nullopt;
        Entry e = std::move(entries_.front());
        entries_.pop_front();
        if (e.bound) {
            --e.bound->pending;
            lock.unlock();
            e.bound->room.notify_all();
        }
        return std::move(e.msg);
    }

    // Ends a pass that left messages behind: make sure the owner comes back for them.
    void end_pass() {
        bool wake = false;
        {
            std::lock_guard lock(mutex_);
            if (!entries_.empty() && !wake_pending_) wake = wake_pending_ = true;
        }
        if (wake) wake_();
    }

    bool idle() const {
        std::lock_guard lock(mutex_);
        return entries_.empty() && in_flight_ == 0;
    }

    // Refuses further messages, releases every waiting sender and waits for jobs, streams and
    // workers to return.
    void close() {
        std::deque<Entry> dropped;
        std::unique_lock lock(mutex_);
        closed_ = true;
        for (auto& s : streams_) s->stopped = true;
        for (auto& s : streams_) s->room.notify_all();
        dropped.swap(entries_);
        changed_.wait(lock, [&] { return in_flight_ == 0 && workers_ == 0; });
    }

  private:
    enum class Count { None, Finish };
    struct Entry {
        Msg msg;
        std::shared_ptr<SinkBound> bound;
    };

    void push(Msg msg, std::shared_ptr<SinkBound> bound, Count count) {
        bool wake = false;
        {
            std::lock_guard lock(mutex_);
            if (!closed_) wake = enqueue(std::move(msg), std::move(bound));
            if (count == Count::Finish) --in_flight_;
        }
        if (count == Count::Finish) changed_.notify_all();
        if (wake) wake_();
    }

    // Called with the lock held; true when the owner must be woken.
    bool enqueue(Msg msg, std::shared_ptr<SinkBound> bound) {
        entries_.push_back(Entry{std::move(msg), std::move(bound)});
        if (wake_pending_) return false;
        wake_pending_ = true;
        return true;
    }

    std::function<void()> wake_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Entry> entries_;
    std::vector<std::shared_ptr<SinkBound>> streams_;
    std::size_t in_flight_ = 0;  // jobs and streams
    std::size_t workers_ = 0;    // subscription threads
    bool wake_pending_ = false;
    bool closed_ = false;
};

}  // namespace detail

// The runtime's main loop: one queue of messages, handed to `update` on the main thread one at a
// time; jobs on a pool, streams and subscription workers on threads of their own, actions on the
// main thread through the Host.
template <class State, class Msg>
class Loop {
  public:
    struct Functions {
        std::function<Task<Msg>(State&, Msg)> update;
        std::function<Subscriptions<Msg>(const State&)> subscription;
    };

    // `wake` is called from any thread when messages are waiting; the owner then calls process()
    // on the main thread.
    Loop(State state, Functions fns, Host host, std::function<void()> wake)
        : state_(std::move(state)),
          fns_(std::move(fns)),
          host_(std::move(host)),
          queue_(std::make_shared<detail::Queue<Msg>>(std::move(wake))) {}

    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;
    ~Loop() { shutdown(); }

    // Any thread.
    void post(Msg msg) { queue_->post(std::move(msg)); }

    // Main thread. Jobs go to the pool (never run here), streams to a thread of their own, actions
    // run now and queue their answer.
    void start(Task<Msg> task) {
        if (closed_) return;
        std::visit([this](auto& k) { start_kind(k); }, task.kind());
    }

    // Main thread: hands the messages queued so far to `update`, one at a time, starting each
    // returned task. True when at least one was handled. A call made while process() is already on
    // the stack (a modal dialog's nested event loop) returns false at once.
    bool process() {
        if (processing_ || closed_) return false;
        processing_ = true;
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{processing_};
        std::size_t budget = queue_->begin_pass();
        std::size_t handled = 0;
        while (handled < budget) {
            auto msg = queue_->take();
            if (!msg) break;
            start(fns_.update(state_, std::move(*msg)));
            ++handled;
        }
        queue_->end_pass();
        return handled > 0;
    }

    // Main thread: starts the sources listed for the first time, keeps the ones still listed and
    // stops the ones no longer listed.
    void sync_subscriptions() {
        if (closed_ || syncing_ || !fns_.subscription) return;
        syncing_ = true;
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{syncing_};
        auto wanted = fns_.subscription(std::as_const(state_));
        std::vector<Running> next;
        for (auto& sub : wanted) {
            auto listed = [&](const Running& r) { return r.id == sub.id; };
            if (std::any_of(next.begin(), next.end(), listed)) continue;
            auto it = std::find_if(running_.begin(), running_.end(), listed);
            if (it != running_.end()) {
                next.push_back(std::move(*it));
                running_.erase(it);
            } else {
                next.push_back(launch(std::move(sub)));
            }
        }
        for (auto& r : running_) stop(r);
        running_ = std::move(next);
    }

    // Main thread: offers the event to every listening subscription.
    void handle_event(const Event& e, Capture c) {
        for (std::size_t i = 0; i < running_.size(); ++i) {
            if (!running_[i].on_event) continue;
            if (auto msg = running_[i].on_event(e, c)) post(std::move(*msg));
        }
    }

    State& state() { return state_; }
    const State& state() const { return state_; }
    Host& host() { return host_; }

    // No queued message and no job, stream or action in flight (subscriptions do not count).
    bool idle() const { return actions_ == 0 && queue_->idle(); }

    // Stops every subscription and stream and waits for whatever is still running.
    void shutdown() {
        if (closed_) return;
        closed_ = true;
        for (auto& r : running_) stop(r);
        running_.clear();
        queue_->close();
    }

  private:
    struct Running {
        std::string id;
        std::shared_ptr<detail::SinkBound> bound;
        std::stop_source stop;
        std::function<std::optional<Msg>(const Event&, Capture)> on_event;
    };

    using TaskT = Task<Msg>;

    void start_kind(std::monostate&) {}

    void start_kind(typename TaskT::Job& job) {
        queue_->begin();
        executor_.post([q = queue_, j = std::move(job)]() mutable {
            std::optional<Msg> answer;
            detail::run_guarded([&] { answer.emplace(j()); });
            q->finish_job(std::move(answer));
        });
    }

    void start_kind(typename TaskT::Stream& stream) {
        auto bound = std::make_shared<detail::SinkBound>();
        queue_->add_stream(bound);
        executor_.spawn([q = queue_, bound, s = std::move(stream)](std::stop_token) mutable {
            detail::run_guarded([&] { s(q->sink(q, bound)); });
            q->finish_stream(bound);
        });
    }

    void start_kind(typename TaskT::Action& action) {
        ++actions_;
        struct Count {
            int& n;
            ~Count() { --n; }
        } count{actions_};
        if (auto answer = action(host_)) post(std::move(*answer));
    }

    void start_kind(typename TaskT::Batch& batch) {
        for (auto& t : batch.tasks) start(std::move(t));
    }

    Running launch(Subscription<Msg> sub) {
        Running r{std::move(sub.id), std::make_shared<detail::SinkBound>(), {}, std::move(sub.on_event)};
        if (sub.run) {
            queue_->add_worker();
            r.stop =
                executor_.spawn([q = queue_, bound = r.bound, run = std::move(sub.run)](std::stop_token t) {
                    detail::run_guarded([&] { run(t, q->sink(q, bound)); });
                    q->finish_worker();
                });
        }
        return r;
    }

    void stop(Running& r) {
        r.stop.request_stop();
        queue_->stop(r.bound);
    }

    State state_;
    Functions fns_;
    Host host_;
    std::shared_ptr<detail::Queue<Msg>> queue_;
    std::vector<Running> running_;
    int actions_ = 0;
    bool processing_ = false;
    bool syncing_ = false;
    bool closed_ = false;
    Executor executor_;  // last: its threads are joined before anything above goes away
};

}  // namespace velmora::runtime
