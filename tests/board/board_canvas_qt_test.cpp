/*
 * Qt rendering tests for the board canvas. Each test boots the app from a scratch folder, renders
 * its view into a real window through the test harness, then either reads pixels back or drives
 * the mouse with QTest. The fixture writes a one-line engine script and a piece set of coloured
 * discs, so a pixel's colour tells which piece stands on a square. render() must run before at()
 * or pixel(), because both need the canvas pointer and the square size d that render() sets. Mouse
 * tests check the messages the harness recorded, and the screenshot test reads the host's own
 * capture of the window.
 */
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QImage>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/boot.h"
#include "app/theme.h"
#include "app/view.h"
#include "board/board_view.h"
#include "games/screenshot.h"
#include "settings/config.h"
#include "support/squares.h"
#include "support/temp_folder.h"
#include "ui/qt/pointer_views.h"
#include "ui/support.h"

// Fontconfig keeps caches for the life of the process that LeakSanitizer reports as leaks.
extern "C" const char* __lsan_default_suppressions() {  // NOLINT(bugprone-reserved-identifier)
    return "leak:libfontconfig.so\n";
}

namespace velmora {
namespace {

namespace fs = std::filesystem;
using namespace test::squares;

// Pieces as plain discs: red for White, blue for Black, so a pixel tells which one stands there.
void write_piece_set(const fs::path& folder) {
    fs::create_directories(folder);
    for (const char* colour : {"w", "b"}) {
        for (const char* kind : {"P", "N", "B", "R", "Q", "K"}) {
            // Writes twelve files named by colour letter plus piece letter, such as "wP.svg" and
            // "bK.svg". Each is a disc of radius 18 in a 40 by 40 view box, red when the colour
            // letter is w and blue otherwise.
            std::ofstream(folder / (std::string(colour) + kind + ".svg"))
                << "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='40'><circle cx='20' cy='20' "
                   "r='18' "
                   "fill='"
                << (colour[0] == 'w' ? "#ff0000" : "#0000ff") << "'/></svg>";
        }
    }
}

class BoardCanvasQt : public ::testing::Test {
  protected:
    BoardCanvasQt() {
        // A shell script holding only its interpreter line is written so that the engine path in
        // the config names a file inside the sandbox.
        std::ofstream(sandbox.path() / "engine") << "#!/bin/sh\n";
        write_piece_set(sandbox.path() / "pieces" / "tamsel");
        TessaroConfig config = default_settings();
        config.engine_path = (sandbox.path() / "engine").string();
        app = boot(true, config);
        // The mode is set after boot, so it replaces whatever mode boot chose.
        app.mode = BoardMode::Analysis;
    }

    void render() {
        // The theme is read from the app before each render, so the colours follow app.settings at
        // that moment.
        h.theme = theme(app);
        h.render(view(app));
        // The canvas is looked up by element id. d is one eighth of its real width, so the
        // harness's 1010 by 680 window decides the square size.
        canvas = h.find_as<ui::qt::CanvasView>("board-canvas");
        ASSERT_NE(canvas, nullptr);
        d = static_cast<float>(canvas->width()) / 8;
    }

    // The centre of a square in window coordinates.
    QPoint at(int square) const {
        // square_center works in canvas-local coordinates, with White at the bottom unless the
        // board is flipped. mapTo then adds the canvas offset inside the window, which is what
        // QTest events and grabbed images use.
        const ui::Point c = square_center(square, d, !board_flipped(app));
        return canvas->mapTo(h.window(), QPoint(static_cast<int>(c.x), static_cast<int>(c.y)));
    }

    QColor pixel(const QImage& img, int square) const { return img.pixelColor(at(square)); }

