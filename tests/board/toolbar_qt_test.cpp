/*
 * Checks in a real Qt window that the floating toolbar's controls keep their horizontal place when
 * one toolbar property changes. Each case renders the toolbar through placed(), records every
 * visible control's left edge with control_positions(), applies its change, renders again and
 * compares the edges of the controls present both times. kSameControl folds the two captions of a
 * toggling control into one key, so a control whose caption changes is still compared with itself.
 * A single harness window is reused, and each render replaces what the previous one showed.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QWidget>
#include <map>
#include <string>

#include "app/floating_toolbar.h"
#include "ui/qt/check_views.h"
#include "ui/qt/pick_list_view.h"
#include "ui/qt/text_view.h"
#include "ui/support.h"

namespace velmora {
namespace {

using ui::qt::CheckView;
using ui::qt::PickListView;
using ui::qt::TextView;

// The captions one control changes between.
const std::map<std::string, std::string> kSameControl = {
    {"▶ Start Engine", "engine"}, {"⏹ Stop Engine", "engine"}, {"🤖 Review Game", "review"},
    {"⏳ Analyzing...", "review"}, {"☆ Fav", "favourite"},        {"⭐ Unfav", "favourite"},
};

// Joins the text of every TextView inside the widget, in the order findChildren returns them; a
// widget with no TextView gives an empty string, which the caller skips.
std::string caption(const QWidget* button) {
    std::string out;
    for (const auto* t : button->findChildren<TextView*>()) out += t->text().toStdString();
    return out;
}

// Every button, switch and pick list of the window by what it shows, with its left edge.
std::map<std::string, int> control_positions(const QWidget* window) {
    std::map<std::string, int> out;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        // Controls hidden in this render are left out, so a control that disappears is simply
        // absent from the map rather than compared.
        if (!w->isVisibleTo(window)) continue;
        std::string key;
        // The three checks run in turn and a later match overwrites an earlier key, so a pick list
        // is always keyed as "play-side list" whatever else it is.
        if (qobject_cast<const QAbstractButton*>(w)) key = caption(w);
        if (auto c = dynamic_cast<const CheckView*>(w)) key = c->label().toStdString();
        if (dynamic_cast<const PickListView*>(w)) key = "play-side list";
        if (key.empty()) continue;
        // For example "⏹ Stop Engine" and "▶ Start Engine" both become "engine", so the before and
        // after maps share that key.
        if (auto it = kSameControl.find(key); it != kSameControl.end()) key = it->second;
        // The x is taken relative to the window; if two widgets end up with the same key, the one
        // found last wins.
        out[key] = w->mapTo(window, QPoint(0, 0)).x();
    }
    return out;
}

// The toolbar as the root view places it: centred in the window's width.
ui::Element<ToolbarMessage> placed(const ToolbarProps& p) {
    // Wrapped as the root view wraps it, so the toolbar is centred in the full width and any
    // change in its total width would show up as moved controls.
    return ui::container(floating_toolbar_view(p)).width(ui::Fill).center_x().padding(6, 6, 0, 6);
}

// A control that appears, disappears or changes its caption moves none of the others.
TEST(ToolbarQt, ControlsKeepTheirPlace) {
    struct Case {
        const char* name;
        BoardMode mode;
        std::size_t history_len;
        void (*change)(ToolbarProps&);
        const char* watched;  // a control that must be there before and after
    };
    const Case cases[] = {
        {"a move in analysis brings Takeback", BoardMode::Analysis, 1,
         [](ToolbarProps& p) { p.history_len = 2; }, "engine"},
        {"a move in a course brings Takeback", BoardMode::OpeningTrainer, 1,
         [](ToolbarProps& p) { p.history_len = 2; }, "engine"},
        {"a move in a game enables Takeback", BoardMode::VsEngine, 1,
         [](ToolbarProps& p) { p.history_len = 2; }, "engine"},
        {"the review starts", BoardMode::Analysis, 3, [](ToolbarProps& p) { p.reviewing = true; }, "engine"},
        {"a side line brings Main Line", BoardMode::Analysis, 3,
         [](ToolbarProps& p) { p.side_line_active = true; }, "engine"},
        {"the engine starts", BoardMode::Analysis, 3, [](ToolbarProps& p) { p.engine_running = true; },
         "engine"},
        {"the engine starts in puzzle mode", BoardMode::Puzzle, 1,
         [](ToolbarProps& p) { p.engine_running = true; }, "⏮ Prev"},
        {"a puzzle becomes a favourite", BoardMode::Puzzle, 1, [](ToolbarProps& p) { p.is_favourite = true; },
         "💡 Hint"},
    };
    // One 1010 by 680 harness serves all cases.
    ui::test::Harness<ToolbarMessage> h(1010, 680);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolbarProps before;
        before.mode = c.mode;
        before.history_len = c.history_len;
        h.render(placed(before));
        const auto was = control_positions(h.window());
        ToolbarProps after = before;
        c.change(after);
        h.render(placed(after));
        const auto now = control_positions(h.window());
        // ASSERT ends the whole test here, not just this case, so the cases after a missing
        // watched control are not run.
        ASSERT_TRUE(was.count(c.watched) && now.count(c.watched));
        // Controls present only before (one that vanished) are skipped, and ones that appear are
        // never looked up, so only controls in both renders are compared.
        for (const auto& [control, x] : was) {
            if (auto it = now.find(control); it != now.end()) {
                EXPECT_EQ(it->second, x) << control;
            }
        }
    }
}

}  // namespace
}  // namespace velmora
