#pragma once

#include "app/app.h"
#include "app/message.h"

namespace velmora {

// The engine messages: StartEngine, StopEngine(false), EngineOutput and EngineReady.
Task vs_engine_dispatch(App& app, Message message);

// Tells a running worker to stop and clears everything the analysis showed.
void stop_engine_game(App& app);

}  // namespace velmora
