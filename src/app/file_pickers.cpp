/*
 * Wraps the runtime's native open dialog in Tasks whose optional chosen path comes back inside the
 * message each picker names.
 */
#include "app/file_pickers.h"

namespace velmora {

Task pick_engine_file() {
    return runtime::pick_file<Message>(runtime::FileDialog{}, [](std::optional<std::string> path) -> Message {
        return msg::EngineFileChosen{std::move(path)};
    });
}

Task pick_pgn_database() {
    runtime::FileDialog dialog;
    dialog.filters = {{"PGN Database", {"pgn"}}};
    return runtime::pick_file<Message>(std::move(dialog), [](std::optional<std::string> path) -> Message {
        return msg::PgnDatabaseChosen{std::move(path)};
    });
}

}  // namespace velmora
