#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app/boot.h"
#include "app/theme.h"
#include "app/update.h"
#include "app/view.h"
#include "l10n/lang.h"
#include "settings/config.h"
#include "support/puzzle_fixtures.h"
#include "support/temp_folder.h"
#include "support/widget_geometry.h"
#include "ui/qt/convert.h"
#include "ui/qt/text_view.h"
#include "ui/support.h"

namespace velmora {
namespace {

using test::kCheckedSizes;
using test::on_window;
using test::scroll_area_of;
using ui::qt::TextView;

// The part of the window where the scroll area shows its content.
QRect shown_part(const QAbstractScrollArea* area, const QWidget* window) {
    return on_window(area->viewport(), window) & window->rect();
}

// The visible button that shows `label`.
QAbstractButton* button_with(const QWidget* window, const std::string& label) {
    for (QWidget* w : window->findChildren<QWidget*>()) {
        auto* t = dynamic_cast<TextView*>(w);
        if (!t || t->text().toStdString() != label || !t->isVisibleTo(window)) continue;
        for (QWidget* p = t->parentWidget(); p; p = p->parentWidget()) {
            if (auto b = qobject_cast<QAbstractButton*>(p)) return b;
        }
    }
    return nullptr;
}

// A family and its longest variation chosen: the variation list and the side buttons are shown.
void choose_opening(SearchTabState& tab) {
    tab.opening_choice = {tab.language, OpeningFamily::Sicilian};
    tab.variation_choice = {{"Sicilian_Defense_Nyezhmetdinov-Rossolimo_Attack", OpeningFamily::Sicilian},
                            tab.language};
}

class PuzzlePagesQt : public ::testing::Test {
  protected:
    PuzzlePagesQt() { std::ofstream(sandbox.path() / "engine") << "#!/bin/sh\n"; }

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
    for (const auto& [width, height] : kCheckedSizes) {
        ui::test::Harness<Message> h(width, height);
        for (Language language : all_languages()) {
            SCOPED_TRACE(fmt::format("{} at {}x{}", stored_name(language), width, height));
            App app = page_app(language, width, height);
            choose_opening(app.search_tab);
            h.theme = theme(app);
            h.render(view(app));
            const QAbstractButton* search =
                button_with(h.window(), fmt::format("🔍 {}", translate(language, "btn_search")));
            ASSERT_NE(search, nullptr);
            const QRect button = on_window(search, h.window());
            QRect in_view = h.window()->rect();
            if (const QAbstractScrollArea* area = scroll_area_of(search))
                in_view &= shown_part(area, h.window());
            EXPECT_TRUE(in_view.contains(button))
                << button.y() << "+" << button.height() << " beyond " << in_view.bottom();
        }
    }
}

// The player scrolled down the filters: the page shows the same part when the search ends.
TEST_F(PuzzlePagesQt, SearchKeepsTheScrollPosition) {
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
        ui::test::Harness<Message> h(1010, 680);
        App app = page_app(Language::English, 1010, 680);
        choose_opening(app.search_tab);
        h.theme = theme(app);
        h.render(view(app));
        const QWidget* filter = h.find("theme");  // a control among the filters
        ASSERT_NE(filter, nullptr);
        QScrollBar* bar = scroll_area_of(filter)->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 40) << "the page needs no scrolling at this size";
        bar->setValue(bar->maximum() - 20);
        ui::test::settle();
        const int scrolled = bar->value(), bar_max = bar->maximum();

        update(app, msg::SearchTab{search_tab_msg::Search{}});  // its job is not run
        ASSERT_TRUE(app.search_tab.searching);
        h.render(view(app));
        update(app, msg::SearchProgress{500, 1000, 3});
        h.render(view(app));
        update(app, msg::SearchFinished{c.found});
        h.render(view(app));

        filter = h.find("theme");
        ASSERT_NE(filter, nullptr);
        EXPECT_EQ(scroll_area_of(filter)->verticalScrollBar()->value(), scrolled)
            << "of " << scroll_area_of(filter)->verticalScrollBar()->maximum() << ", first " << bar_max;
        const QAbstractScrollArea* area = scroll_area_of(filter);
        EXPECT_EQ(shown_part(area, h.window()), on_window(area->viewport(), h.window()))
            << "the page reaches beyond the window";
    }
}

// Every character of the link, the FEN and the game address is in view in its field, and the page's
// buttons keep a margin from the window's right edge.
TEST_F(PuzzlePagesQt, CurrentPuzzleShowsItsFieldsWhole) {
    constexpr int kEdgeMargin = 4;
    for (const auto& [width, height] : kCheckedSizes) {
        ui::test::Harness<Message> h(width, height);
        for (Language language : all_languages()) {
            SCOPED_TRACE(fmt::format("{} at {}x{}", stored_name(language), width, height));
            App app = page_app(language, width, height);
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
                EXPECT_GE(at.left(), shown_part(area, h.window()).left());
                EXPECT_LE(at.right(), shown_part(area, h.window()).right()) << "the field is cut";
                QStyleOptionFrame option;
                option.initFrom(field);
                const QRect inside =
                    field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
                const qreal room =
                    inside.width() - field->textMargins().left() - field->textMargins().right() - 4;
                EXPECT_LE(ui::qt::text_width(field->text(), field->font()), room)
                    << field->text().toStdString() << " does not show whole";
            }
            for (const QAbstractButton* b : h.window()->findChildren<QAbstractButton*>()) {
                if (!b->isVisibleTo(h.window()) || !scroll_area_of(b)) continue;
                const QRect at = on_window(b, h.window());
                EXPECT_LE(at.right(), shown_part(scroll_area_of(b), h.window()).right() - kEdgeMargin)
                    << b->metaObject()->className() << " at " << at.x() << "+" << at.width();
            }
        }
    }
}

}  // namespace
}  // namespace velmora
