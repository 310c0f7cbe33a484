/*
 * Checks that the colours of every board theme keep enough contrast. The first test compares radio
 * and slider style colours, and the colours of separator and material-lead text taken from the
 * view tree, with the theme's background at a minimum ratio of 3.0. The parameterised test sets up
 * each status scene and renders the view in a Qt harness. It finds the visible TextView with the
 * scene's text and takes the most common pixel colour under it. It compares that colour with the
 * text colour at styles::kTextContrast, and saves a screenshot for GreenDark.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/boot.h"
#include "app/styles.h"
#include "app/theme.h"
#include "app/view.h"
#include "settings/config.h"
#include "settings/enums.h"
#include "support/app_fixtures.h"
#include "support/engines.h"
#include "support/temp_folder.h"
#include "ui/qt/text_view.h"
#include "ui/query.h"
#include "ui/style.h"
#include "ui/support.h"

namespace velmora {
namespace {

using ui::Status;

// What a mark, a handle or a thin sign needs against its background to be seen.
constexpr float kNonText = 3.0f;

// Collects the colour of each Text node whose content equals the string exactly; nodes without a
// colour of their own are skipped, so the size counts only coloured matches.
std::vector<ui::Color> text_colors(const ui::Element<Message>& root, const std::string& content) {
    std::vector<ui::Color> out;
    for (const auto* e : ui::find_all(root, [&](const ui::Element<Message>& x) {
             auto t = x.get<ui::node::Text>();
             return t && t->props.content == content;
         })) {
        if (const auto& color = e->get<ui::node::Text>()->props.color) out.push_back(*color);
    }
    return out;
}

class ThemeContrast : public ::testing::Test {
  protected:
    // The main layout in Analysis mode, White a pawn up, in the board theme.
    App themed(BoardTheme board_theme) const {
        TessaroConfig config = default_settings();
        // An empty script written into the sandbox serves as the engine file, so the booted app
        // has an engine path that exists.
        config.engine_path = test::write_script(sandbox.path() / "engine", "");
        App app = boot(true, config);
        app.mode = BoardMode::Analysis;
        app.settings.board_theme = board_theme;
        // After e4 d5 exd5 White has an extra pawn, which makes the view show the " +1" lead
        // tested below.
        app.game.board = test::after_san({"e4", "d5", "exd5"});
        return app;
    }

    test::Sandbox sandbox;
};

TEST_F(ThemeContrast, MarksAndSignsStandOutOnEveryBoardTheme) {
    for (BoardTheme board_theme : all_board_themes()) {
        SCOPED_TRACE(std::string(display_text(board_theme)));
        const App app = themed(board_theme);
        const ui::Theme t = theme(app);
        const ui::Color background = t.palette().background;
        // Radio styles are checked as Active, Hovered and Disabled, and slider styles as Active,
        // Hovered and Pressed.
        for (Status s : {Status::Active, Status::Hovered, Status::Disabled}) {
            const ui::CheckStyle radio = ui::defaults::radio(t, s);
            // The checked mark must stand out both from its own fill and from the page background.
            EXPECT_GE(ui::contrast(radio.checked_mark, radio.checked_background), kNonText) << "radio mark";
            EXPECT_GE(ui::contrast(radio.checked_mark, background), kNonText) << "radio mark";
            EXPECT_GE(ui::contrast(radio.border.color, background), kNonText) << "radio ring";
        }
        for (Status s : {Status::Active, Status::Hovered, Status::Pressed}) {
            EXPECT_GE(ui::contrast(ui::defaults::slider(t, s).handle, background), kNonText)
                << "slider handle";
        }
        // The toolbar box and the board column both lie on the theme's background.
        const auto root = view(app);
        // The content must match exactly, spaces included.
        const auto separators = text_colors(root, " | ");
        ASSERT_FALSE(separators.empty());
        for (ui::Color c : separators) EXPECT_GE(ui::contrast(c, background), kNonText) << "separator";
        const auto leads = text_colors(root, " +1");
        // Exactly one lead text with a colour is expected.
        ASSERT_EQ(leads.size(), 1u);
        EXPECT_GE(ui::contrast(leads[0], background), kNonText) << "material lead";
    }
}

// A status line of a screen: the state that shows it and the text it shows.
struct StatusScene {
    const char* name;
    // set puts an App into the scene's state; the captureless lambdas in the table convert to this
    // function pointer.
    void (*set)(App&);
    std::string shown;
};

// Each shown text must equal what the view renders, including any text the view adds. For example,
// the engine download case sets error_text, and the view shows it after a "❌ Verification failure:
// " prefix.
const StatusScene kStatusScenes[] = {
    {"settings saved",
     [](App& a) {
         a.page = Page::Settings;
         a.settings_page.settings_status = StatusLine::fixed("Settings saved.");
     },
     "Settings saved."},
    {"settings not saved",
     [](App& a) {
         a.page = Page::Settings;
         a.settings_page.settings_status = StatusLine::fixed("Error saving the settings.");
         a.settings_page.settings_status_failed = true;
     },
     "Error saving the settings."},
    {"puzzle file download failed",
     [](App& a) {
         a.puzzle_db_exists = false;
         a.download_status_text = "Download failed: could not resolve host";
     },
     "Download failed: could not resolve host"},
    {"engine download failed",
     [](App& a) {
         a.settings.engine_path.reset();
         a.engine_download.error_text = "the server answered 404";
     },
     "❌ Verification failure: the server answered 404"},
    {"game appended",
     [](App& a) {
         a.page = Page::Notation;
         a.game.file_status.text = "Game appended to games.pgn";
     },
     "Game appended to games.pgn"},
    {"append failed",
     [](App& a) {
         a.page = Page::Notation;
         a.game.file_status.text = "Unable to append to PGN file: games.pgn: Permission denied";
         a.game.file_status.failed = true;
     },
     "Unable to append to PGN file: games.pgn: Permission denied"},
    {"games downloaded",
     [](App& a) {
         a.page = Page::DownloadGames;
         a.lichess_status = "Downloaded 20 games.";
     },
     "Downloaded 20 games."},
    {"games not downloaded",
     [](App& a) {
         a.page = Page::DownloadGames;
         a.lichess_status = "No games found.";
         a.lichess_status_failed = true;
     },
     "No games found."},
    {"games being fetched",
     [](App& a) {
         a.page = Page::DownloadGames;
         a.chesscom_fetching = true;
     },
     "⏳ Connecting to Chess.com server pipelines..."},
    {"file not opened",
     [](App& a) {
         a.page = Page::Explorer;
         a.pgn_file_status = "No games in month.json.";
         a.pgn_file_failed = true;
     },
     "No games in month.json."},
    {"setup refused",
     [](App& a) {
         a.setup_open = true;
         a.board_editor.apply_error = "Invalid FEN: two white kings";
     },
     "Invalid FEN: two white kings"},
    {"end of theory",
     [](App& a) {
         a.mode = BoardMode::OpeningTrainer;
         a.trainer_book_moves.clear();
     },
     "🏁 End of theory / No moves found."},
};

// The colour most pixels of `r` have: what lies behind a line of text.
ui::Color behind(const QImage& image, QRect r) {
    // Counts each pixel colour in the rectangle, with QRgb as the key, after clipping the
    // rectangle to the image so that no pixel outside it is read.
    std::map<QRgb, int> counts;
    r &= image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) ++counts[image.pixel(x, y)];
    // max_element returns the first of equal counts, which is the smallest QRgb key, since the map
    // is ordered.
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    // Alpha is dropped; only red, green and blue go into the colour.
    return ui::rgb8(static_cast<std::uint8_t>(qRed(most->first)),
                    static_cast<std::uint8_t>(qGreen(most->first)),
                    static_cast<std::uint8_t>(qBlue(most->first)));
}

// Inherits themed and the sandbox from ThemeContrast; the parameter is an index into
// kStatusScenes.
class StatusContrast : public ThemeContrast, public ::testing::WithParamInterface<std::size_t> {};

// Each status line, drawn on each board theme, reads against what the window shows behind it.
TEST_P(StatusContrast, TheLineReadsOnEveryBoardTheme) {
    const StatusScene& scene = kStatusScenes[GetParam()];
    // The harness window is 1010 by 680 pixels.
    ui::test::Harness<Message> h(1010, 680);
    for (BoardTheme board_theme : all_board_themes()) {
        SCOPED_TRACE(std::string(display_text(board_theme)));
        App app = themed(board_theme);
        scene.set(app);
        h.theme = theme(app);
        const auto root = view(app);
        h.render(root);
        const QWidget* line = nullptr;
        // A widget counts only if it shows exactly the scene's text and is visible within the
        // window; the last match found is kept.
        for (const QWidget* w : h.window()->findChildren<QWidget*>()) {
            const auto* t = dynamic_cast<const ui::qt::TextView*>(w);
            if (t && t->text().toStdString() == scene.shown && t->isVisibleTo(h.window())) line = t;
        }
        ASSERT_NE(line, nullptr) << scene.shown << " is not on the screen";
        const auto colors = text_colors(root, scene.shown);
        // The text node must carry its own colour, or there is nothing to compare.
        ASSERT_EQ(colors.size(), 1u) << "the line has no colour of its own";
        // The widget's origin is mapped into window coordinates because the grabbed image is of
        // the whole window.
        const ui::Color back = behind(h.grab(), QRect(line->mapTo(h.window(), QPoint(0, 0)), line->size()));
        if (board_theme == BoardTheme::GreenDark) {  // kept for looking at
            std::filesystem::create_directories(VELMORA_SCREENSHOT_DIR);
            std::string name = fmt::format("status-{}-green-dark.png", scene.name);
            // Spaces in the scene name become hyphens in the file name.
            std::replace(name.begin(), name.end(), ' ', '-');
            h.grab().save(
                QString::fromStdString((std::filesystem::path(VELMORA_SCREENSHOT_DIR) / name).string()));
        }
        // On failure, both colours are printed as float components to two decimals.
        EXPECT_GE(ui::contrast(colors[0], back), styles::kTextContrast)
            << fmt::format("({:.2f}, {:.2f}, {:.2f}) on ({:.2f}, {:.2f}, {:.2f})", colors[0].r, colors[0].g,
                           colors[0].b, back.r, back.g, back.b);
    }
}

// One test instance per scene, named after the scene with underscores in place of spaces, since
// test names cannot hold spaces.
INSTANTIATE_TEST_SUITE_P(Lines, StatusContrast, ::testing::Range(std::size_t{0}, std::size(kStatusScenes)),
                         [](const auto& info) {
                             std::string name = kStatusScenes[info.param].name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

}  // namespace
}  // namespace velmora
