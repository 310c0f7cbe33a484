#pragma once

#include "app/message.h"
#include "app/settings_page.h"

namespace velmora {

// Applies one settings-tab message to the page.
Task settings_update(SettingsPage& page, SettingsMessage message);

}  // namespace velmora
