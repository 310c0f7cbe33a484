#pragma once

#include <string>

#include "app/message.h"
#include "board/engine.h"

namespace velmora {

// A job that waits for room in the engine worker's queue, hands it `command` (a FEN, "STOP" or
// "EXIT") and answers EngineCommandSent, whether or not the worker was still listening. Commands
// keep the order of the updates that gave them, also against sends made directly in `update`.
Task send_engine_command(EngineSender sender, std::string command);

}  // namespace velmora
