/*
 * Closes the window around the engine worker's life. With the engine stopped, on_close_request
 * asks the runtime whether the window is maximized, and the SaveAndClose answer records that,
 * flushes the explorer cache, saves the window settings and closes. With a running worker that has
 * a sender, "EXIT" is sent and the close happens on that worker's StopEngine with window_closing
 * set. A close made during the handshake sets close_pending, and the EngineReady and StopEngine
 * handlers run on_close_request again.
 */
#include "app/closing.h"

#include <cstdio>

#include "board/vs_engine_controller.h"
#include "openings/explorer_controller.h"
#include "settings/config.h"

namespace velmora {

namespace {

Task save_and_close(App& app) {
    flush_explorer_cache(app);
    save_window_settings(app.settings.window_width, app.settings.window_height, app.settings.maximized);
    return runtime::close_window<Message>();
}

}  // namespace

Task on_close_request(App& app) {
    // Recomputed on every call: true only while the engine runs and has no sender yet. For
    // example, right after a start, engine_stopped false and no sender give true and no task.
    app.close_pending = !app.engine_stopped && !app.engine_sender;
    if (app.close_pending) return Task::none();
    if (!app.engine_stopped) {
        // A successful send leaves the close to the worker's answer; a failed send falls through
        // to the plain close.
        if (app.engine_sender->send("EXIT")) return Task::none();
        // The worker has gone by itself: nobody will answer, so close as without an engine.
        std::fprintf(stderr, "Error stopping engine.\n");
    }
    return runtime::is_maximized<Message>(
        [](bool maximized) -> Message { return msg::SaveAndClose{maximized}; });
}

Task on(App& app, msg::EngineReady m) {
    if (from_current_engine(app, m.worker)) app.engine_sender = std::move(m.sender);
    return app.close_pending ? on_close_request(app) : Task::none();
}

Task on(App& app, msg::StopEngine m) {
    if (m.window_closing) {
        // A closing answer from an older worker is ignored.
        if (!from_current_engine(app, m.worker)) return Task::none();
        stop_engine_game(app);
        return save_and_close(app);
    }
    if (from_current_engine(app, m.worker)) {
        stop_engine_game(app);
        if (!m.failure.empty()) app.engine_failure = std::move(m.failure);
    }
    return app.close_pending ? on_close_request(app) : Task::none();
}

Task on(App& app, msg::SaveAndClose m) {
    app.settings.maximized = m.maximized;
    return save_and_close(app);
}

}  // namespace velmora
