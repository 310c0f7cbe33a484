#include "app/subscription.h"

#include "board/engine_worker.h"
#include "puzzles/download_db.h"

namespace velmora {

namespace {

// Pointer movement reaches update only while a screen follows the pointer: the setup page and an
// arrow being drawn on the board. Otherwise every move of the mouse would cost a pass for nothing.
bool wants_pointer(const App& app) {
    return app.setup_open || app.drawing_arrow;
}

}  // namespace

runtime::Subscriptions<Message> subscription(const App& app) {
    runtime::Subscriptions<Message> sources;
    const bool pointer = wants_pointer(app);
    // Events a widget already took (a key typed into a text field) never reach update. The id
    // says whether pointer movement is wanted, so the listener changes with the state.
    sources.push_back(runtime::listen<Message>(
        pointer ? "window-events+pointer" : "window-events",
        [pointer](const runtime::Event& event, runtime::Capture capture) -> std::optional<Message> {
            if (capture == runtime::Capture::Captured) return std::nullopt;
            if (!pointer && std::holds_alternative<runtime::event::PointerMoved>(event)) return std::nullopt;
            return msg::EventOccurred{event};
        }));
    // A copy of the settings: the worker never reads the state again.
    if (!app.engine_stopped) sources.push_back(engine_worker_init(app.engine_settings, app.engine_starts));
    if (app.puzzle_db_downloading) sources.push_back(puzzle_db_download_worker());
    return sources;
}

}  // namespace velmora
