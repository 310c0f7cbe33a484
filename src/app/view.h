#pragma once

#include "app/app.h"
#include "app/message.h"
#include "ui/element.h"

namespace velmora {

// The smallest window in which every control of every screen shows whole.
inline constexpr float kMinimumWindowWidth = 1000;
inline constexpr float kMinimumWindowHeight = 430;

// The whole window, built afresh from the state after every update.
ui::Element<Message> view(const App& app);

// Which screen the window shows, in the order the choice is made.
enum class Screen { EngineDialog, UpdateBanner, Setup, Report, MainLayout, PuzzleDbDialog };
Screen choose_screen(const App& app);

// What the toolbar shows for the current state.
ToolbarProps toolbar_props(const App& app);

// The About page of the side panel.
ui::Element<Message> about_page(const App& app);

}  // namespace velmora
