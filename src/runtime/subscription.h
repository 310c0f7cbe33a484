#pragma once

#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "runtime/event.h"
#include "runtime/task.h"

namespace velmora::runtime {

// A long-lived message source. Two passes list "the same" source when their ids are equal: the
// runtime starts ids it has not seen, keeps running ones, and stops the ones no longer listed.
template <class Msg>
struct Subscription {
    std::string id;  // a type tag plus the data that identifies the source
    // A worker on its own thread; it must return promptly once the stop token is set.
    std::function<void(std::stop_token, const Sink<Msg>&)> run;
    // An event listener instead of a worker: called on the main thread for every window event.
    std::function<std::optional<Msg>(const Event&, Capture)> on_event;
};

template <class Msg>
using Subscriptions = std::vector<Subscription<Msg>>;

template <class Msg, class F>
Subscription<Msg> worker(std::string id, F run) {
    return Subscription<Msg>{std::move(id), std::move(run), {}};
}

template <class Msg, class F>
Subscription<Msg> listen(std::string id, F on_event) {
    return Subscription<Msg>{std::move(id), {}, std::move(on_event)};
}

}  // namespace velmora::runtime
