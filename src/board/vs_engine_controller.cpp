#include "board/vs_engine_controller.h"

namespace velmora {

void stop_engine_game(App& app) {
    if (app.engine_sender) app.engine_sender->send("STOP");
    app.engine_stopped = true;
    app.engine_eval_text.clear();
    app.engine_best_move.clear();
    app.engine_lines.clear();
    app.best_move_arrow.reset();
    app.pv_arrows = {};
    app.eval_score = 0.0f;
}

Task vs_engine_dispatch(App& app, Message message) {
    if (std::holds_alternative<msg::StopEngine>(message)) {
        stop_engine_game(app);
        return Task::none();
    }
    if (auto* ready = std::get_if<msg::EngineReady>(&message)) {
        app.engine_sender = std::move(ready->sender);
        return Task::none();
    }
    // Starting the engine and applying its analysis come with the engine worker.
    return Task::none();
}

}  // namespace velmora
