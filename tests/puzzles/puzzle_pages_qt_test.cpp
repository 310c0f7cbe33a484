/*
 * Checks the real Qt layout of the puzzle search, current-puzzle and settings pages. Each test
 * boots an App through the fixture and renders view(app) into a ui::test::Harness window of a
 * fixed size. It then measures widgets in window coordinates with on_window, clipped to what their
 * scroll area's viewport shows. State changes come either straight through update or from clicks
 * and keystrokes that the harness pumps back into update. The page is rendered again after each
 * change, so widget pointers are looked up again rather than kept.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QFontDatabase>
#include <QImage>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app/boot.h"
#include "app/theme.h"
#include "app/update.h"
#include "app/view.h"
#include "board/board_view.h"
#include "l10n/lang.h"
#include "settings/config.h"
#include "support/app_fixtures.h"
#include "support/puzzle_fixtures.h"
#include "support/temp_folder.h"
#include "support/widget_geometry.h"
#include "ui/qt/convert.h"
#include "ui/qt/text_view.h"
#include "ui/support.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::kCheckedSizes;
using test::on_window;
using test::scroll_area_of;
using ui::qt::TextView;

// The part of the window where the scroll area shows its content.
QRect shown_part(const QAbstractScrollArea* area, const QWidget* window) {
    // Maps the viewport onto the window and cuts it to the window rect, so a viewport that runs
    // past the window's bottom counts only down to that edge. Disjoint rects give an empty QRect.
    return on_window(area->viewport(), window) & window->rect();
}

// The visible button that shows `label`.
QAbstractButton* button_with(const QWidget* window, const std::string& label) {
    // Walks every descendant, not just direct children, because the label sits somewhere inside
    // the button's own widget tree.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        auto* t = dynamic_cast<TextView*>(w);
        // The text must match exactly, with emoji and spacing. A hidden copy of the label is
        // skipped, so only the button the player can see is found.
        if (!t || t->text().toStdString() != label || !t->isVisibleTo(window)) continue;
        // Climbs from the label to its nearest QAbstractButton ancestor. A matching label with no
        // button above it is passed over and the scan goes on; if nothing matches, the result is
        // nullptr.
        for (QWidget* p = t->parentWidget(); p; p = p->parentWidget()) {
            if (auto b = qobject_cast<QAbstractButton*>(p)) return b;
        }
    }
    return nullptr;
}

// A family and its longest variation chosen: the variation list and the side buttons are shown.
void choose_opening(SearchTabState& tab) {
    // Both choices carry the tab's language. The variation is given by its stored key, not by a
    // shown label.
    tab.opening_choice = {tab.language, OpeningFamily::Sicilian};
    tab.variation_choice = {{"Sicilian_Defense_Nyezhmetdinov-Rossolimo_Attack", OpeningFamily::Sicilian},
                            tab.language};
}

class PuzzlePagesQt : public ::testing::Test {
  protected:
    // Puts a file named engine in the sandbox so that every config built by page_app points its
    // engine path at a file that exists.
    PuzzlePagesQt() { std::ofstream(sandbox.path() / "engine") << "#!/bin/sh\n"; }

    // Each call builds a fresh App from the default settings, with only the engine, language and
    // window size changed. It boots with true and then forces puzzle mode, so every test starts on
    // the puzzle board's pages.
    App page_app(Language language, float width, float height) const {
        TessaroConfig config = default_settings();
        config.engine_path = (sandbox.path() / "engine").string();
        config.lang = language;
        config.window_width = width;
        config.window_height = height;
        App app = boot(true, config);
        app.mode = BoardMode::Puzzle;
        return app;
    }

    test::Sandbox sandbox;
};

// With the variation list and the side buttons shown, the whole Search button is in view without
// scrolling.
TEST_F(PuzzlePagesQt, SearchButtonIsInViewWithAnOpeningChosen) {
    // One harness per size is reused for every language. Each language gets a fresh App, theme and
    // render.
    for (const auto& [width, height] : kCheckedSizes) {
        ui::test::Harness<Message> h(width, height);
        for (Language language : all_languages()) {
            SCOPED_TRACE(fmt::format("{} at {}x{}", stored_name(language), width, height));
            App app = page_app(language, width, height);
            choose_opening(app.search_tab);
            h.theme = theme(app);
            h.render(view(app));
            // The label is built the same way the page builds it: the magnifier emoji, a space,
            // and the translated btn_search text.
            const QAbstractButton* search =
                button_with(h.window(), fmt::format("🔍 {}", translate(language, "btn_search")));
            ASSERT_NE(search, nullptr);
            const QRect button = on_window(search, h.window());
            QRect in_view = h.window()->rect();
            // A button outside any scroll area is judged against the whole window only.
            if (const QAbstractScrollArea* area = scroll_area_of(search))
                in_view &= shown_part(area, h.window());
            // On failure the message prints the button's top and height against the lowest visible
            // row.
            EXPECT_TRUE(in_view.contains(button))
                << button.y() << "+" << button.height() << " beyond " << in_view.bottom();
        }
    }
}

// The player scrolled down the filters: the page shows the same part when the search ends.
TEST_F(PuzzlePagesQt, SearchKeepsTheScrollPosition) {
    // found follows the three outcomes of a search: a list of puzzles, an empty list when nothing
    // matched, and nullopt when the search failed.
    struct Case {
        const char* name;
        std::optional<std::vector<Puzzle>> found;
    };
    const Case cases[] = {
        {"puzzles found", std::vector<Puzzle>{test::sample_puzzle()}},
        {"nothing found", std::vector<Puzzle>{}},
        {"search failed", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fixed 1010 by 680 window, which the assertion below requires to scroll.
        ui::test::Harness<Message> h(1010, 680);
        App app = page_app(Language::English, 1010, 680);
        choose_opening(app.search_tab);
        h.theme = theme(app);
        h.render(view(app));
        const QWidget* filter = h.find("theme");  // a control among the filters
        ASSERT_NE(filter, nullptr);
        QScrollBar* bar = scroll_area_of(filter)->verticalScrollBar();
        // More than 40 of range means the value set next, maximum minus 20, is neither the top nor
        // the end. A layout that snapped back to either one would therefore show as a change.
        ASSERT_GT(bar->maximum(), 40) << "the page needs no scrolling at this size";
        bar->setValue(bar->maximum() - 20);
        // Lets Qt process pending layout events before the position and range are read back.
        ui::test::settle();
        const int scrolled = bar->value(), bar_max = bar->maximum();

        update(app, msg::SearchTab{search_tab_msg::Search{}});  // its job is not run
        ASSERT_TRUE(app.search_tab.searching);
        h.render(view(app));
        // A progress message of 500 of 1000 bytes with 3 matches. While searching, the page shows
        // progress instead of the filters, so the filters have to come back at the old position.
        update(app, msg::SearchProgress{500, 1000, 3});
        h.render(view(app));
        update(app, msg::SearchFinished{c.found});
        h.render(view(app));

        // The filters were replaced during the search, so the control is found again instead of
        // reusing the earlier pointer.
        filter = h.find("theme");
        ASSERT_NE(filter, nullptr);
        EXPECT_EQ(scroll_area_of(filter)->verticalScrollBar()->value(), scrolled)
            << "of " << scroll_area_of(filter)->verticalScrollBar()->maximum() << ", first " << bar_max;
        const QAbstractScrollArea* area = scroll_area_of(filter);
        // The two rects are equal only when no part of the viewport lies outside the window.
        EXPECT_EQ(shown_part(area, h.window()), on_window(area->viewport(), h.window()))
            << "the page reaches beyond the window";
    }
}

// Every character of the link, the FEN and the game address is in view in its field, and the page's
// buttons keep a margin from the window's right edge.
TEST_F(PuzzlePagesQt, CurrentPuzzleShowsItsFieldsWhole) {
    // Pixels that every button on the page must keep clear of the right edge of its scroll area's
    // visible part.
    constexpr int kEdgeMargin = 4;
    for (const auto& [width, height] : kCheckedSizes) {
        ui::test::Harness<Message> h(width, height);
        for (Language language : all_languages()) {
            SCOPED_TRACE(fmt::format("{} at {}x{}", stored_name(language), width, height));
            App app = page_app(language, width, height);
            // A search result of one puzzle loads that puzzle, and then the page is switched to it
            // directly.
            update(app, msg::SearchFinished{std::vector<Puzzle>{test::sample_puzzle()}});
            app.page = Page::CurrentPuzzle;
            h.theme = theme(app);
            h.render(view(app));
            for (const char* id : {"puzzle-link", "puzzle-fen", "game-url"}) {
                SCOPED_TRACE(id);
                const auto* field = h.find_as<QLineEdit>(id);
                ASSERT_NE(field, nullptr);
                const QAbstractScrollArea* area = scroll_area_of(field);
                ASSERT_NE(area, nullptr);
                const QRect at = on_window(field, h.window());
                // The field must lie horizontally inside the visible part of its scroll area, both
                // on the left and on the right.
                EXPECT_GE(at.left(), shown_part(area, h.window()).left());
                EXPECT_LE(at.right(), shown_part(area, h.window()).right()) << "the field is cut";
                // The style's own contents rect of the line edit gives the width its text can use.
                QStyleOptionFrame option;
                option.initFrom(field);
                const QRect inside =
                    field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
                // The room is the contents width less the text margins and 4 more pixels. For
                // example, a 300-pixel contents rect with margins of 2 and 2 leaves 292. Text that
                // fits with less than 4 pixels to spare counts as not shown whole.
                const qreal room =
                    inside.width() - field->textMargins().left() - field->textMargins().right() - 4;
                EXPECT_LE(ui::qt::text_width(field->text(), field->font()), room)
                    << field->text().toStdString() << " does not show whole";
            }
            // Only visible buttons inside a scroll area are checked; buttons outside any scroll
            // area are skipped.
            for (const QAbstractButton* b : h.window()->findChildren<QAbstractButton*>()) {
                if (!b->isVisibleTo(h.window()) || !scroll_area_of(b)) continue;
                const QRect at = on_window(b, h.window());
                EXPECT_LE(at.right(), shown_part(scroll_area_of(b), h.window()).right() - kEdgeMargin)
                    << b->metaObject()->className() << " at " << at.x() << "+" << at.width();
            }
        }
    }
}

// Saves the harness's grab under VELMORA_SCREENSHOT_DIR and creates the folder first. A failed
// save fails the test but does not stop it.
void keep_screenshot(ui::test::Harness<Message>& h, const std::string& name) {
    fs::create_directories(VELMORA_SCREENSHOT_DIR);
    EXPECT_TRUE(h.grab().save(QString::fromStdString((fs::path(VELMORA_SCREENSHOT_DIR) / name).string())));
}

// Pressing Save shows what it did where the player looks, under the button, however far the
// sections above it are scrolled.
TEST_F(PuzzlePagesQt, SaveTellsItsOutcomeInViewOfTheButton) {
    struct Case {
        const char* name;
        bool make_unwritable;
        bool scrolled_to_end;
    };
    // Four cases: writable or not, crossed with the sections left at the top or scrolled to their
    // end.
    for (const Case c : {Case{"saved", false, false}, Case{"not saved", true, false},
                         Case{"saved, scrolled", false, true}, Case{"not saved, scrolled", true, true}}) {
        for (const auto& [width, height] : kCheckedSizes) {
            SCOPED_TRACE(fmt::format("{} at {}x{}", c.name, width, height));
            ui::test::Harness<Message> h(width, height);
            App app = page_app(Language::English, width, height);
            app.page = Page::Settings;
            // A folder where the file should be: creating the file fails.
            const fs::path file = sandbox.data_folder() / "settings.json";
            // remove_all clears whatever an earlier iteration left at the path. Then, for the
            // unwritable cases, a directory takes the file's place.
            fs::create_directories(sandbox.data_folder());
            fs::remove_all(file);
            if (c.make_unwritable) fs::create_directory(file);
            h.theme = theme(app);
            h.render(view(app));
            if (c.scrolled_to_end) {
                const QWidget* sections = h.find("settings-page");
                ASSERT_NE(sections, nullptr);
                // The widget with id settings-page is taken to be the scroll area itself, so its
                // own vertical bar is moved to the end.
                QScrollBar* bar = qobject_cast<const QAbstractScrollArea*>(sections)->verticalScrollBar();
                bar->setValue(bar->maximum());
                ui::test::settle();
            }
            const QWidget* save = h.find("settings-save");
            ASSERT_NE(save, nullptr);
            // Clicks the centre of Save in window coordinates. pump then feeds each message the
            // widgets send to update and renders view again.
            h.click(on_window(save, h.window()).center());
            h.pump(
                app, [](App& a, Message m) { update(a, std::move(m)); },
                [](const App& a) { return view(a); });
            // A non-empty status is the sign that the click reached update.
            ASSERT_FALSE(app.settings_page.settings_status.empty()) << "Save was not pressed";
            EXPECT_EQ(app.settings_page.settings_status_failed, c.make_unwritable);

            const QWidget* status = h.find("settings-status");
            ASSERT_NE(status, nullptr);
            ASSERT_TRUE(status->isVisibleTo(h.window()));
            // Save and the status are each judged against the window, cut to their scroll area's
            // visible part when they have one.
            for (const QWidget* w : {status, save}) {
                const QRect at = on_window(w, h.window());
                QRect in_view = h.window()->rect();
                if (const QAbstractScrollArea* area = scroll_area_of(w))
                    in_view &= shown_part(area, h.window());
                EXPECT_TRUE(in_view.contains(at))
                    << (w == save ? "Save" : "status") << " at " << at.y() << "+" << at.height()
                    << ", in view down to " << in_view.bottom();
            }
            // The status must sit clear of Save, not on top of it.
            EXPECT_FALSE(on_window(status, h.window()).intersects(on_window(save, h.window())));
            // For the unwritable, scrolled case at 1010 by 680, the name is
            // settings-failed-scrolled-1010x680.png.
            keep_screenshot(h, fmt::format("settings-{}{}-{}x{}.png", c.make_unwritable ? "failed" : "saved",
                                           c.scrolled_to_end ? "-scrolled" : "", width, height));
            // Removes the file or the blocking directory so that the next size starts from the
            // same state.
            fs::remove_all(file);
        }
    }
}

// Emptying a number box and typing 25 gives 25, in the box and on the page.
TEST_F(PuzzlePagesQt, ANumberBoxEmptiedAndTypedIntoHoldsWhatWasTyped) {
    struct Case {
        const char* id;
        // A pointer to member lets one loop body read either text field of the settings page.
        std::string SettingsPage::*text;
    };
    // Each case pairs a box's widget id with the page field that box edits.
    for (const Case c : {Case{"pdf-pages", &SettingsPage::pdf_pages_text},
                         Case{"puzzle-count", &SettingsPage::puzzle_count_text}}) {
        SCOPED_TRACE(c.id);
        ui::test::Harness<Message> h(1010, 680);
        App app = page_app(Language::English, 1010, 680);
        app.page = Page::Settings;
        h.theme = theme(app);
        h.render(view(app));
        auto pump = [&] {
            h.pump(
                app, [](App& a, Message m) { update(a, std::move(m)); },
                [](const App& a) { return view(a); });
        };
        auto* box = h.find_as<QLineEdit>(c.id);
        ASSERT_NE(box, nullptr);
        // Scrolls the box into view before clicking it, but only when its scroll area is a
        // QScrollArea. The const_cast is needed because scroll_area_of returns a const pointer.
        if (auto* area = qobject_cast<QScrollArea*>(const_cast<QAbstractScrollArea*>(scroll_area_of(box))))
            area->ensureWidgetVisible(box);
        ui::test::settle();
        h.click(on_window(box, h.window()).center());
        ASSERT_TRUE(box->hasFocus());
        // Ctrl+A and then Backspace empty the box. The page then keeps "0", not an empty string.
        QTest::keyClick(h.qwindow(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(h.qwindow(), Qt::Key_Backspace);
        pump();
        EXPECT_EQ(app.settings_page.*c.text, "0");
        // One key at a time, with a pump after each, so every keystroke goes through update and a
        // fresh render. The result must be 25, not the 0 followed by 25.
        for (char key : std::string("25")) {
            QTest::keyClick(h.qwindow(), key);
            pump();
        }
        EXPECT_EQ(app.settings_page.*c.text, "25");
        EXPECT_EQ(box->text().toStdString(), "25");
        // And on from there as usual: the caret stays at the end.
        QTest::keyClick(h.qwindow(), '0');
        pump();
        EXPECT_EQ(box->text().toStdString(), "250");
    }
}

// Every piece set, the font-drawn one included, puts a piece on each promotion button.
TEST_F(PuzzlePagesQt, PromotionButtonsShowAPieceInEverySet) {
    // The piece images and the glyph font come from build/assets. Without them the test is
    // skipped, not failed.
    const fs::path assets = fs::path(VELMORA_SOURCE_DIR) / "build" / "assets";
    if (!fs::exists(assets / "pieces") || !fs::exists(assets / "font" / "Alpha.ttf"))
        GTEST_SKIP() << "build/assets is missing: run scripts/fetch-assets";
    // Links the piece image folder into the sandbox next to the engine file.
    fs::create_directory_symlink(assets / "pieces", sandbox.path() / "pieces");
    ui::test::qt_app();  // fonts are added to a running application
    // addApplicationFont returns -1 when it fails, and a font id of 0 or more when it succeeds.
    ASSERT_GE(
        QFontDatabase::addApplicationFont(QString::fromStdString((assets / "font" / "Alpha.ttf").string())),
        0);
    for (const auto& [width, height] : kCheckedSizes) {
        ui::test::Harness<Message> h(width, height);
        for (PieceTheme set : all_piece_themes()) {
            SCOPED_TRACE(fmt::format("{} at {}x{}", display_text(set), width, height));
            App app = page_app(Language::English, width, height);
            // update returns jobs. run_jobs runs them and each message they give is fed back, so
            // the piece-set change is complete before the render.
            for (Message m : test::run_jobs(update(app, msg::SettingsTab{settings_msg::SetPieceTheme{set}})))
                update(app, std::move(m));
            ASSERT_EQ(app.settings.piece_theme, set);
            h.theme = theme(app);
            h.render(view(app));
            std::vector<QAbstractButton*> buttons;
            for (QAbstractButton* b : h.window()->findChildren<QAbstractButton*>()) {
                // The promotion buttons are picked out as the visible buttons of exactly 50 by 50
                // pixels, and there must be four.
                if (b->isVisibleTo(h.window()) && b->width() == 50 && b->height() == 50) buttons.push_back(b);
            }
            ASSERT_EQ(buttons.size(), 4u);
            const QAbstractScrollArea* area = scroll_area_of(buttons[0]);
            ASSERT_NE(area, nullptr);
            // Scrolls their area to the end and settles, so that all four buttons are on screen
            // when the window is grabbed.
            const_cast<QAbstractScrollArea*>(area)->verticalScrollBar()->setValue(
                area->verticalScrollBar()->maximum());
            ui::test::settle();
            const QImage shot = h.grab();
            for (const QAbstractButton* b : buttons) {
                // Each rect is shrunk by 6 pixels on every side so that the button's edges do not
                // count toward the ink found inside it.
                const QRect r = on_window(b, h.window()).adjusted(6, 6, -6, -6);
                ASSERT_TRUE(shown_part(area, h.window()).contains(r));
                EXPECT_GT(test::ink_pixels(shot, r), 60) << "an empty button at " << r.x();
            }
            // Only the font-drawn set is kept as a screenshot, one per size.
            if (set == PieceTheme::FontAlpha)
                keep_screenshot(h, fmt::format("promotion-glyph-set-{}x{}.png", width, height));
        }
    }
}

}  // namespace
}  // namespace velmora
