/*
 * Tests the board screenshot path. board_crop turns the board's rectangle, given in window units,
 * into a pixel rectangle inside a screenshot. encode_jpeg writes that crop as a baseline JPEG, and
 * the Screenshot tab action joins both to a save dialog and a file. window_shot builds synthetic
 * screenshots with the board in red on blue, so a decoded image shows by colour alone whether only
 * the board was cut out. Output is read back with libjpeg through decode, whose error hook jumps
 * out with longjmp instead of letting libjpeg end the process. The Screenshots fixture boots a
 * headless app, with or without a window id, and each test feeds it canned answers through its
 * fake host.
 */
#include <gtest/gtest.h>

#include <jpeglib.h>

#include <array>
#include <cmath>
#include <csetjmp>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/boot.h"
#include "app/subscription.h"
#include "app/update.h"
#include "board/board_view.h"
#include "export_fixtures.h"
#include "games/export.h"
#include "games/screenshot.h"
#include "runtime/headless.h"
#include "settings/config.h"
#include "support/app_fixtures.h"
#include "support/temp_folder.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::Runner;

// A window of `width` x `height` pixels in blue, with the area `board` in red.
runtime::Screenshot window_shot(std::uint32_t width, std::uint32_t height, const PixelRect& board,
                                float scale = 1) {
    runtime::Screenshot shot;
    shot.width = width;
    shot.height = height;
    shot.scale_factor = scale;
    // Four bytes per pixel in RGBA order, rows top to bottom. The width is widened to size_t
    // before the multiplication.
    shot.rgba.resize(std::size_t{width} * height * 4);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            // The right and bottom edges are exclusive: a board {20, 40, 64, 48} covers x 20..83
            // and y 40..87.
            const bool inside =
                x >= board.x && x < board.x + board.width && y >= board.y && y < board.y + board.height;
            // Offset of pixel (x, y): in a 200 px wide shot, pixel (20, 40) starts at byte (40 *
            // 200 + 20) * 4 = 32080.
            std::uint8_t* p = shot.rgba.data() + (std::size_t{y} * width + x) * 4;
            // Red is high and blue low inside the board, and the reverse outside, so a colour
            // check tells which area a pixel came from.
            p[0] = inside ? 220 : 20;
            p[1] = 30;
            p[2] = inside ? 20 : 220;
            p[3] = 255;
        }
    }
    return shot;
}

// The board is multiplied by the scale: (35, 120, 440, 440) at 2 gives (70, 240, 880, 880), and
// 35.2 at 1.25 gives 44. A crop must lie wholly inside the shot: 50 + 50 reaches pixel 99 of 100,
// while 51 + 50 does not.
TEST(BoardCrop, TheBoardsBoundsInScreenshotPixels) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::uint32_t width, height;
        float scale;
        runtime::Rect board;
        std::optional<PixelRect> expected;
    };
    const Case cases[] = {
        {"a 680 px window: the board below the toolbar",
         1200,
         680,
         1,
         {35, 120, 440, 440},
         PixelRect{35, 120, 440, 440}},
        {"twice as many pixels", 2400, 1360, 2, {35, 120, 440, 440}, PixelRect{70, 240, 880, 880}},
        {"a fractional scale rounds to whole pixels",
         1500,
         850,
         1.25f,
         {35.2f, 120, 400, 400},
         PixelRect{44, 150, 500, 500}},
        {"reaching the last pixel", 100, 100, 1, {50, 50, 50, 50}, PixelRect{50, 50, 50, 50}},
        {"one pixel beyond the right edge", 100, 100, 1, {51, 0, 50, 50}, std::nullopt},
        {"beyond the bottom", 100, 100, 1, {0, 60, 50, 50}, std::nullopt},
        {"left of the window", 100, 100, 1, {-1, 0, 50, 50}, std::nullopt},
        {"no area", 100, 100, 1, {10, 10, 0, 0}, std::nullopt},
        {"not a number", 100, 100, 1, {nan, 0, 50, 50}, std::nullopt},
        {"an empty screenshot", 0, 0, 1, {0, 0, 10, 10}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        runtime::Screenshot shot;
        shot.width = c.width;
        shot.height = c.height;
        shot.scale_factor = c.scale;
        // A buffer of the full size, so only the geometry decides the outcome.
        shot.rgba.resize(std::size_t{c.width} * c.height * 4);
        EXPECT_EQ(board_crop(shot, c.board), c.expected);
    }
    // Pixels missing from the buffer: nothing to crop.
    runtime::Screenshot short_shot;
    short_shot.width = short_shot.height = 100;
    // One row short of the 100 x 100 that the header claims.
    short_shot.rgba.resize(100 * 99 * 4);
    EXPECT_EQ(board_crop(short_shot, {0, 0, 10, 10}), std::nullopt);
}

// The standard tables in natural order.
constexpr std::array<int, 64> kLuminance = {
    16, 11,  10,  16, 24, 40, 51, 61, 12,  12,  14,  19,  26, 58, 60, 55,  14,  13,  16,  24, 40, 57,
    69, 56,  14,  17, 22, 29, 51, 87, 80,  62,  18,  22,  37, 56, 68, 109, 103, 77,  24,  35, 55, 64,
    81, 104, 113, 92, 49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98,  112, 100, 103, 99};
