/*
 * Renders the app at every size in kCheckedSizes for three scenes (a puzzle, an analysis board
 * with long player names, and a piece set drawn from a font) and checks the two captured-piece
 * rows. For each row it reads the canvas draw commands: SVGs and texts not starting with "+" are
 * pieces, and a text starting with "+" is the count of pieces left out. Pieces plus count must
 * make thirteen. Each piece must be 16x16, lie inside the row, not overlap the piece before it and
 * leave ink in the grabbed screenshot. The count must come after the pieces and be drawn in full.
 * Each screenshot is saved under VELMORA_SCREENSHOT_DIR.
 */
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/boot.h"
#include "app/theme.h"
#include "app/update.h"
#include "app/view.h"
#include "settings/config.h"
#include "support/app_fixtures.h"
#include "support/puzzle_fixtures.h"
#include "support/temp_folder.h"
#include "support/widget_geometry.h"
#include "ui/qt/convert.h"
#include "ui/qt/pointer_views.h"
#include "ui/support.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::kCheckedSizes;

class CapturedPiecesQt : public ::testing::Test {
  protected:
    // Skips the whole test when the fetched piece images are absent; otherwise it links them into
    // the sandbox and writes a one-line shell script there, which each case sets as the engine
    // path.
    void SetUp() override {
        assets_ = fs::path(VELMORA_SOURCE_DIR) / "build" / "assets";
        if (!fs::exists(assets_ / "pieces"))
            GTEST_SKIP() << "build/assets is missing: run scripts/fetch-assets";
        fs::create_directory_symlink(assets_ / "pieces", sandbox.path() / "pieces");
        std::ofstream(sandbox.path() / "engine") << "#!/bin/sh\n";
    }

    fs::path assets_;
    test::Sandbox sandbox;
};

// One rendering case: white and black are the player names put into the game in analysis mode; the
// puzzle scene leaves them empty and never reads them.
struct BarScene {
    const char* name;
    BoardMode mode;
    PieceTheme pieces;
    const char* white;
    const char* black;
};

// Kings and two pawns each: thirteen pieces taken from either side.
constexpr const char* kBare = "k7/6pp/8/8/8/8/PP6/K7 w - - 0 1";
// Every row check adds the drawn pieces to the "+N" count and compares the sum with this.
constexpr int kTaken = 13;

