#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "runtime/host.h"

namespace velmora::runtime {

// The sending end a stream or subscription worker writes its messages into.
template <class Msg>
struct Sink {
    std::function<bool(Msg)> send;      // waits while the queue is full; false once nobody listens
    std::function<bool(Msg)> try_send;  // never waits; false when full or closed
};

// What `update` hands back to the runtime: work whose results return as messages.
//
// Jobs get a stop token; it is requested when the loop closes, and a job that may run long (a
// file scan, a download, a wait on a channel) checks it or hands it on (http::get, Sender::send,
// Child::read_line) so the program never waits for it. A job the closing loop finds still queued
// is dropped unstarted. Two kinds:
//   job       computation, on the runtime's pool of threads;
//   blocking  work that waits on the outside (HTTP, files, a full channel), on a thread of its
//             own, so it never holds a pool thread that computation needs.
// Either names its failure message: the answer when the work throws (absent payloads, so a screen
// waiting for the answer never waits for ever).
template <class Msg>
class Task {
  public:
    using Work = std::function<Msg(std::stop_token)>;                       // exactly one message
    using Stream = std::function<void(std::stop_token, const Sink<Msg>&)>;  // any number of messages
    using Action = std::function<std::optional<Msg>(Host&)>;                // the main thread; may answer
    enum class Runs { Pool, OwnThread };
    struct Job {
        Work work;
        Msg failure;
        Runs runs = Runs::Pool;
    };
    // A message that is already known; it joins the queue without a thread.
    struct Ready {
        Msg msg;
    };
    struct Batch {
        std::vector<Task> tasks;
    };
    struct Deferred {
        std::function<Task()> build;
    };
    using Kind = std::variant<std::monostate, Job, Ready, Stream, Action, Batch, Deferred>;

    Task() = default;

    static Task none() { return Task(); }
    static Task job(Work work, Msg failure) {
        return Task(Kind(std::in_place_type<Job>, Job{std::move(work), std::move(failure), Runs::Pool}));
    }
    static Task blocking(Work work, Msg failure) {
        return Task(Kind(std::in_place_type<Job>, Job{std::move(work), std::move(failure), Runs::OwnThread}));
    }
    // Delivers `msg` straight into the queue, never behind jobs; like every answer it is handled
    // after the current update has returned (and after the view of the messages before it).
    static Task done(Msg msg) { return Task(Kind(std::in_place_type<Ready>, Ready{std::move(msg)})); }
    // A worker on a thread of its own; the token is requested when the loop closes.
    static Task stream(Stream work) { return Task(Kind(std::in_place_type<Stream>, std::move(work))); }
    static Task action(Action work) { return Task(Kind(std::in_place_type<Action>, std::move(work))); }
    // The task `build` gives, built on the main thread when the loop starts this one, right after
    // the update that returned it: for work that takes its place in an order then (a channel
    // Ticket, so sends from consecutive updates keep their order and a send made later inside the
    // same update never waits for it).
    static Task deferred(std::function<Task()> build) {
        return Task(Kind(std::in_place_type<Deferred>, Deferred{std::move(build)}));
    }
    static Task batch(std::vector<Task> tasks) {
        std::erase_if(tasks, [](const Task& t) { return t.is_none(); });
        if (tasks.empty()) return none();
        if (tasks.size() == 1) return std::move(tasks.front());
        return Task(Kind(std::in_place_type<Batch>, Batch{std::move(tasks)}));
    }

    bool is_none() const { return std::holds_alternative<std::monostate>(kind_); }
    const Kind& kind() const { return kind_; }
    Kind& kind() { return kind_; }

