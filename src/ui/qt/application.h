#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/event.h"
#include "runtime/host.h"
#include "ui/node.h"
#include "ui/theme.h"

class QWidget;

namespace velmora::ui::qt {

struct WindowSettings {
    std::string title;
    float width = 1010, height = 680;
    std::vector<std::uint8_t> icon_rgba;  // icon_width * icon_height * 4 bytes, else no icon
    int icon_width = 0, icon_height = 0;
    float default_text_size = 16;
    float min_width = 0, min_height = 0;  // the window is never made smaller
    bool within_screen = false;           // the size is cut to the screen's available size
};

class Renderer;

// Why no window can be opened here (no display to connect to), or nothing when one can.
std::optional<std::string> display_problem();

// The Qt application with its one window and renderer: what run() drives. Main thread only,
// except wake().
class Application {
  public:
    // Throws std::runtime_error when no window can be opened (see display_problem).
    explicit Application(const WindowSettings& settings);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The window toolkit's actions for the runtime.
    runtime::Host host();
    // Any thread: calls the wake handler soon on the main thread; wakes that arrive before it ran
    // are merged into one call.
    void wake();
    void set_wake_handler(std::function<void()> handler);
    void set_event_handler(std::function<void(const runtime::Event&, runtime::Capture)> handler);

    void render(const Node& root, const Theme& theme);
    void show();
    // Runs the event loop until the window has been closed; the exit code.
    int exec();

    QWidget* window() const;
    Renderer& renderer() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The filter text of a file dialog: "PGN files (*.pgn);;All files (*)".
std::string dialog_filter(const std::vector<runtime::FileFilter>& filters);

}  // namespace velmora::ui::qt
