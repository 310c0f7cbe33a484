#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/app.h"
#include "app/message.h"
#include "runtime/host.h"

namespace velmora {

// An area of a screenshot, in its pixels.
struct PixelRect {
    std::uint32_t x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
};

// The board's squares in `shot`, from the board's bounds in window coordinates (the screenshot has
// `scale_factor` pixels to each). None when the area is empty or does not lie inside the screenshot.
std::optional<PixelRect> board_crop(const runtime::Screenshot& shot, const runtime::Rect& board);

// Baseline JPEG of quality 75 (the standard tables at 50 %) of `area`, which lies inside `shot`.
// Throws std::runtime_error when the encoder fails.
std::string encode_jpeg(const runtime::Screenshot& shot, const PixelRect& area);

// The board of `shot` written to `path` as a JPEG, replacing the file whole or leaving it as it was;
// a failure, or no board inside the screenshot, is one line on the error stream. True when written.
bool save_board_jpeg(const runtime::Screenshot& shot, const std::optional<runtime::Rect>& board,
                     const std::filesystem::path& path);

// The window's screenshot with the board's bounds, answered as ScreenshotTaken; nothing before the
// window's id is known.
Task take_board_screenshot(const App& app);

// The native save dialog for the screenshot ("jpg": jpg, jpeg; no suggested name); answers
// ScreenshotPathChosen with the screenshot.
Task pick_screenshot_path(runtime::Screenshot shot, std::optional<runtime::Rect> board);

// A cancelled dialog does nothing.
void on_screenshot_path_chosen(const msg::ScreenshotPathChosen& chosen);

}  // namespace velmora
