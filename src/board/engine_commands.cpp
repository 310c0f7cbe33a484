#include "board/engine_commands.h"

#include <utility>

namespace velmora {

Task send_engine_command(EngineSender sender, std::string command) {
    return Task::job([sender = std::move(sender), command = std::move(command)]() -> Message {
        sender.send(command);
        return msg::EngineCommandSent{};
    });
}

}  // namespace velmora