    // The same work, its messages wrapped into an outer message type.
    template <class Outer, class Wrap>
    Task<Outer> map(Wrap wrap) && {
        return std::visit(
            [&](auto& k) -> Task<Outer> {
                using K = std::decay_t<decltype(k)>;
                if constexpr (std::is_same_v<K, std::monostate>) {
                    return Task<Outer>::none();
                } else if constexpr (std::is_same_v<K, Job>) {
                    auto work = [w = wrap, j = std::move(k.work)](std::stop_token t) {
                        return Outer(w(j(t)));
                    };
                    Outer failure(wrap(std::move(k.failure)));
                    return k.runs == Runs::Pool ? Task<Outer>::job(std::move(work), std::move(failure))
                                                : Task<Outer>::blocking(std::move(work), std::move(failure));
                } else if constexpr (std::is_same_v<K, Ready>) {
                    return Task<Outer>::done(Outer(wrap(std::move(k.msg))));
                } else if constexpr (std::is_same_v<K, Stream>) {
                    return Task<Outer>::stream(
                        [w = wrap, s = std::move(k)](std::stop_token t, const Sink<Outer>& out) {
                            Sink<Msg> in{[&](Msg m) { return out.send(Outer(w(std::move(m)))); },
                                         [&](Msg m) { return out.try_send(Outer(w(std::move(m)))); }};
                            s(std::move(t), in);
                        });
                } else if constexpr (std::is_same_v<K, Action>) {
                    return Task<Outer>::action([w = wrap, a = std::move(k)](Host& h) -> std::optional<Outer> {
                        auto m = a(h);
                        if (!m) return std::nullopt;
                        return Outer(w(std::move(*m)));
                    });
                } else if constexpr (std::is_same_v<K, Deferred>) {
                    return Task<Outer>::deferred(
                        [w = wrap, b = std::move(k.build)] { return b().template map<Outer>(w); });
                } else {
                    std::vector<Task<Outer>> out;
                    for (auto& t : k.tasks) out.push_back(std::move(t).template map<Outer>(wrap));
                    return Task<Outer>::batch(std::move(out));
                }
            },
            kind_);
    }

  private:
    explicit Task(Kind kind) : kind_(std::move(kind)) {}
    Kind kind_;
};

// `msg` once `delay` has passed, from a thread of its own; a stop ends the wait at once (the loop
// is closing then and drops the answer).
template <class Msg>
Task<Msg> timer(std::chrono::milliseconds delay, Msg msg) {
    return Task<Msg>::blocking(
        [delay, msg](std::stop_token stop) {
            std::mutex mutex;
            std::condition_variable_any wake;
            std::unique_lock lock(mutex);
            wake.wait_for(lock, stop, delay, [] { return false; });
            return msg;
        },
        msg);
}

// Main-thread actions of the window toolkit.

template <class Msg>
Task<Msg> close_window() {
    return Task<Msg>::action([](Host& h) -> std::optional<Msg> {
        h.close_window();
        return std::nullopt;
    });
}

template <class Msg>
Task<Msg> resize_window(float width, float height) {
    return Task<Msg>::action([=](Host& h) -> std::optional<Msg> {
        h.resize_window(width, height);
        return std::nullopt;
    });
}

template <class Msg>
Task<Msg> maximize_window(bool maximized) {
    return Task<Msg>::action([=](Host& h) -> std::optional<Msg> {
        h.maximize_window(maximized);
        return std::nullopt;
    });
}

template <class Msg>
Task<Msg> write_clipboard(std::string text) {
    return Task<Msg>::action([t = std::move(text)](Host& h) -> std::optional<Msg> {
        h.write_clipboard(t);
        return std::nullopt;
    });
}

template <class Msg>
Task<Msg> load_font(std::vector<std::uint8_t> bytes) {
    return Task<Msg>::action([b = std::move(bytes)](Host& h) -> std::optional<Msg> {
        h.load_font(b);
        return std::nullopt;
    });
}

template <class Msg, class F>
Task<Msg> is_maximized(F answer) {
    return Task<Msg>::action(
        [a = std::move(answer)](Host& h) -> std::optional<Msg> { return a(h.is_maximized()); });
}

template <class Msg, class F>
Task<Msg> latest_window_id(F answer) {
    return Task<Msg>::action(
        [a = std::move(answer)](Host& h) -> std::optional<Msg> { return a(h.latest_window_id()); });
}

template <class Msg, class F>
Task<Msg> screenshot(F answer) {
    return Task<Msg>::action([a = std::move(answer)](Host& h) -> std::optional<Msg> {
        auto shot = h.screenshot();
        if (!shot) return std::nullopt;
        return a(std::move(*shot));
    });
}

// A native file dialog; the answer is absent when the dialog was closed. A save dialog's name typed
// without an extension gets the dialog's default suffix.
template <class Msg, class F>
Task<Msg> pick_file(FileDialog dialog, F answer) {
    return Task<Msg>::action([d = std::move(dialog), a = std::move(answer)](Host& h) -> std::optional<Msg> {
        std::optional<std::string> path = h.pick_file(d);
        if (path) path = with_default_suffix(std::move(*path), d);
        return a(std::move(path));
    });
}

template <class Msg, class F>
Task<Msg> find_drop_zones(float x, float y, F answer) {
    return Task<Msg>::action(
        [=, a = std::move(answer)](Host& h) -> std::optional<Msg> { return a(h.drop_zones(x, y)); });
}

}  // namespace velmora::runtime
