#pragma once

#include "app/app.h"
#include "app/message.h"

namespace velmora {

// Applies one message to the state; the only code that changes `App` after boot.
Task update(App& app, Message message);

}  // namespace velmora
