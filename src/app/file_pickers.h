#pragma once

#include "app/message.h"

namespace velmora {

// The native open dialog, no title or filter; answers EngineFileChosen.
Task pick_engine_file();

// The native open dialog for "PGN Database" (*.pgn); answers PgnDatabaseChosen.
Task pick_pgn_database();

}  // namespace velmora
