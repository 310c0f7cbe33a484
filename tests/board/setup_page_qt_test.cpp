/*
 * Renders the setup page through a Qt harness at each window size in kCheckedSizes and checks the
 * layout of the resulting widget tree. The fixture constructor writes a stub engine script.
 * setup_app boots with that engine and window size, then sends messages in order to open the page,
 * choose the Sicilian Najdorf and load its line. The helpers find a visible TextView by its exact
 * text and climb from it to the button that holds it. One test checks for no sideways scrolling
 * and that every label is whole and in view; the other makes Apply fail and checks that the reason
 * appears without moving Apply or Cancel.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QScrollBar>
#include <fstream>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "app/boot.h"
#include "app/theme.h"
#include "app/update.h"
#include "app/view.h"
#include "settings/config.h"
#include "support/temp_folder.h"
#include "support/widget_geometry.h"
#include "ui/qt/text_view.h"
#include "ui/support.h"

namespace velmora {
namespace {

using test::kCheckedSizes;
using test::on_window;
using test::scroll_area_of;
using ui::qt::TextView;

// Returns the first TextView, in findChildren order, whose whole text equals label and which is
// visible to window; hidden widgets with the same text are passed over, and nullptr means no
// visible match.
const TextView* text_with(const QWidget* window, const std::string& label) {
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        const auto* t = dynamic_cast<const TextView*>(w);
        if (t && t->text().toStdString() == label && t->isVisibleTo(window)) return t;
    }
    return nullptr;
}

// Climbs from the labelled text to its nearest QAbstractButton ancestor. The result is nullptr
// when the label is not found or sits in no button.
const QAbstractButton* button_with(const QWidget* window, const std::string& label) {
    const TextView* t = text_with(window, label);
    for (const QWidget* p = t ? t->parentWidget() : nullptr; p; p = p->parentWidget()) {
        if (auto b = qobject_cast<const QAbstractButton*>(p)) return b;
    }
    return nullptr;
}

class SetupPageQt : public ::testing::Test {
  protected:
    // sandbox is a member, so it is built before this body runs; setup_app later points
    // engine_path at this file.
    SetupPageQt() { std::ofstream(sandbox.path() / "engine") << "#!/bin/sh\n"; }

    // The setup page with the Najdorf line loaded and its notation shown.
    App setup_app(float width, float height) const {
        TessaroConfig config = default_settings();
        config.engine_path = (sandbox.path() / "engine").string();
        config.window_width = width;
        config.window_height = height;
        App app = boot(true, config);
        // The order matters: the page must be open and a family and variation chosen before
        // LoadOpeningLine has a line to load.
        update(app, msg::OpenSetup{});
        update(app, msg::SetupPage{setup_msg::SystemSelected{OpeningFamily::Sicilian}});
        update(app, msg::SetupPage{setup_msg::VariationSelected{"Najdorf"}});
        update(app, msg::SetupPage{setup_msg::LoadOpeningLine{}});
        // This is EXPECT rather than ASSERT because the function returns a value; a failure is
        // recorded but the app is still returned.
        EXPECT_FALSE(app.board_editor.notation.empty());
        return app;
    }

    test::Sandbox sandbox;
};

// The palette, the editor's buttons and Apply are all in view side by side: no sideways scrolling.
TEST_F(SetupPageQt, FitsTheWindowWidth) {
    for (const auto& [width, height] : kCheckedSizes) {
        SCOPED_TRACE(fmt::format("{}x{}", width, height));
        ui::test::Harness<Message> h(width, height);
        const App app = setup_app(width, height);
        h.theme = theme(app);
        h.render(view(app));
        const QAbstractButton* apply = button_with(h.window(), "✅ Apply");
        ASSERT_NE(apply, nullptr);
        const QAbstractScrollArea* area = scroll_area_of(apply);
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
        // The viewport in window coordinates, cut to the window's rectangle, so any part lying
        // past the window edge does not count as in view.
        const QRect viewport = on_window(area->viewport(), h.window()) & h.window()->rect();
        for (const char* label : {"🎨 Pieces Palette", "🗑 Eraser (Delete Piece)", "🔄 Flip", "❌ Clear",
                                  "⚫ Black", "📖 Opening Explorer", "Cancel", "✅ Apply"}) {
            const TextView* t = text_with(h.window(), label);
            ASSERT_NE(t, nullptr) << label;
            const QRect at = on_window(t, h.window());
            EXPECT_TRUE(at.left() >= viewport.left() && at.right() <= viewport.right())
                << label << " at " << at.x() << "+" << at.width() << ", in view up to " << viewport.right();
            // Half a pixel of slack allows for fractional text measurement; a larger painted width
            // means the label is cut off.
            EXPECT_LE(t->painted_size().width(), t->width() + 0.5) << label << " is clipped";
        }
        // The cells found by these ids must also end at or before the viewport's right edge.
        for (const char* id : {"w0", "b5"}) {
            const QWidget* cell = h.find(id);
            ASSERT_NE(cell, nullptr) << id;
            EXPECT_LE(on_window(cell, h.window()).right(), viewport.right()) << id;
        }
    }
}

// A refused Apply's reason appears without moving Apply or Cancel, and is drawn whole.
TEST_F(SetupPageQt, ApplyErrorLeavesApplyInPlace) {
    for (const auto& [width, height] : kCheckedSizes) {
        SCOPED_TRACE(fmt::format("{}x{}", width, height));
        ui::test::Harness<Message> h(width, height);
        App app = setup_app(width, height);
        update(app, msg::SetupPage{setup_msg::ClearBoard{}});  // no kings: the editor is no position
        h.theme = theme(app);
        h.render(view(app));
        const QAbstractButton* apply = button_with(h.window(), "✅ Apply");
        ASSERT_NE(apply, nullptr);
        // Both button positions are taken before Apply, so after the re-render they can be
        // compared for exact equality.
        const QRect before = on_window(apply, h.window());
        const QRect cancel_before = on_window(button_with(h.window(), "Cancel"), h.window());

        update(app, msg::SetupPage{setup_msg::Apply{}});
        ASSERT_FALSE(app.board_editor.apply_error.empty());
        h.render(view(app));
        // The error is looked up by the exact apply_error text, so the test holds for whatever
        // wording the refusal uses.
        const TextView* error = text_with(h.window(), app.board_editor.apply_error);
        ASSERT_NE(error, nullptr);
        EXPECT_TRUE(error->isVisibleTo(h.window()));
        EXPECT_LE(error->painted_size().width(), error->width() + 0.5);
        EXPECT_LE(error->painted_size().height(), error->height() + 0.5);
        // Looked up again after the second render rather than reusing the earlier pointer, so the
        // check reads whatever widget now carries the label.
        apply = button_with(h.window(), "✅ Apply");
        ASSERT_NE(apply, nullptr);
        EXPECT_EQ(on_window(apply, h.window()), before);
        EXPECT_EQ(on_window(button_with(h.window(), "Cancel"), h.window()), cancel_before);
    }
}

}  // namespace
}  // namespace velmora
