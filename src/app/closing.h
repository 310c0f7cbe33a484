#pragma once

#include "app/app.h"
#include "app/message.h"

namespace velmora {

// The window's close and the engine's stop, in one place. Without an engine the close saves the
// window's size and closes. With the engine on, the close sends "EXIT" and the window closes on the
// worker's StopEngine; while the worker is still in its handshake, the close waits for its
// EngineReady (then "EXIT" goes) or its StopEngine (then the window closes as without an engine).
Task on_close_request(App& app);

// The worker's handshake done: its sender is kept, and a waiting close goes on.
Task on(App& app, msg::EngineReady m);

// The user's stop or the worker's end; the worker's answer to "EXIT" closes the window.
Task on(App& app, msg::StopEngine m);

// The window's maximized state read: the window's settings are saved and the window closes.
Task on(App& app, msg::SaveAndClose m);

}  // namespace velmora
