#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmora::runtime {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

struct Screenshot {
    std::vector<std::uint8_t> rgba;  // row-major, 4 bytes a pixel
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    float scale_factor = 1.0f;
    bool operator==(const Screenshot&) const = default;
};

struct FileFilter {
    std::string name;                     // "PGN files"
    std::vector<std::string> extensions;  // {"pgn"}
};

struct FileDialog {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    std::string title;
    std::vector<FileFilter> filters;
    std::string suggested_name;  // save dialogs
};

// The extension a save dialog gives a name typed without one: the first of its first filter ("jpg"),
// none when that filter takes any file.
std::string default_suffix(const FileDialog& dialog);

// `path` as a save dialog answered it, with the dialog's default suffix added when its file name has
// no extension ("board1" becomes "board1.jpg"); any other path unchanged.
std::string with_default_suffix(std::string path, const FileDialog& dialog);

struct DropZone {
    std::string widget_id;
    Rect bounds;
    bool operator==(const DropZone&) const = default;
};

// What only the window toolkit can do, on the main thread. The Qt renderer fills it with the real
// window; the headless runner with a recording stand-in that tests can steer.
struct Host {
    std::function<void()> close_window;
    std::function<void(float width, float height)> resize_window;
    std::function<void(bool maximized)> maximize_window;
    std::function<bool()> is_maximized;
    std::function<std::optional<std::uint64_t>()> latest_window_id;
    std::function<std::optional<Screenshot>()> screenshot;
    std::function<void(const std::string&)> write_clipboard;
    std::function<std::optional<std::string>(const FileDialog&)> pick_file;
    std::function<bool(const std::vector<std::uint8_t>&)> load_font;
    // Widgets registered as drop zones (by id) whose bounds contain the point.
    std::function<std::vector<DropZone>(float x, float y)> drop_zones;
    // Where the widget with this id is shown, in window coordinates; none when it is not shown.
    std::function<std::optional<Rect>(const std::string& id)> widget_bounds;
};

}  // namespace velmora::runtime