// Each bar shows the pieces its player took whole, at their full size, side by side, and counts the
// ones it has no room for: at the smallest window, with the evaluation bar and the coordinates on.
TEST_F(CapturedPiecesQt, EachPieceIsDrawnWholeOrCounted) {
    if (!fs::exists(assets_ / "font" / "Alpha.ttf")) GTEST_SKIP() << "build/assets/font/Alpha.ttf is missing";
    ui::test::qt_app();  // fonts are added to a running application
    // Registers the Alpha font so the FontAlpha theme can draw its pieces as text glyphs, which
    // the loop below reads from Text commands.
    QFontDatabase::addApplicationFont(QString::fromStdString((assets_ / "font" / "Alpha.ttf").string()));
    const BarScene scenes[] = {
        {"puzzle", BoardMode::Puzzle, PieceTheme::Tamsel, "", ""},
        {"analysis with long names", BoardMode::Analysis, PieceTheme::Merida, "andrejmikula1 (1624)",
         "Magnus Carlsen (2850)"},
        {"glyph set", BoardMode::Analysis, PieceTheme::FontAlpha, "White Player", "Black Player"},
    };
    fs::create_directories(VELMORA_SCREENSHOT_DIR);
    for (const BarScene& scene : scenes) {
        for (const auto& [width, height] : kCheckedSizes) {
            SCOPED_TRACE(fmt::format("{} at {}x{}", scene.name, width, height));
            // Each size boots a fresh app from default settings, with a window as large as the
            // harness it is drawn into.
            TessaroConfig config = default_settings();
            config.engine_path = (sandbox.path() / "engine").string();
            config.show_coordinates = true;
            config.piece_theme = scene.pieces;
            config.window_width = width;
            config.window_height = height;
            App app = boot(true, config);
            app.eval_bar_on = true;
            // Puzzle mode is reached by feeding a SearchFinished message with one puzzle on kBare;
            // the other scenes set the mode, board and names directly, with a history whose only
            // entry is that board.
            if (scene.mode == BoardMode::Puzzle) {
                update(app, msg::SearchFinished{
                                std::vector<Puzzle>{test::make_puzzle("00sHx", kBare, "a2a3 g7g6")}});
            } else {
                app.mode = scene.mode;
                app.game.board = test::position(kBare);
                app.game.position_history = {app.game.board};
                app.game.white_player = scene.white;
                app.game.black_player = scene.black;
            }
            ui::test::Harness<Message> h(width, height);
            h.theme = theme(app);
            h.render(view(app));
            const QImage shot = h.grab();
            shot.save(QString::fromStdString((fs::path(VELMORA_SCREENSHOT_DIR) /
                                              fmt::format("captured-{}-{}x{}.png", scene.name, width, height))
                                                 .string()));
            for (const char* id : {"captured-top", "captured-bottom"}) {
                SCOPED_TRACE(id);
                // Both rows must exist as canvas views; ASSERT_NE ends the test at the first one
                // missing.
                const auto* row = dynamic_cast<const ui::qt::CanvasView*>(h.find(id));
                ASSERT_NE(row, nullptr);
                // The row's rectangle in window coordinates, used to move row-local piece bounds
                // onto the screenshot.
                const QRect at = test::on_window(row, h.window());
                ASSERT_TRUE(h.window()->rect().contains(at));
                std::vector<ui::Rectangle> pieces;
                std::optional<std::string> count;
                float count_at = 0;
                QFont count_font;
                for (const ui::draw::Command& c : row->frame().commands()) {
                    if (const auto* svg = std::get_if<ui::draw::Svg>(&c)) pieces.push_back(svg->bounds);
                    if (const auto* t = std::get_if<ui::draw::Text>(&c)) {
                        if (t->text.content.starts_with("+")) {
                            count = t->text.content;
                            count_at = t->text.position.x;
                            count_font = ui::qt::make_font(t->text.font, t->text.size);
                        } else {
                            // A glyph piece has only its text position, so a 16x16 box is assumed
                            // around it: a position of x = 40 gives a box from 32 to 48.
                            pieces.push_back({t->text.position.x - 8, t->text.position.y - 8, 16, 16});
                        }
                    }
                }
                // A count of "+5" gives substr(1) = "5" and hidden = 5, so eight drawn pieces
                // would make the expected 13.
                const int hidden = count ? std::stoi(count->substr(1)) : 0;
                EXPECT_EQ(static_cast<int>(pieces.size()) + hidden, kTaken) << count.value_or("no count");
                // Beside the short names of Puzzle mode some pieces always show; a long name keeps its
                // room, and the count alone may stand for them.
                if (scene.mode == BoardMode::Puzzle) {
                    EXPECT_GE(pieces.size(), 1u) << "no room for a single piece";
                }
                // Pieces are checked in draw order, so the overlap test holds only if they are
                // laid out left to right, each starting at least 16 after the one before.
                for (std::size_t i = 0; i < pieces.size(); ++i) {
                    const ui::Rectangle& r = pieces[i];
                    EXPECT_EQ(r.width, 16);
                    EXPECT_EQ(r.height, 16);
                    EXPECT_GE(r.x, 0);
                    EXPECT_LE(r.x + r.width, static_cast<float>(row->width())) << "piece " << i << " is cut";
                    if (i > 0) {
                        EXPECT_GE(r.x, pieces[i - 1].x + 16)
                            << "pieces " << i - 1 << " and " << i << " overlap";
                    }
                    const QRect on_screen(at.x() + static_cast<int>(r.x), at.y() + static_cast<int>(r.y), 16,
                                          16);
                    // The piece's box on the screenshot must hold more than 20 pixels that
                    // test::ink_pixels counts as ink.
                    EXPECT_GT(test::ink_pixels(shot, on_screen), 20) << "piece " << i << " shows nothing";
                }
                if (count) {
                    if (!pieces.empty()) {
                        // The count starts no earlier than the right edge of the last piece.
                        EXPECT_GE(count_at, pieces.back().x + 16);
                    }
                    // The width is measured with the font built from the count's own font and
                    // size, so the right-edge check matches what was drawn.
                    const qreal count_width = ui::qt::text_width(QString::fromStdString(*count), count_font);
                    EXPECT_LE(count_at + count_width, row->width()) << *count << " is cut";
                    // The count's own pixels lie inside the row, after the pieces.
                    const QRect tail(at.x() + static_cast<int>(count_at), at.y(),
                                     at.width() - static_cast<int>(count_at), at.height());
                    EXPECT_GT(test::ink_pixels(shot, tail), 10) << *count << " is not drawn";
                }
            }
        }
    }
}

}  // namespace
}  // namespace velmora