    test::Sandbox sandbox;
    App app;
    ui::test::Harness<Message> h{1010, 680};
    ui::qt::CanvasView* canvas = nullptr;
    float d = 0;
};

TEST_F(BoardCanvasQt, DrawsThePiecesFromTheirImages) {
    render();
    // Squares at least 25 pixels wide keep each sampled centre well inside its disc.
    ASSERT_GE(d, 25);
    const QImage img = h.grab();
    const ColorScheme scheme = theme_palette(app.settings.board_theme);
    // e2 and e7 hold the starting pawns, so their centres show the red and blue discs. e4 is empty
    // and shows the theme's light-square colour.
    EXPECT_EQ(pixel(img, e2), QColor(255, 0, 0));
    EXPECT_EQ(pixel(img, e7), QColor(0, 0, 255));
    EXPECT_EQ(pixel(img, e4),
              QColor::fromRgbF(scheme.light_square.r, scheme.light_square.g, scheme.light_square.b));
}

TEST_F(BoardCanvasQt, DragThroughTheRendererLandsOnTheSquareUnderThePointer) {
    render();
    QTest::mousePress(h.qwindow(), Qt::LeftButton, {}, at(e2));
    // The 10-pixel move takes the pointer off its press point before it reaches e4, so the gesture
    // counts as a drag and the release becomes a drop.
    QTest::mouseMove(h.qwindow(), at(e2) + QPoint(10, -10));
    QTest::mouseMove(h.qwindow(), at(e4));
    QTest::mouseRelease(h.qwindow(), Qt::LeftButton, {}, at(e4));
    ui::test::settle();

    // The press yields the click and the release yields the drop; the moves in between send
    // nothing.
    ASSERT_EQ(h.sent.size(), 2u);
    EXPECT_EQ(h.sent[0], Message(msg::SquareClicked{e2}));
    const auto* drop = std::get_if<msg::PieceDropped>(&h.sent[1]);
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->square, e2);
    // The drop carries window coordinates. Asking the host which zones lie there checks that
    // square cells sit under the canvas: the first zone is e4, square 28, one square wide.
    const auto zones = h.app().host().drop_zones(drop->x, drop->y);
    ASSERT_FALSE(zones.empty());
    EXPECT_EQ(zones.front().widget_id, "28");
    EXPECT_EQ(zones.front().bounds.width, d);
}

// The window tells where the board is; in its screenshot that area holds the board's squares.
TEST_F(BoardCanvasQt, TheScreenshotCropIsTheBoardBelowTheToolbar) {
    render();
    runtime::Host host = h.app().host();
    // The host reports bounds in window units. An unknown id gives nullopt rather than an empty
    // rectangle.
    const auto board = host.widget_bounds(std::string(kBoardCanvasId));
    const auto toolbar = host.widget_bounds("toolbar");
    ASSERT_TRUE(board && toolbar);
    EXPECT_GE(board->y, toolbar->y + toolbar->height);
    EXPECT_EQ(board->width, 8 * d);
    EXPECT_EQ(board->height, 8 * d);
    EXPECT_EQ(host.widget_bounds("no-such-widget"), std::nullopt);

    const auto shot = host.screenshot();
    ASSERT_TRUE(shot);
    // board_crop turns the board's window bounds into a pixel region of the screenshot.
    const auto crop = board_crop(*shot, *board);
    ASSERT_TRUE(crop);
    auto colour_at = [&](float file, float row) {
        // Square units are scaled by d and then by the screenshot's scale factor, so at scale 2
        // the centre of e2 lies at crop.x + 4.5 * d * 2. The pixel is read from the row-major RGBA
        // buffer, four bytes per pixel.
        const auto x = static_cast<std::size_t>(crop->x + file * d * shot->scale_factor);
        const auto y = static_cast<std::size_t>(crop->y + row * d * shot->scale_factor);
        const std::uint8_t* p = shot->rgba.data() + (y * shot->width + x) * 4;
        return QColor(p[0], p[1], p[2]);
    };
    // e2's white pawn (red) and e7's black one (blue), counted from the crop's top-left corner.
    EXPECT_EQ(colour_at(4.5f, 6.5f), QColor(255, 0, 0));
    EXPECT_EQ(colour_at(4.5f, 1.5f), QColor(0, 0, 255));
    const ColorScheme scheme = theme_palette(app.settings.board_theme);
    // (0.1, 0.1) and (7.9, 7.9) lie just inside the top-left and bottom-right corners, on a8 and
    // h1, which are both light squares.
    EXPECT_EQ(colour_at(0.1f, 0.1f),
              QColor::fromRgbF(scheme.light_square.r, scheme.light_square.g, scheme.light_square.b));
    EXPECT_EQ(colour_at(7.9f, 7.9f),
              QColor::fromRgbF(scheme.light_square.r, scheme.light_square.g, scheme.light_square.b));
}

TEST_F(BoardCanvasQt, RightDragSendsTheArrowMessages) {
    render();
    // With the right button no click or drop is sent, and the single move adds one hover.
    QTest::mousePress(h.qwindow(), Qt::RightButton, {}, at(e2));
    QTest::mouseMove(h.qwindow(), at(e4));
    QTest::mouseRelease(h.qwindow(), Qt::RightButton, {}, at(e4));
    ui::test::settle();
    const std::vector<Message> expected{msg::ArrowStart{e2}, msg::ArrowHover{e4}, msg::ArrowEnd{e4}};
    EXPECT_EQ(h.sent, expected);
}

TEST_F(BoardCanvasQt, GlyphFontRegistersTheFamilyTheBoardAsksFor) {
    const fs::path font = fs::path(VELMORA_SOURCE_DIR) / "build" / "assets" / "font" / "Alpha.ttf";
    if (!fs::exists(font)) GTEST_SKIP() << font << " is missing: run scripts/fetch-assets";
    // Registering the font file must yield the family that kGlyphFontFamily names; otherwise Qt
    // would draw the glyphs with a substitute font.
    const int id = QFontDatabase::addApplicationFont(QString::fromStdString(font.string()));
    ASSERT_GE(id, 0);
    EXPECT_TRUE(
        QFontDatabase::applicationFontFamilies(id).contains(QString::fromUtf8(kGlyphFontFamily.data())));

    app.settings.piece_theme = PieceTheme::FontAlpha;
    // The font theme is paired with twelve empty image paths, one per piece kind and colour.
    app.piece_images = std::vector<std::string>(12);
    render();
    const QImage img = h.grab();
    // The glyph cell of the white pawn on e2 holds dark outline pixels and light ones.
    const QPoint c = at(e2);
    int dark = 0, light = 0;
    // The scan covers the e2 cell inset by two pixels on each side, so square edges and
    // neighbouring cells are not counted. Gray levels below 80 and above 200 are tallied.
    for (int y = c.y() - static_cast<int>(d / 2) + 2; y < c.y() + d / 2 - 2; ++y) {
        for (int x = c.x() - static_cast<int>(d / 2) + 2; x < c.x() + d / 2 - 2; ++x) {
            const int v = qGray(img.pixel(x, y));
            dark += v < 80;
            light += v > 200;
        }
    }
    // A glyph drawn in the font leaves both kinds of pixel, while a plain single-colour fill would
    // fail one of the two counts.
    EXPECT_GT(dark, 20);
    EXPECT_GT(light, 20);
}

}  // namespace
}  // namespace velmora
