#pragma once

#include <functional>
#include <utility>

#include "runtime/loop.h"
#include "runtime/subscription.h"
#include "runtime/task.h"
#include "ui/element.h"
#include "ui/lower.h"
#include "ui/qt/application.h"
#include "ui/theme.h"

namespace velmora::ui::qt {

// Opens the window and runs the program until the window has been closed; the exit code.
// Messages are handled on the main thread as they arrive; after each batch that changed the state
// the window shows view(state) in theme(state) and the subscriptions follow subscription(state).
// An exception from update or view is reported on the error stream and the program goes on from
// the last good state (see runtime::Loop).
// Throws std::runtime_error (with the reason) when no window can be opened.
//
// `boot` builds the state and its start task once the toolkit is up, on the main thread: work the
// caller began on other threads before goes on while the toolkit starts, and boot may find it done.
template <class State, class Msg>
int run(WindowSettings settings, std::function<std::pair<State, runtime::Task<Msg>>()> boot,
        std::function<runtime::Task<Msg>(State&, Msg)> update, std::function<Element<Msg>(const State&)> view,
        std::function<runtime::Subscriptions<Msg>(const State&)> subscription,
        std::function<Theme(const State&)> theme) {
    Application app(settings);
    auto [state, start] = boot();
    runtime::Loop<State, Msg> loop(std::move(state), {std::move(update), std::move(subscription)}, app.host(),
                                   [&app] { app.wake(); });
    const std::function<void(const State&)> show = [&](const State& s) {
        app.render(lower(view(s), [&loop](Msg m) { loop.post_from_view(std::move(m)); }), theme(s));
    };
    // A wake that arrives while a modal dialog runs inside update is taken up once update returns.
    bool busy = false, missed = false;
    app.set_wake_handler([&] {
        if (busy) {
            missed = true;
            return;
        }
        busy = true;
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{busy};
        do {
            missed = false;
            loop.turn(show);
        } while (missed);
    });
    app.set_event_handler([&loop](const runtime::Event& e, runtime::Capture c) { loop.handle_event(e, c); });
    loop.turn(show);  // the first view and subscriptions, before the window opens
    app.show();
    loop.start(std::move(start));
    const int code = app.exec();
    loop.shutdown();
    return code;
}

// The same with a state built before.
template <class State, class Msg>
int run(WindowSettings settings, State state, runtime::Task<Msg> start,
        std::function<runtime::Task<Msg>(State&, Msg)> update, std::function<Element<Msg>(const State&)> view,
        std::function<runtime::Subscriptions<Msg>(const State&)> subscription,
        std::function<Theme(const State&)> theme) {
    return run<State, Msg>(
        std::move(settings),
        [&]() -> std::pair<State, runtime::Task<Msg>> {
            return {std::move(state), std::move(start)};
        },
        std::move(update), std::move(view), std::move(subscription), std::move(theme));
}

}  // namespace velmora::ui::qt