constexpr std::array<int, 64> kChrominance = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                                              24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                                              99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                              99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// Halves a quality table entry with rounding and clamps the result to 1..255. For example, 16
// gives (800 + 50) / 100 = 8, 11 gives 6, and 1 gives 1.
int at_half(int q) {
    return std::clamp((q * 50 + 50) / 100, 1, 255);
}

// libjpeg hands the error hook only its jpeg_error_mgr pointer. Keeping manager as the first
// member lets the hook cast that pointer back to the whole struct and reach jump.
struct DecodeErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// ok is set only after the whole image was read. tables holds quantisation slots 0 and 1 as
// libjpeg reports them, and stays zero for a slot the file lacks. rgb holds three bytes per pixel.
struct Decoded {
    bool ok = false;
    bool baseline = false;
    std::uint32_t width = 0, height = 0;
    std::array<std::array<int, 64>, 2> tables{};
    std::vector<std::uint8_t> rgb;
};

// Only plain data lives in this frame, so the jump out of libjpeg skips no destructor.
void decode_into(const std::string& jpeg, Decoded& out, DecodeErrors& errors) {
    jpeg_decompress_struct info;
    info.err = jpeg_std_error(&errors.manager);
    // The lambda captures nothing, so it converts to the plain function pointer that libjpeg
    // expects. It replaces the default handler, which would end the process, with a jump back to
    // the setjmp below.
    errors.manager.error_exit = [](j_common_ptr c) {
        std::longjmp(reinterpret_cast<DecodeErrors*>(c->err)->jump, 1);
    };
    // Reached a second time only through that jump: the decompressor is torn down and out.ok stays
    // false.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
    jpeg_read_header(&info, TRUE);
    for (int t = 0; t < 2; ++t) {
        if (!info.quant_tbl_ptrs[t]) continue;
        for (int i = 0; i < 64; ++i) out.tables[t][i] = info.quant_tbl_ptrs[t]->quantval[i];
    }
    // Baseline here means neither progressive nor arithmetic-coded.
    out.baseline = !info.progressive_mode && !info.arith_code;
    // RGB output is requested, so each output row is width * 3 bytes whatever the file's colour
    // space.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    out.width = info.output_width;
    out.height = info.output_height;
    out.rgb.resize(std::size_t{out.width} * out.height * 3);
    // One scanline per call, each written at its own row of rgb, indexed by the scanline libjpeg
    // is about to return.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.rgb.data() + std::size_t{info.output_scanline} * out.width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    out.ok = true;
}

Decoded decode(const std::string& jpeg) {
    Decoded out;
    // Value-initialised, so the jump buffer and the manager start zeroed before jpeg_std_error
    // fills the manager.
    DecodeErrors errors{};
    decode_into(jpeg, out, errors);
    return out;
}

TEST(BoardJpeg, BaselineWithTheQuality75Tables) {
    const PixelRect board{20, 40, 64, 48};
    const auto shot = window_shot(200, 150, board);
    // encode_jpeg gets the whole 200 x 150 shot plus the board. The size and colour checks below
    // show that it encodes only the 64 x 48 crop.
    const std::string jpeg = encode_jpeg(shot, board);
    // A baseline frame (SOF0) and no progressive one.
    EXPECT_NE(jpeg.find("\xFF\xC0"), std::string::npos);
    EXPECT_EQ(jpeg.find("\xFF\xC2"), std::string::npos);
    const Decoded d = decode(jpeg);
    ASSERT_TRUE(d.ok);
    EXPECT_TRUE(d.baseline);
    EXPECT_EQ(d.width, 64u);
    EXPECT_EQ(d.height, 48u);
    for (int i = 0; i < 64; ++i) {
        // The standard entries are halved, so the first luminance entry of 16 is expected as 8.
        EXPECT_EQ(d.tables[0][i], at_half(kLuminance[i])) << "luminance " << i;
        EXPECT_EQ(d.tables[1][i], at_half(kChrominance[i])) << "chrominance " << i;
    }
    // Only the board's red is in the image.
    for (std::size_t p = 0; p < d.rgb.size(); p += 3) {
        // Thresholds are used rather than exact values because JPEG is lossy. A blue pixel from
        // outside the crop would fail both checks.
        ASSERT_GT(d.rgb[p], 150) << "pixel " << p / 3;
        ASSERT_LT(d.rgb[p + 2], 90) << "pixel " << p / 3;
    }
}

class Screenshots : public ::testing::Test {
  protected:
    // Boots the app with default settings, sets the window id and runs it headless. A nullopt id
    // leaves the app with no window to capture.
    std::unique_ptr<Runner> runner(std::optional<std::uint64_t> window_id) {
        App app = boot(true, default_settings());
        app.window_id = window_id;
        return test::headless(std::move(app));
    }

    test::Sandbox sandbox;
};

