#pragma once

#include "app/app.h"
#include "app/message.h"

namespace velmora {

// Turns the engine on for the current position when its file exists.
Task on(App& app, msg::StartEngine);

// One publication of the worker; the worker's messages of any start but the current one change
// nothing. (The worker's EngineReady and StopEngine belong to the close sequence, app/closing.h.)
Task on(App& app, msg::EngineOutput m);

// Turns the engine on for the current position: the next subscription() lists a fresh worker.
// The caller checks that the engine file exists.
void turn_engine_on(App& app);

// Whether a message of the worker of `worker` (none: the user's stop) is to be handled.
bool from_current_engine(const App& app, std::optional<std::uint64_t> worker);

// Tells a running worker to stop and clears everything the analysis showed.
void stop_engine_game(App& app);

// Applies one publication of the worker: evaluation, lines and arrows; in VsEngine mode on the
// engine's turn it plays the best move and returns the position tasks.
Task handle_engine_output(App& app, const EngineAnalysis& analysis);

}  // namespace velmora
