#pragma once

#include <functional>
#include <optional>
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
template <class Msg>
class Task {
public:
    using Job = std::function<Msg()>;                        // a worker thread; exactly one message
    using Stream = std::function<void(const Sink<Msg>&)>;    // a worker thread; any number of messages
    using Action = std::function<std::optional<Msg>(Host&)>;  // the main thread; may answer
    struct Batch {
        std::vector<Task> tasks;
    };
    using Kind = std::variant<std::monostate, Job, Stream, Action, Batch>;

    Task() = default;

    static Task none() { return Task(); }
    static Task job(Job work) { return Task(Kind(std::in_place_type<Job>, std::move(work))); }
    // A job that only delivers `msg`; like every job it answers after the current update.
    static Task done(Msg msg) {
        return job([m = std::move(msg)]() mutable { return std::move(m); });
    }
    static Task stream(Stream work) { return Task(Kind(std::in_place_type<Stream>, std::move(work))); }
    static Task action(Action work) { return Task(Kind(std::in_place_type<Action>, std::move(work))); }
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
                    return Task<Outer>::job([w = wrap, j = std::move(k)]() { return Outer(w(j())); });
                } else if constexpr (std::is_same_v<K, Stream>) {
                    return Task<Outer>::stream([w = wrap, s = std::move(k)](const Sink<Outer>& out) {
                        Sink<Msg> in{[&](Msg m) { return out.send(Outer(w(std::move(m)))); },
                                     [&](Msg m) { return out.try_send(Outer(w(std::move(m)))); }};
                        s(in);
                    });
                } else if constexpr (std::is_same_v<K, Action>) {
                    return Task<Outer>::action([w = wrap, a = std::move(k)](Host& h) -> std::optional<Outer> {
                        auto m = a(h);
                        if (!m) return std::nullopt;
                        return Outer(w(std::move(*m)));
                    });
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
    return Task<Msg>::action([a = std::move(answer)](Host& h) -> std::optional<Msg> { return a(h.is_maximized()); });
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

// A native file dialog; the answer is absent when the dialog was closed.
template <class Msg, class F>
Task<Msg> pick_file(FileDialog dialog, F answer) {
    return Task<Msg>::action(
        [d = std::move(dialog), a = std::move(answer)](Host& h) -> std::optional<Msg> { return a(h.pick_file(d)); });
}

template <class Msg, class F>
Task<Msg> find_drop_zones(float x, float y, F answer) {
    return Task<Msg>::action(
        [=, a = std::move(answer)](Host& h) -> std::optional<Msg> { return a(h.drop_zones(x, y)); });
}

}  // namespace velmora::runtime
