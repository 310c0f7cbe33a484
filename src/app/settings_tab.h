#pragma once

#include "app/message.h"
#include "app/settings_page.h"
#include "settings/config.h"

namespace velmora {

// Applies one settings-tab message. The switches, the choices, the engine path and the token are
// changed in `settings`, the settings in force, at once; the other boxes change the draft only, until
// Save writes the tab's values over settings.json as it stands, puts them in force and answers
// SettingsSaved with the record written.
Task settings_update(SettingsPage& page, TessaroConfig& settings, SettingsMessage message);

// The draft as the tab shows `settings` on opening; the status line of the last save stays.
void fill_settings_page(SettingsPage& page, const TessaroConfig& settings);

}  // namespace velmora