TEST_F(Screenshots, TheBoardIsSavedThroughTheSaveDialog) {
    auto r = runner(1);
    // The window reports the board canvas at (30, 110) in window units; the screenshot has two pixels each.
    r->host().screenshot_answer = window_shot(1600, 1200, PixelRect{60, 220, 640, 640}, 2);
    // The canvas zone (30, 110, 320, 320) at scale 2 becomes (60, 220, 640, 640), exactly the red
    // area of the shot. The saved image is therefore 640 x 640 and red everywhere.
    r->host().zones = {{"page-selector", {700, 0, 450, 30}},
                       {std::string(kBoardCanvasId), {30, 110, 320, 320}}};
    const fs::path path = sandbox.path() / "board.jpg";
    // One canned file answer: the first dialog gets this path and a later dialog gets none.
    r->host().file_answers = {path.string()};

    r->click(msg::CurrentPuzzleTab{puzzle_tab_msg::Screenshot{}});
    ASSERT_EQ(r->host().dialogs.size(), 1u);
    // The recorded dialog is checked against the expected arguments before the written file is
    // read.
    test::expect_save_dialog(r->host().dialogs[0], "", "jpg", {"jpg", "jpeg"});

    const Decoded d = decode(test::read_file(path));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.width, 640u);
    EXPECT_EQ(d.height, 640u);
    // Byte offset of the red channel of pixel (320, 320): (320 * 640 + 320) * 3 = 615360.
    const std::size_t centre = (std::size_t{320} * 640 + 320) * 3;
    EXPECT_GT(d.rgb[centre], 150);
    EXPECT_LT(d.rgb[centre + 2], 90);
    // The corners are the board's too, not the blue around it.
    EXPECT_GT(d.rgb[0], 150);
    // rgb.size() - 3 is the red byte of the last pixel, the bottom-right corner.
    EXPECT_GT(d.rgb[d.rgb.size() - 3], 150);

    // Cancelled: nothing more is written.
    r->click(msg::CurrentPuzzleTab{puzzle_tab_msg::Screenshot{}});
    // The dialog still opens a second time, but with no answer left the save ends there.
    EXPECT_EQ(r->host().dialogs.size(), 2u);
}

TEST_F(Screenshots, ANameTypedWithoutASuffixGetsJpg) {
    auto r = runner(1);
    r->host().screenshot_answer = window_shot(200, 200, PixelRect{0, 0, 100, 100});
    r->host().zones = {{std::string(kBoardCanvasId), {0, 0, 100, 100}}};
    // A path given without a suffix.
    r->host().file_answers = {(sandbox.path() / "board1").string()};
    r->click(msg::CurrentPuzzleTab{puzzle_tab_msg::Screenshot{}});
    ASSERT_EQ(r->host().dialogs.size(), 1u);
    // The image is written under the typed name with .jpg appended, never under the name as typed.
    EXPECT_FALSE(fs::exists(sandbox.path() / "board1"));
    EXPECT_TRUE(decode(test::read_file(sandbox.path() / "board1.jpg")).ok);
}

TEST_F(Screenshots, NothingIsTakenOrWrittenWithoutAWindowOrABoard) {
    {
        // With no window id, the click opens no save dialog at all.
        auto r = runner(std::nullopt);
        r->host().screenshot_answer = window_shot(100, 100, PixelRect{});
        r->click(msg::CurrentPuzzleTab{puzzle_tab_msg::Screenshot{}});
        EXPECT_TRUE(r->host().dialogs.empty());
    }
    auto r = runner(1);
    // An existing file that the cases below name; its content must survive every one of them.
    test::write_file(sandbox.path() / "kept.jpg", "old image");
    // stderr is captured so the reports printed by the failing cases can be counted.
    testing::internal::CaptureStderr();
    // The board not shown, and shown beyond the screenshot.
    r->send(msg::ScreenshotPathChosen{(sandbox.path() / "kept.jpg").string(),
                                      window_shot(100, 100, PixelRect{}), std::nullopt});
    r->send(msg::ScreenshotPathChosen{(sandbox.path() / "kept.jpg").string(),
                                      window_shot(100, 100, PixelRect{}), runtime::Rect{60, 60, 50, 50}});
    // A folder that does not exist: nothing is written and the folder is not created.
    r->send(msg::ScreenshotPathChosen{(sandbox.path() / "no" / "x.jpg").string(),
                                      window_shot(100, 100, PixelRect{}), runtime::Rect{0, 0, 50, 50}});
    // No path, as when the dialog is cancelled.
    r->send(msg::ScreenshotPathChosen{std::nullopt, window_shot(100, 100, PixelRect{}),
                                      runtime::Rect{0, 0, 50, 50}});
    const std::string errors = testing::internal::GetCapturedStderr();
    // Between them the four messages print exactly three lines.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 3) << errors;
    EXPECT_EQ(test::read_file(sandbox.path() / "kept.jpg"), "old image");
    EXPECT_FALSE(fs::exists(sandbox.path() / "no"));
}

}  // namespace
}  // namespace velmora
