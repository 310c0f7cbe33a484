#include "board/engine_commands.h"

#include <utility>

namespace velmora {

Task send_engine_command(EngineSender sender, std::string command) {
    // The ticket is taken as the loop starts the task, so commands of consecutive updates reach the
    // worker in the order they were given, whichever thread gets to send first.
    return Task::deferred([sender = std::move(sender), command = std::move(command)]() {
        return Task::blocking(
            [sender, ticket = sender.reserve(), command](std::stop_token stop) -> Message {
                sender.send(ticket, command, std::move(stop));
                return msg::EngineCommandSent{};
            },
            msg::EngineCommandSent{});
    });
}

}  // namespace velmora
