#pragma once

#include "app/app.h"
#include "settings/config.h"

namespace velmora {

// The state at start, from the process-wide settings and the files of the data and working folders.
// Never fails: a missing or broken input gives its empty or default value. The audio output is not
// opened here: open_audio (app/sound.h) opens it after the window is up.
App boot(bool puzzle_db_exists);

// The same from the given settings in place of the process-wide ones: they are the settings in force.
App boot(bool puzzle_db_exists, const TessaroConfig& settings);

}  // namespace velmora
