#pragma once

#include <optional>
#include <string>

#include "l10n/status_line.h"
#include "settings/config.h"

namespace velmora {

// The settings tab's draft of the settings in force: the texts of its boxes, filled from the settings
// each time the tab is opened, and the line telling how the last save went. Its switches and choices
// take effect at once, so they are the settings' own.
struct SettingsPage {
    std::string engine_path_text;
    std::string pdf_pages_text;
    std::string puzzle_count_text;
    StatusLine settings_status;
    bool settings_status_failed = false;  // the status tells of a save that failed
    std::string token_text;
    std::optional<std::string> pgn_path;

    bool operator==(const SettingsPage&) const = default;
};

}  // namespace velmora
