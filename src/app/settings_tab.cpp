#include "app/settings_tab.h"

#include "app/file_pickers.h"

namespace velmora {

Task settings_update(SettingsPage&, SettingsMessage message) {
    if (std::holds_alternative<settings_msg::SelectEngineFile>(message)) return pick_engine_file();
    if (std::holds_alternative<settings_msg::SelectPgnDatabase>(message)) return pick_pgn_database();
    // The edits and Save of the settings page come with the page itself.
    return Task::none();
}

}  // namespace velmora
