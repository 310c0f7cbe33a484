#pragma once

#include <algorithm>
#include <concepts>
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
    bool stopped = false;     // its queued messages are dropped, its sends refused
    std::stop_source stream;  // a stream's own thread
};

// One line on the error stream: "velmora: <where> failed: <why>".
inline void report_failure(const char* where, const char* what) {
    std::string line(what);
    std::replace(line.begin(), line.end(), '\n', ' ');
    std::fprintf(stderr, "velmora: %s failed: %s\n", where, line.c_str());
}

// Runs `f`; an exception is reported as one line and gives false.
template <class F>
bool guarded(const char* where, F&& f) {
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        report_failure(where, e.what());
    } catch (...) {
        report_failure(where, "unknown error");
    }
    return false;
}

// The message queue, shared by the main thread and every worker.
template <class Msg>
class Queue {
  public:
    explicit Queue(std::function<void()> wake) : wake_(std::move(wake)) {}

    // `from_view`: sent by a widget, which may already show what it asked for, so the view pass
    // runs after it even when update changes nothing (and puts the widget back).
    void post(Msg msg, bool from_view = false) { push(std::move(msg), nullptr, Count::None, from_view); }

    // Waits (when `wait`) while `bound` has its full share of messages queued.
    bool send(Msg msg, const std::shared_ptr<SinkBound>& bound, bool wait) {
        std::unique_lock lock(mutex_);
        if (wait) {
            bound->room.wait(lock,
                             [&] { return bound->stopped || closed_ || bound->pending < kSinkCapacity; });
        }
        if (bound->stopped || closed_ || bound->pending >= kSinkCapacity) return false;
        ++bound->pending;
        bool wake = enqueue(Entry{std::move(msg), bound, false});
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
            push(std::move(*msg), nullptr, Count::Finish, false);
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

    // The source's sends are refused from now on and what it queued is never handed out.
    void stop(const std::shared_ptr<SinkBound>& bound) {
        {
            std::lock_guard lock(mutex_);
            bound->stopped = true;
        }
        bound->room.notify_all();
    }

    // Starts a pass: the next message posted wakes the owner again. The number of entries the
    // pass may look at, so that answers to this pass's updates wait for the next one.
    std::size_t begin_pass() {
        std::lock_guard lock(mutex_);
        wake_pending_ = false;
        return entries_.size();
    }

    struct Taken {
        Msg msg;
        bool from_view;
    };
    // The next message of the pass; entries of stopped sources are dropped on the way, each
    // counting against `budget`.
    std::optional<Taken> take(std::size_t& budget) {
        std::unique_lock lock(mutex_);
        while (budget > 0 && !entries_.empty()) {
            Entry e = std::move(entries_.front());
            entries_.pop_front();
            --budget;
            if (!e.bound) return Taken{std::move(e.msg), e.from_view};
            --e.bound->pending;
            const bool stopped = e.bound->stopped;
            lock.unlock();
            e.bound->room.notify_all();
            if (!stopped) return Taken{std::move(e.msg), e.from_view};
            lock.lock();
        }
        return std::nullopt;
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

    // Refuses further messages, drops the queued ones, stops the streams, releases every waiting
    // sender and waits for jobs, streams and workers to return.
    void close() {
        std::deque<Entry> dropped;
        std::unique_lock lock(mutex_);
        closed_ = true;
        for (auto& s : streams_) {
            s->stopped = true;
            s->stream.request_stop();
            s->room.notify_all();
        }
        dropped.swap(entries_);
        changed_.wait(lock, [&] { return in_flight_ == 0 && workers_ == 0; });
    }

  private:
    enum class Count { None, Finish };
    struct Entry {
        Msg msg;
        std::shared_ptr<SinkBound> bound;
        bool from_view = false;
    };

    void push(Msg msg, std::shared_ptr<SinkBound> bound, Count count, bool from_view) {
        bool wake = false;
        {
            std::lock_guard lock(mutex_);
            if (!closed_) wake = enqueue(Entry{std::move(msg), std::move(bound), from_view});
            if (count == Count::Finish) --in_flight_;
        }
        if (count == Count::Finish) changed_.notify_all();
        if (wake) wake_();
    }

    // Called with the lock held; true when the owner must be woken.
    bool enqueue(Entry entry) {
        entries_.push_back(std::move(entry));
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
// time; jobs on a pool or on threads of their own, streams and subscription workers on threads of
// their own, actions on the main thread through the Host.
//
// An error boundary: an exception from `update`, the view, `subscription`, an action or an event
// listener is reported as one line on the error stream and never ends the program. The loop keeps
// a copy of the last good state; a message whose update throws leaves the state as it was before
// that message (so State is copyable; keep big collections in runtime::Shared so the copy stays
// cheap). With an equality-comparable State a message that changed nothing skips the view pass.
template <class State, class Msg>
class Loop {
    static_assert(std::copy_constructible<State>, "the loop keeps a copy of the last good state");

  public:
    struct Functions {
        std::function<Task<Msg>(State&, Msg)> update;
        std::function<Subscriptions<Msg>(const State&)> subscription;
    };

    // What one process() call did.
    struct Pass {
        std::size_t handled = 0;
        bool changed = false;  // the state changed, or a widget's message asks for a view pass
    };

    // `wake` is called from any thread when messages are waiting; the owner then calls turn()
    // (or process()) on the main thread.
    Loop(State state, Functions fns, Host host, std::function<void()> wake)
        : state_(std::move(state)),
          good_(state_),
          fns_(std::move(fns)),
          host_(std::move(host)),
          queue_(std::make_shared<detail::Queue<Msg>>(std::move(wake))) {}

    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;
    ~Loop() { shutdown(); }

    // Any thread.
    void post(Msg msg) { queue_->post(std::move(msg)); }
    // Main thread: a message a widget of the view sent (see Pass::changed).
    void post_from_view(Msg msg) { queue_->post(std::move(msg), true); }

    // Main thread. Jobs go to the pool or to a thread of their own (never run here), streams to a
    // thread of their own, ready messages straight into the queue, actions run now and queue their
    // answer.
    void start(Task<Msg> task) {
        if (closed_) return;
        std::visit([this](auto& k) { this->start_kind(k); }, task.kind());
    }

    // Main thread: hands the messages queued so far to `update`, one at a time, starting each
    // returned task. A call made while process() is already on the stack (a modal dialog's nested
    // event loop) returns at once and handles nothing.
    Pass process() {
        Pass pass;
        if (processing_ || closed_) return pass;
        processing_ = true;
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{processing_};
        if (touched_) {
            good_ = state_;
            touched_ = false;
            pass.changed = true;
        }
        std::size_t budget = queue_->begin_pass();
        while (auto taken = queue_->take(budget)) {
            ++pass.handled;
            pass.changed = pass.changed || taken->from_view;
            std::optional<Task<Msg>> task;
            if (!detail::guarded("update",
                                 [&] { task.emplace(fns_.update(state_, std::move(taken->msg))); })) {
                state_ = good_;  // whatever part of the message's changes was made is undone
                continue;
            }
            if (differs_from_good()) {
                good_ = state_;
                pass.changed = true;
            }
            start(std::move(*task));
        }
        queue_->end_pass();
        return pass;
    }

    // Main thread: the window's work when woken. Processes the queue; when the state changed (or
    // the last view pass failed), hands it to `show` (view and reconciliation) and follows its
    // subscriptions. A `show` that throws is reported; the window keeps what it showed.
    // True when a message was handled.
    bool turn(const std::function<void(const State&)>& show) {
        const Pass pass = process();
        if (!pass.changed && !show_failed_) return pass.handled > 0;
        if (show) show_failed_ = !detail::guarded("view", [&] { show(std::as_const(state_)); });
        sync_subscriptions();
        return pass.handled > 0;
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
        Subscriptions<Msg> wanted;
        if (!detail::guarded("subscription", [&] { wanted = fns_.subscription(std::as_const(state_)); }))
            return;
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
            std::optional<Msg> msg;
            if (!detail::guarded("an event listener", [&] { msg = running_[i].on_event(e, c); })) continue;
            if (msg) post(std::move(*msg));
        }
    }

    // The state as update left it. Changing it from outside (tests do) makes it the last good
    // state at the next pass.
    State& state() {
        touched_ = true;
        return state_;
    }
    const State& state() const { return state_; }
    Host& host() { return host_; }

    std::size_t pool_size() const { return executor_.pool_size(); }

    // No queued message and no job, stream or action in flight (subscriptions do not count).
    bool idle() const { return actions_ == 0 && queue_->idle(); }

    // Drops the queued jobs unstarted, asks running jobs, streams and subscriptions to stop, and
    // waits for them.
    void shutdown() {
        if (closed_) return;
        closed_ = true;
        jobs_stop_.request_stop();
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

    bool differs_from_good() const {
        if constexpr (std::equality_comparable<State>) {
            return !(state_ == good_);
        } else {
            return true;
        }
    }

    void start_kind(std::monostate&) {}

    void start_kind(typename TaskT::Job& job) {
        queue_->begin();
        const bool own_thread = job.runs == TaskT::Runs::OwnThread;
        auto run = [q = queue_, stop = jobs_stop_.get_token(), j = std::move(job)]() mutable {
            std::optional<Msg> answer;
            if (!stop.stop_requested()) {  // a job the closing loop found queued never starts
                if (!detail::guarded("a job", [&] { answer.emplace(j.work(stop)); })) {
                    answer.emplace(std::move(j.failure));
                }
            }
            j.work = nullptr;  // what the work holds goes before the job counts as finished
            q->finish_job(std::move(answer));
        };
        if (own_thread) {
            executor_.spawn([r = std::move(run)](std::stop_token) mutable { r(); });
        } else {
            executor_.post(std::move(run));
        }
    }

    void start_kind(typename TaskT::Ready& ready) { post(std::move(ready.msg)); }

    void start_kind(typename TaskT::Stream& stream) {
        auto bound = std::make_shared<detail::SinkBound>();
        queue_->add_stream(bound);
        bound->stream =
            executor_.spawn([q = queue_, bound, s = std::move(stream)](std::stop_token t) mutable {
                detail::guarded("a stream", [&] { s(t, q->sink(q, bound)); });
                s = nullptr;
                q->finish_stream(bound);
            });
    }

    void start_kind(typename TaskT::Action& action) {
        ++actions_;
        struct Count {
            int& n;
            ~Count() { --n; }
        } count{actions_};
        std::optional<Msg> answer;
        detail::guarded("a window action", [&] { answer = action(host_); });
        if (answer) post(std::move(*answer));
    }

    void start_kind(typename TaskT::Batch& batch) {
        for (auto& t : batch.tasks) start(std::move(t));
    }

    void start_kind(typename TaskT::Deferred& deferred) {
        std::optional<TaskT> built;
        if (detail::guarded("a task", [&] { built.emplace(deferred.build()); })) start(std::move(*built));
    }

    Running launch(Subscription<Msg> sub) {
        Running r{std::move(sub.id), std::make_shared<detail::SinkBound>(), {}, std::move(sub.on_event)};
        if (sub.run) {
            queue_->add_worker();
            r.stop = executor_.spawn(
                [q = queue_, bound = r.bound, run = std::move(sub.run)](std::stop_token t) mutable {
                    detail::guarded("a subscription", [&] { run(t, q->sink(q, bound)); });
                    run = nullptr;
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
    State good_;  // the state after the last message that updated without throwing
    Functions fns_;
    Host host_;
    std::shared_ptr<detail::Queue<Msg>> queue_;
    std::vector<Running> running_;
    std::stop_source jobs_stop_;
    int actions_ = 0;
    bool processing_ = false;
    bool syncing_ = false;
    bool closed_ = false;
    bool touched_ = true;  // the first pass shows the state it started with
    bool show_failed_ = false;
    Executor executor_;  // last: its threads are joined before anything above goes away
};

}  // namespace velmora::runtime
