#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <fstream>
#include <string>

#include "app/boot.h"
#include "app/theme.h"
#include "app/update.h"
#include "app/view.h"
#include "settings/config.h"
#include "support/temp_folder.h"
#include "ui/support.h"

namespace velmora {
namespace {

using runtime::Capture;
using runtime::event::Key;
using runtime::event::KeyPressed;

// The main layout in a real window, each message handled by `update` and the view drawn again.
class KeyboardFocus : public ::testing::Test {
  protected:
    KeyboardFocus() : h(1010, 680) {
        std::ofstream(sandbox.path() / "engine") << "#!/bin/sh\n";
        TessaroConfig config = default_settings();
        config.engine_path = (sandbox.path() / "engine").string();
        app = boot(true, config);
        h.theme = theme(app);
        h.render(view(app));
        h.window()->activateWindow();
        ui::test::settle();
    }

    void handle() {
        h.pump(
            app, [](App& a, const Message& m) { update(a, m); }, [](const App& a) { return view(a); });
    }

    // How the window's last key press reached the program.
    Capture last_key(Key key) const {
        for (auto it = h.events.rbegin(); it != h.events.rend(); ++it) {
            if (const auto* k = std::get_if<KeyPressed>(&it->first); k && k->key == key) return it->second;
        }
        ADD_FAILURE() << "the key never reached the program";
        return Capture::Captured;
    }

    static bool a_box_has_the_focus() { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }

    test::Sandbox sandbox;
    ui::test::Harness<Message> h;
    App app;
};

TEST_F(KeyboardFocus, NoBoxTakesTheKeysUntilItIsClicked) {
    ASSERT_NE(h.find("puzzle-number"), nullptr);
    EXPECT_FALSE(a_box_has_the_focus()) << "the window's activation gave a box the focus";
    QTest::keyClick(h.qwindow(), Qt::Key_Right);
    EXPECT_EQ(last_key(Key::Right), Capture::Ignored);  // the board's arrow key

    // Tab does not walk into a box either.
    QTest::keyClick(h.qwindow(), Qt::Key_Tab);
    EXPECT_FALSE(a_box_has_the_focus());

    // A click does: typing then goes into the box, and its arrow keys move its caret.
    h.click(h.center("puzzle-number"));
    EXPECT_EQ(QApplication::focusWidget(), h.find("puzzle-number"));
    QTest::keyClick(h.qwindow(), Qt::Key_Left);
    EXPECT_EQ(last_key(Key::Left), Capture::Captured);
}

TEST_F(KeyboardFocus, APageChangeLeavesTheKeysWithTheBoard) {
    app.page = Page::Settings;
    h.render(view(app));
    ASSERT_NE(h.find("engine-path"), nullptr);
    h.click(h.center("engine-path"));
    ASSERT_EQ(QApplication::focusWidget(), h.find("engine-path"));

    // The page selector's choice: the focused box goes with its page.
    h.sent.push_back(msg::SelectPage{Page::Notation});
    handle();
    ASSERT_EQ(h.find("engine-path"), nullptr);
    EXPECT_FALSE(a_box_has_the_focus()) << "the focus moved on to another box";

    const std::string number = app.puzzle_number_text;
    QTest::keyClick(h.qwindow(), '7');
    handle();
    EXPECT_EQ(app.puzzle_number_text, number) << "typing went into the puzzle-number box";
    QTest::keyClick(h.qwindow(), Qt::Key_Right);
    EXPECT_EQ(last_key(Key::Right), Capture::Ignored);
}

}  // namespace
}  // namespace velmora
