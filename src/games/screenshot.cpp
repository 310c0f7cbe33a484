/*
 * Saves the board area of a window screenshot as a JPEG file. take_board_screenshot asks the host
 * for a screenshot and the board widget's bounds, and pick_screenshot_path opens a save dialog
 * that carries both along. on_screenshot_path_chosen then passes them to save_board_jpeg, which
 * crops through board_crop, encodes with libjpeg through encode_jpeg and replaces the file.
 * Encoder errors come back by longjmp into encode_rows and leave encode_jpeg as an exception.
 */
#include "games/screenshot.h"

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include <jpeglib.h>

#include <fmt/format.h>

#include "board/board_view.h"
#include "runtime/files.h"

namespace velmora {
namespace {

constexpr int kJpegQuality = 75;

// libjpeg reports errors through a callback that must not return; it jumps back to the encoder.
struct JpegErrors {
    // Must stay the first member: jump_back turns the libjpeg error pointer, which points at this
    // manager, back into the whole struct.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void jump_back(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    // The message is formatted before the jump so encode_jpeg can throw it.
    info->err->format_message(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// Only plain data lives in this frame, so the jump out of libjpeg skips no destructor.
bool encode_rows(JSAMPROW* rows, JDIMENSION width, JDIMENSION height, unsigned char** out,
                 unsigned long* size, JpegErrors& errors) {
    jpeg_compress_struct info;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jump_back;
    // setjmp returns non-zero when jump_back jumps here after an error; the encoder is then
    // destroyed and false is returned.
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    // libjpeg allocates the output buffer and sets out and size; the caller frees it.
    jpeg_mem_dest(&info, out, size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 4;
    // Four bytes per pixel are read as RGBA, matching the screenshot's pixel layout.
    info.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, kJpegQuality, TRUE);  // TRUE: baseline tables, every entry at most 255
    jpeg_start_compress(&info, TRUE);
    // jpeg_write_scanlines may take fewer rows than offered, so the loop resumes at next_scanline.
    while (info.next_scanline < info.image_height) {
        jpeg_write_scanlines(&info, rows + info.next_scanline, info.image_height - info.next_scanline);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

}  // namespace

std::optional<PixelRect> board_crop(const runtime::Screenshot& shot, const runtime::Rect& board) {
    const double scale = shot.scale_factor > 0 ? shot.scale_factor : 1.0;
    // Each edge is rounded on its own: x 10.3 and width 100 at scale 2 give x 21 and right 221, so
    // the width is 200.
    const double x = std::round(board.x * scale), y = std::round(board.y * scale);
    const double right = std::round((board.x + board.width) * scale);
    const double bottom = std::round((board.y + board.height) * scale);
    // NaN fails every comparison, so it is refused here too.
    if (!(x >= 0 && y >= 0 && right > x && bottom > y && right <= shot.width && bottom <= shot.height)) {
        return std::nullopt;
    }
    // The pixel buffer must hold width × height × 4 bytes before any row is read.
    if (shot.rgba.size() < std::size_t{shot.width} * shot.height * 4) return std::nullopt;
    return PixelRect{static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                     static_cast<std::uint32_t>(right - x), static_cast<std::uint32_t>(bottom - y)};
}

std::string encode_jpeg(const runtime::Screenshot& shot, const PixelRect& area) {
    // Rows of the screenshot are width × 4 bytes apart; each row pointer starts at the area's left
    // edge.
    const std::size_t stride = std::size_t{shot.width} * 4;
    std::vector<JSAMPROW> rows(area.height);
    for (std::uint32_t r = 0; r < area.height; ++r) {
        // libjpeg only reads the rows it is given.
        rows[r] = const_cast<JSAMPLE*>(shot.rgba.data() + (area.y + r) * stride + std::size_t{area.x} * 4);
    }
    unsigned char* out = nullptr;
    unsigned long size = 0;
    JpegErrors errors{};
    const bool done = encode_rows(rows.data(), area.width, area.height, &out, &size, errors);
    std::string bytes = done ? std::string(reinterpret_cast<const char*>(out), size) : std::string();
    // The buffer is freed on both paths before any throw.
    std::free(out);
    if (!done) throw std::runtime_error(errors.message);
    return bytes;
}

bool save_board_jpeg(const runtime::Screenshot& shot, const std::optional<runtime::Rect>& board,
                     const std::filesystem::path& path) {
    const auto area = board ? board_crop(shot, *board) : std::nullopt;
    if (!area) {
        fmt::print(stderr, "Unable to save the screenshot: the board is not inside it\n");
        return false;
    }
    std::string jpeg;
    try {
        jpeg = encode_jpeg(shot, *area);
    } catch (const std::exception& e) {
        fmt::print(stderr, "Unable to encode the screenshot: {}\n", e.what());
        return false;
    }
    const auto written = runtime::replace_file(path, jpeg, runtime::FileMode::Usual);
    if (!written.ok())
        fmt::print(stderr, "Unable to write JPEG file: {}: {}\n", path.string(), written.error);
    return written.ok();
}

Task take_board_screenshot(const App& app) {
    if (!app.window_id) return Task::none();
    return Task::action([](runtime::Host& host) -> std::optional<Message> {
        auto shot = host.screenshot();
        // A failed capture gives no message at all.
        if (!shot) return std::nullopt;
        return msg::ScreenshotTaken{std::move(*shot), host.widget_bounds(std::string(kBoardCanvasId))};
    });
}

Task pick_screenshot_path(runtime::Screenshot shot, std::optional<runtime::Rect> board) {
    runtime::FileDialog dialog;
    dialog.kind = runtime::FileDialog::Kind::Save;
    dialog.filters = {{"jpg", {"jpg", "jpeg"}}};
    return runtime::pick_file<Message>(
        std::move(dialog), [shot = std::move(shot), board](std::optional<std::string> path) -> Message {
            return msg::ScreenshotPathChosen{std::move(path), shot, board};
        });
}

void on_screenshot_path_chosen(const msg::ScreenshotPathChosen& chosen) {
    // The save's result is not used; any failure was already printed by save_board_jpeg.
    if (chosen.path) save_board_jpeg(chosen.screenshot, chosen.board, *chosen.path);
}

}  // namespace velmora
