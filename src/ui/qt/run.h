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
// Messages are handled on the main thread as they arrive; after each batch the window shows
// view(state) in theme(state) and the subscriptions follow subscription(state).
// Throws std::runtime_error (with the reason) when no window can be opened.
template <class State, class Msg>
int run(WindowSettings settings, State state, runtime::Task<Msg> start,
        std::function<runtime::Task<Msg>(State&, Msg)> update, std::function<Element<Msg>(const State&)> view,
        std::function<runtime::Subscriptions<Msg>(const State&)> subscription,
        std::function<Theme(const State&)> theme) {
    Application app(settings);
    runtime::Loop<State, Msg> loop(std::move(state), {std::move(update), std::move(subscription)}, app.host(),
                                   [&app] { app.wake(); });
    auto render = [&] {
        const State& s = std::as_const(loop).state();
        app.render(lower(view(s), [&loop](Msg m) { loop.post(std::move(m)); }), theme(s));
    };
    // A wake that arrives while a modal dialog runs inside update is taken up once update returns.
    bool busy = false, missed = false;
    app.set_wake_handler([&] {
        if (busy) {
            missed = true;
            return;
        }
        busy = true;
        do {
            missed = false;
            if (loop.process()) {
                render();
                loop.sync_subscriptions();
            }
        } while (missed);
        busy = false;
    });
    app.set_event_handler([&loop](const runtime::Event& e, runtime::Capture c) { loop.handle_event(e, c); });
    render();
    loop.sync_subscriptions();
    app.show();
    loop.start(std::move(start));
    const int code = app.exec();
    loop.shutdown();
    return code;
}

}  // namespace velmora::ui::qt
