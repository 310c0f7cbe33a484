/*
 * Drives the Qt renderer through the Harness from support.h. The harness renders elements into a
 * window and takes input sent with QTest, recording the messages in h.sent and the runtime events
 * with their capture in h.events. h.pump lets an update function handle the messages and renders
 * the view again, as the comment on type describes. The tests check that repeated renders reuse
 * widgets and keep their focus, caret, selection, menu and scroll state. They also cover canvases
 * and mouse areas turning pointer input into messages, stacking, drop zones, the SVG cache, colour
 * emoji, styles, wrapped text heights, font loading and virtual lists. widgets_created serves as
 * the count of widgets made by a pass.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "support.h"
#include "ui/qt/container_views.h"
#include "ui/qt/image_cache.h"
#include "ui/qt/pointer_views.h"
#include "ui/qt/scroll_views.h"
#include "ui/qt/text_view.h"

namespace velmora::ui {
namespace {

using test::Harness;
using test::settle;

namespace msg {
// Messages compare by value, so h.sent can be checked against a whole expected vector.
struct Pressed {
    std::string which;
    bool operator==(const Pressed&) const = default;
};
struct Typed {
    std::string text;
    bool operator==(const Typed&) const = default;
};
struct Picked {
    std::string option;
    bool operator==(const Picked&) const = default;
};
struct Clicked {
    int column;
    bool operator==(const Clicked&) const = default;
};
struct Dragged {
    int from, to;
    bool operator==(const Dragged&) const = default;
};
struct Arrow {
    std::string step;
    int square;
    bool operator==(const Arrow&) const = default;
};
}  // namespace msg

using Msg = std::variant<msg::Pressed, msg::Typed, msg::Picked, msg::Clicked, msg::Dragged, msg::Arrow>;

namespace view {
VELMORA_UI_WIDGETS(Msg)
}  // namespace view
using namespace view;

TEST(Renderer, ClickOnAButtonSendsItsMessage) {
    Harness<Msg> h;
    // The ids let h.center and h.find locate each widget in the window.
    h.render(
        column({button("Go").on_press(msg::Pressed{"go"}).id("go"), button("Off").id("off")}).spacing(10));

    h.click(h.center("go"));
    h.click(h.center("off"));  // no message: disabled
    EXPECT_EQ(h.sent, std::vector<Msg>{msg::Pressed{"go"}});
}

// passes counts every message handled, so a test can tell how many update passes ran.
struct Form {
    std::string text;
    int passes = 0;
};

// A controlled form: the input always shows f.text, and each keystroke comes back as Typed.
Element form_view(const Form& f) {
    return column({text_input("Name", f.text)
                       .on_input([](std::string s) { return msg::Typed{std::move(s)}; })
                       .id("name"),
                   text("passes: " + std::to_string(f.passes)),
                   button("Done").on_press(msg::Pressed{"done"}).id("done")})
        .padding(10);
}

// Typed replaces the text. Every message, including the test's "tick" messages, counts as a pass.
void form_update(Form& f, const Msg& m) {
    if (auto t = std::get_if<msg::Typed>(&m)) f.text = t->text;
    ++f.passes;
}

// Types `keys` into the focused widget; the form handles each one and is drawn again, as the runtime does.
template <class View>
void type(Harness<Msg>& h, Form& form, View view, const std::string& keys) {
    // One key, then one update-and-render pass, per character, so each keystroke sees a freshly
    // rendered input.
    for (char c : keys) {
        QTest::keyClick(h.qwindow(), c);
        h.pump(form, form_update, view);
    }
}

TEST(Renderer, ControlledTextInputKeepsFocusAndCaretAcrossRenders) {
    Harness<Msg> h;
    Form form;
    h.render(form_view(form));
    auto* input = h.find_as<QLineEdit>("name");
    ASSERT_NE(input, nullptr);

    h.click(h.center("name"));
    type(h, form, form_view, "hello world");
    EXPECT_EQ(form.text, "hello world");
    // "hello world" is 11 characters, one pass each.
    EXPECT_EQ(form.passes, 11);
    EXPECT_EQ(h.find("name"), input);  // the same widget throughout
    EXPECT_TRUE(input->hasFocus());
    EXPECT_EQ(input->cursorPosition(), 11);

    // Typing in the middle: the caret stays where the user put it.
    for (int i = 0; i < 6; ++i) QTest::keyClick(h.qwindow(), Qt::Key_Left);
    // Six Left moves from the end (11) put the caret at 5, before " world". The comma goes in
    // there and the caret moves to 6.
    QTest::keyClick(h.qwindow(), ',');
    h.pump(form, form_update, form_view);
    EXPECT_EQ(form.text, "hello, world");
    EXPECT_EQ(input->cursorPosition(), 6);

    // A selection survives passes that do not change the text (the engine publishes constantly).
    for (int i = 0; i < 6; ++i) QTest::keyClick(h.qwindow(), Qt::Key_Right, Qt::ShiftModifier);
    // The ticks are put into sent by hand, so pump handles them as messages that change nothing
    // but passes. The selection must still be there afterwards.
    for (int i = 0; i < 3; ++i) {
        h.sent.push_back(msg::Pressed{"tick"});
        h.pump(form, form_update, form_view);
    }
    // Six Shift+Right from caret 6 select the six characters " world".
    EXPECT_EQ(input->selectedText(), " world");

    // Keys typed into the input were captured; after a click elsewhere keys reach the program.
    auto captured_keys = [&](runtime::Capture c) {
        int n = 0;
        for (const auto& [e, cap] : h.events)
            n += std::holds_alternative<runtime::event::KeyPressed>(e) && cap == c;
        return n;
    };
    // 11 letters + 6 Left + 1 comma + 6 Shift+Right, where each Shift+Right is two presses (Shift
    // and Right), gives 11 + 6 + 1 + 12 = 30.
    EXPECT_EQ(captured_keys(runtime::Capture::Captured), 30);  // Shift is a key press too
    EXPECT_EQ(captured_keys(runtime::Capture::Ignored), 0);
    // Clicking the button takes the focus from the input, so the next key is not captured by it.
    h.click(h.center("done"));
    EXPECT_FALSE(input->hasFocus());
    QTest::keyClick(h.qwindow(), Qt::Key_Right);
    EXPECT_EQ(captured_keys(runtime::Capture::Ignored), 1);
    // Searching from the end finds the last key press, the Right sent after the click.
    auto last = std::find_if(h.events.rbegin(), h.events.rend(), [](auto& p) {
        return std::holds_alternative<runtime::event::KeyPressed>(p.first);
    });
    EXPECT_EQ(std::get<runtime::event::KeyPressed>(last->first).key, runtime::event::Key::Right);
}

TEST(Renderer, TextInputFollowsTheStateWhenTheProgramRewritesIt) {
    Harness<Msg> h;
    // The input is keyed by id "n", so later renders are expected to keep the same QLineEdit.
    h.render(text_input("Number", "12").on_input([](std::string s) { return msg::Typed{s}; }).id("n"));
    auto* input = h.find_as<QLineEdit>("n");
    ASSERT_NE(input, nullptr);
    h.click(h.center("n"));
    QTest::keyClick(h.qwindow(), 'x');
    ASSERT_EQ(h.sent, std::vector<Msg>{msg::Typed{"12x"}});
    // The program refuses the letter: the field shows the state's text again.
    h.render(text_input("Number", "12").on_input([](std::string s) { return msg::Typed{s}; }).id("n"));
    // The element's value is "12" in both passes, yet the field, which shows "12x" after the key,
    // is expected to go back to "12" and keep the focus.
    EXPECT_EQ(input->text(), "12");
    EXPECT_TRUE(input->hasFocus());

    // The same when the state keeps its text shared and hands the field the very same value again.
    const runtime::Shared<std::string> kept(std::string("34"));
    auto shared_view = [&] {
        return Element(
            text_input("Number", kept).on_input([](std::string s) { return msg::Typed{s}; }).id("n"));
    };
    h.render(shared_view());
    EXPECT_EQ(input->text(), "34");
    QTest::keyClick(h.qwindow(), 'y');
    EXPECT_EQ(h.sent.back(), Msg(msg::Typed{"34y"}));
    h.render(shared_view());
    EXPECT_EQ(input->text(), "34");
}

// No length is too long for a box: neither a text the program sets, nor one pasted, line breaks and
// all, nor typing at the end of it (QLineEdit's own limit is 32,767 characters).
TEST(Renderer, TextInputTakesTextOfAnyLength) {
    Harness<Msg> h;
    Form form;
    // 100,000 characters, past the QLineEdit limit named above.
    form.text = std::string(100'000, 'a');
    h.render(form_view(form));
    auto* input = h.find_as<QLineEdit>("name");
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->text().size(), 100'000);

    std::string pasted;
    // Appends "line N\n" until the text reaches 70,000 characters, so the paste holds many line
    // breaks.
    for (int line = 0; pasted.size() < 70'000; ++line) pasted += "line " + std::to_string(line) + "\n";
    QGuiApplication::clipboard()->setText(QString::fromStdString(pasted));
    h.click(h.center("name"));
    // Select all, then paste, replacing the 100,000 'a's.
    QTest::keyClick(h.qwindow(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(h.qwindow(), Qt::Key_V, Qt::ControlModifier);
    h.pump(form, form_update, form_view);
    // The whole paste, line breaks included, must reach the program unchanged.
    EXPECT_TRUE(form.text == pasted) << form.text.size() << " of " << pasted.size() << " characters";
    type(h, form, form_view, "z");
    EXPECT_EQ(form.text.size(), pasted.size() + 1);
    EXPECT_EQ(input->text().size(), static_cast<qsizetype>(pasted.size() + 1));
}

// Texts with ids item0..item(n-1). At kind_change_at a button with the same id takes the text's
// place; -1 means no change.
Element numbered_column(int n, int kind_change_at = -1) {
    std::vector<Element> items;
    for (int i = 0; i < n; ++i) {
        std::string id = "item" + std::to_string(i);
        if (i == kind_change_at) {
            items.push_back(button("button " + std::to_string(i)).id(id));
        } else {
            items.push_back(text("text " + std::to_string(i)).id(id));
        }
    }
    return column(std::move(items)).spacing(4);
}

TEST(Renderer, ColumnReusesTheWidgetsOfItsUnchangedPrefix) {
    Harness<Msg> h;
    h.render(numbered_column(3));
    std::vector<QWidget*> first;
    for (int i = 0; i < 3; ++i) first.push_back(h.find("item" + std::to_string(i)));
    // Widgets made so far; each later check counts from here.
    const auto created = h.app().renderer().widgets_created();

    h.render(numbered_column(6));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(h.find("item" + std::to_string(i)), first[i]);
    // Growing from 3 to 6 items keeps the first three and makes only the three new texts.
    EXPECT_EQ(h.app().renderer().widgets_created(), created + 3);

    // Shrinking to 2 keeps item0 and item1 and drops item2.
    h.render(numbered_column(2));
    EXPECT_EQ(h.find("item0"), first[0]);
    EXPECT_EQ(h.find("item1"), first[1]);
    EXPECT_EQ(h.find("item2"), nullptr);

    // Another kind at a position replaces that widget only.
    h.render(numbered_column(3, 1));
    EXPECT_EQ(h.find("item0"), first[0]);
    EXPECT_NE(dynamic_cast<QAbstractButton*>(h.find("item1")), nullptr);
    EXPECT_EQ(h.app().renderer().widgets_created(), created + 3 + 2 + 1);  // the button, its text, item2

    // The same tree again creates nothing.
    const auto before = h.app().renderer().widgets_created();
    // The same tree as the last pass.
    h.render(numbered_column(3, 1));
    EXPECT_EQ(h.app().renderer().widgets_created(), before);
}

// A form whose status line appears above the input once something has been typed, as a page that
// shows "unsaved changes" does.
Element status_form_view(const Form& f) {
    // The status text is pushed before the input only when text is non-empty, so after the first
    // character the input moves from index 0 to index 1. The test below expects the same
    // QLineEdit, still focused, anyway.
    auto col = column().padding(10).spacing(4);
    if (!f.text.empty()) col.push(text("Unsaved: " + std::to_string(f.text.size()) + " characters"));
    col.push(text_input("Name", f.text)
                 .on_input([](std::string s) { return msg::Typed{std::move(s)}; })
                 .id("name"));
    col.push(button("Done").on_press(msg::Pressed{"done"}).id("done"));
    return col;
}

TEST(Renderer, InputKeepsFocusAndTextWhileALineAppearsAboveIt) {
    Harness<Msg> h;
    Form form;
    h.render(status_form_view(form));
    auto* input = h.find_as<QLineEdit>("name");
    ASSERT_NE(input, nullptr);
    h.click(h.center("name"));
    ASSERT_TRUE(input->hasFocus());

    // Six characters, each with its own pass; the status line appears on the first.
    type(h, form, status_form_view, "Magnus");
    EXPECT_EQ(form.text, "Magnus");
    EXPECT_EQ(h.find("name"), input);
    EXPECT_TRUE(input->hasFocus());
    EXPECT_EQ(input->text(), "Magnus");
    EXPECT_EQ(input->cursorPosition(), 6);

    // And the line goes away again when the text is emptied.
    for (int i = 0; i < 6; ++i) {
        // Each Backspace is handled and rendered; on the sixth the text is empty and the status
        // line is gone again.
        QTest::keyClick(h.qwindow(), Qt::Key_Backspace);
        h.pump(form, form_update, status_form_view);
    }
    EXPECT_EQ(form.text, "");
    EXPECT_EQ(h.find("name"), input);
    EXPECT_TRUE(input->hasFocus());
}

// Children named by one letter each; a letter followed by '*' is a button, '_' a text without an id.
Element lettered_column(const std::string& items) {
    // Example: "a*b_" gives a button with id "a", a text with id "b" and a text without id. The
    // '*' is consumed by the ++i below.
    std::vector<Element> kids;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string id(1, items[i]);
        if (items[i] == '_') {
            kids.push_back(text("plain"));
        } else if (i + 1 < items.size() && items[i + 1] == '*') {
            kids.push_back(button("button " + id).id(id));
            ++i;
        } else {
            kids.push_back(text("text " + id).id(id));
        }
    }
    return column(std::move(kids)).id("list");
}

TEST(Renderer, ChildrenWithAnIdKeepTheirWidgetsThroughInsertsMovesAndRemovals) {
    struct Case {
        const char* name;
        std::string before, after;
        std::string kept;  // the ids whose widgets must survive
        int created;       // widgets made by the second pass
    };
    // kept lists the ids whose widgets must survive and created the widgets the second pass makes.
    // In "same id, another kind", 'a' turns into a button, which makes the button and its text
    // (2), and only 'b' is kept.
    const Case cases[] = {
        {"insert above", "ab", "xab", "ab", 1},
        {"insert between", "ab", "axb", "ab", 1},
        {"append", "ab", "abx", "ab", 1},
        {"remove the first", "abc", "bc", "bc", 0},
        {"remove the middle", "abc", "ac", "ac", 0},
        {"swap", "ab", "ba", "ab", 0},
        {"reverse", "abcd", "dcba", "abcd", 0},
        {"first to last", "abc", "bca", "abc", 0},
        {"last to first with an insert", "abc", "cxab", "abc", 1},
        {"replace every one", "ab", "cd", "", 2},
        {"same id, another kind", "ab", "a*b", "b", 2},  // the button and its text
        {"plain texts match in order", "_a_", "__a_", "a", 1},
        {"plain text above a moved one", "a_b", "b_a", "ab", 0},
        {"the same tree", "a_b*", "a_b*", "ab", 0},
    };
    // Each case gets a fresh harness, so the widget counts of one case cannot leak into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness<Msg> h;
        h.render(lettered_column(c.before));
        std::map<char, QWidget*> first;
        for (char id : c.kept) first[id] = h.find(std::string(1, id));
        const auto created = h.app().renderer().widgets_created();

        h.render(lettered_column(c.after));
        for (char id : c.kept) EXPECT_EQ(h.find(std::string(1, id)), first[id]) << id;
        EXPECT_EQ(h.app().renderer().widgets_created() - created, static_cast<std::size_t>(c.created));

        // The layout shows the children in the new order, with the new contents.
        auto* list = h.find_as<qt::BoxView>("list");
        ASSERT_NE(list, nullptr);
        std::vector<std::string> shown;
        // Reads the layout in order. A button's text is its child TextView, found with findChild.
        for (int i = 0; i < list->child_count(); ++i) {
            QWidget* w = list->box()->itemAt(i)->widget();
            if (auto* t = dynamic_cast<qt::TextView*>(w))
                shown.push_back(t->text().toStdString());
            else if (auto* b = w->findChild<qt::TextView*>())
                shown.push_back(b->text().toStdString());
        }
        std::vector<std::string> expected;
        // Builds the expected labels from c.after with lettered_column's rules, skipping each '*'.
        for (std::size_t i = 0; i < c.after.size(); ++i) {
            if (c.after[i] == '*') continue;
            const bool is_button = i + 1 < c.after.size() && c.after[i + 1] == '*';
            expected.push_back(c.after[i] == '_' ? "plain"
                               : is_button       ? "button " + std::string(1, c.after[i])
                                                 : "text " + std::string(1, c.after[i]));
        }
        EXPECT_EQ(shown, expected);
        // Every direct child of the list is either hidden or still in its layout.
        for (const QWidget* w : list->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            EXPECT_TRUE(w->isHidden() || list->box()->indexOf(w) >= 0);  // nothing left behind in view
    }
}

// choice is empty until the player picks a page; passes counts handled messages.
struct Page {
    std::optional<std::string> choice;
    int passes = 0;
};

// The 60 lines mention the pass number, so the scrollable's content changes on every render.
Element page_view(const Page& p) {
    std::vector<Element> lines;
    for (int i = 0; i < 60; ++i)
        lines.push_back(text("line " + std::to_string(i) + " of pass " + std::to_string(p.passes)));
    // With choice empty the pick list shows its placeholder and has no current index (-1).
    return column({pick_list(std::vector<std::string>{"Search", "Settings", "Notation", "About"}, p.choice,
                             [](std::string s) { return msg::Picked{std::move(s)}; })
                       .placeholder("Page")
                       .id("pages"),
                   scrollable(column(std::move(lines))).height(120).width(Fill).id("scroll")});
}

void page_update(Page& p, const Msg& m) {
    if (auto c = std::get_if<msg::Picked>(&m)) p.choice = c->option;
    ++p.passes;
}

TEST(Renderer, PickListAndScrollableKeepTheirStateAcrossRenders) {
    Harness<Msg> h;
    Page page;
    h.render(page_view(page));
    auto* pick = h.find_as<QComboBox>("pages");
    auto* scroll = h.find_as<QScrollArea>("scroll");
    ASSERT_TRUE(pick && scroll);
    EXPECT_EQ(pick->currentIndex(), -1);

    // Open the menu with a click and choose "Notation" in it.
    h.click(h.center("pages"));
    // The click opened the menu; the render that follows must not close it.
    ASSERT_TRUE(pick->view()->isVisible());
    h.render(page_view(page));  // a pass while the menu is open leaves it open
    ASSERT_TRUE(pick->view()->isVisible());
    // Row 2 of the model is "Notation", the third option.
    pick->view()->setCurrentIndex(pick->model()->index(2, 0));
    QTest::keyClick(pick->view(), Qt::Key_Return);
    settle();
    EXPECT_FALSE(pick->view()->isVisible());
    h.pump(page, page_update, page_view);
    EXPECT_EQ(page.choice, "Notation");

    // Ten passes follow, each rewriting the 60 lines, and the scroll position must stay at 300.
    scroll->verticalScrollBar()->setValue(300);
    for (int i = 0; i < 10; ++i) {
        h.sent.push_back(msg::Pressed{"tick"});
        h.pump(page, page_update, page_view);
    }
    EXPECT_EQ(h.find("pages"), pick);
    EXPECT_EQ(h.find("scroll"), scroll);
    EXPECT_EQ(pick->currentIndex(), 2);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 300);
}

// A strip of 10 columns, 20 pixels each: a press and release in one column is a click; a release
// in another one is a drag. The pressed column is the canvas' own state.
struct Strip {
    // pressed is the column under the press; cursor is the last x seen while it is held.
    struct State {
        std::optional<int> pressed;
        std::optional<float> cursor;
    };
    void draw(const State& s, Frame& f) const {
        f.fill_rectangle({0, 0}, f.size(), rgb(0.9f, 0.9f, 0.9f));
        // The pressed column is drawn as a red band 20 px wide at pressed * 20.
        if (s.pressed) f.fill_rectangle({*s.pressed * 20.0f, 0}, {20, f.height()}, rgb(1, 0, 0));
        if (s.cursor) f.fill(Path::make_circle({*s.cursor, 10}, 4), rgb(0, 0, 1));
    }
    std::optional<Msg> update(State& s, const CanvasEvent& e) const {
        // Truncating x / 20: x = 45 is column 2, 15 is column 0, 150 is column 7.
        const int column = static_cast<int>(e.position.x / 20);
        switch (e.kind) {
            case CanvasEvent::Kind::Pressed:
                s.pressed = column;
                return std::nullopt;
            case CanvasEvent::Kind::Moved:
                // Moves are only followed while a press is held.
                if (s.pressed) s.cursor = e.position.x;
                return std::nullopt;
            case CanvasEvent::Kind::Released: {
                if (!s.pressed) return std::nullopt;
                const int from = *s.pressed;
                // Resetting to an empty state clears both pressed and cursor before the message is
                // chosen.
                s = {};
                if (from == column) return msg::Clicked{column};
                return msg::Dragged{from, column};
            }
            default:
                return std::nullopt;
        }
    }
};

TEST(Renderer, CanvasTurnsPointerEventsIntoClicksAndDrags) {
    Harness<Msg> h;
    // The container's padding offsets the canvas, so the test works from its origin in window
    // coordinates.
    auto strip = [] { return container(canvas(Strip{}).width(200).height(20).id("strip")).padding(10); };
    h.render(strip());
    auto* view = h.find_as<qt::CanvasView>("strip");
    ASSERT_NE(view, nullptr);
    const QPoint origin = view->mapTo(h.window(), QPoint(0, 0));

    // Press and release both at x = 45, column 2, make a click.
    h.click(origin + QPoint(45, 10));
    EXPECT_EQ(h.sent, std::vector<Msg>{msg::Clicked{2}});

    h.sent.clear();
    QTest::mousePress(h.qwindow(), Qt::LeftButton, {}, origin + QPoint(15, 10));
    h.render(strip());  // a pass in the middle of the drag keeps the canvas' state
    QTest::mouseMove(h.qwindow(), origin + QPoint(90, 10));
    QTest::mouseMove(h.qwindow(), origin + QPoint(150, 12));
    h.render(strip());
    QTest::mouseRelease(h.qwindow(), Qt::LeftButton, {}, origin + QPoint(150, 12));
    settle();
    // The press at x = 15 is column 0 and the release at 150 is column 7. The renders in between
    // must not lose the pressed column.
    EXPECT_EQ(h.sent, (std::vector<Msg>{msg::Dragged{0, 7}}));
}

TEST(Renderer, CanvasRepaintsOnlyWhenItsDrawingChanges) {
    struct Bar {
        float share;
        void draw(Frame& f) const {
            f.fill_rectangle({0, 0}, {f.width() * share, f.height()}, rgb(0.2f, 0.2f, 0.2f));
        }
    };
    Harness<Msg> h;
    // A canvas drawing a bar share of its width; paints() counts its repaints.
    auto bar = [](float share) { return canvas(Bar{share}).width(15).height(200).id("bar"); };
    h.render(bar(0.5f));
    auto* view = h.find_as<qt::CanvasView>("bar");
    ASSERT_NE(view, nullptr);
    const int painted = view->paints();
    ASSERT_GT(painted, 0);
    // Ten renders with the same share must not repaint; a new share must.
    for (int i = 0; i < 10; ++i) h.render(bar(0.5f));
    EXPECT_EQ(view->paints(), painted);
    h.render(bar(0.7f));
    EXPECT_GT(view->paints(), painted);
    EXPECT_EQ(h.find("bar"), view);
}

Element square(int n) {
    // A 40 x 40 square with id n, wrapped in a mouse area that sends a message on right press, on
    // pointer entry and on right release.
    return mouse_area(container(text(std::to_string(n))).width(40).height(40).id(std::to_string(n)))
        .on_right_press(msg::Arrow{"start", n})
        .on_enter(msg::Arrow{"hover", n})
        .on_right_release(msg::Arrow{"end", n});
}

TEST(Renderer, MouseAreaReleaseGoesToTheAreaUnderThePointer) {
    Harness<Msg> h;
    h.render(row({square(0), square(1), square(2)}));
    // Messages from this move are cleared before the gesture, so only the gesture's messages are
    // compared.
    QTest::mouseMove(h.qwindow(), QPoint(390, 290));
    settle();
    h.sent.clear();

    QTest::mousePress(h.qwindow(), Qt::RightButton, {}, h.center("0"));
    QTest::mouseMove(h.qwindow(), h.center("1"));
    QTest::mouseMove(h.qwindow(), h.center("2"));
    QTest::mouseRelease(h.qwindow(), Qt::RightButton, {}, h.center("2"));
    settle();
    // The press is over square 0 and the release over square 2, and the "end" message comes from
    // square 2.
    const std::vector<Msg> expected{msg::Arrow{"hover", 0}, msg::Arrow{"start", 0}, msg::Arrow{"hover", 1},
                                    msg::Arrow{"hover", 2}, msg::Arrow{"end", 2}};
    // The pointer entering square 0 on the press may come from Qt or from the area itself, once.
    std::vector<Msg> got = h.sent;
    EXPECT_EQ(got, expected);
}

TEST(Renderer, UpperStackLayerLetsThePointerThroughWhereItIsEmpty) {
    struct Shade {
        void draw(Frame& f) const { f.fill_rectangle({0, 0}, f.size(), rgba(0, 0, 0, 0.1f)); }
    };
    Harness<Msg> h;
    // Three layers. The second fills the window but holds only its button at the bottom-right, and
    // the top canvas has no update. Clicks on the lower button must pass through both.
    auto screen =
        stack(
            {container(button("Below").on_press(msg::Pressed{"below"}).id("below")).width(Fill).height(Fill),
             container(button("Above").on_press(msg::Pressed{"above"}).id("above"))
                 .width(Fill)
                 .height(Fill)
                 .align_x(Align::End)
                 .align_y(Align::End),
             canvas(Shade{}).width(Fill).height(Fill)})
            .width(Fill)
            .height(Fill);
    h.render(screen);
    h.click(h.center("below"));
    h.click(h.center("above"));
    EXPECT_EQ(h.sent, (std::vector<Msg>{msg::Pressed{"below"}, msg::Pressed{"above"}}));
}

TEST(Renderer, DropZonesAreTheIdentifiedWidgetsUnderAPoint) {
    Harness<Msg> h;
    std::vector<Element> squares;
    for (int i = 0; i < 4; ++i)
        squares.push_back(container(text(std::to_string(i))).width(50).height(50).id(std::to_string(i)));
    h.render(container(row(std::move(squares))).padding(10).id("board"));

    // x = 10 (padding) + 2 * 50 + 5 = 115 and y = 30 fall in square 2, which spans 110..160 by
    // 10..60, so the zones are the board, then square 2.
    auto zones = h.app().renderer().drop_zones(10 + 2 * 50 + 5, 30);
    ASSERT_EQ(zones.size(), 2u);
    EXPECT_EQ(zones[0].widget_id, "board");
    EXPECT_EQ(zones[1].widget_id, "2");
    EXPECT_EQ(zones[1].bounds, (runtime::Rect{110, 10, 50, 50}));
    // A point outside the board has no zones.
    EXPECT_EQ(h.app().renderer().drop_zones(300, 250).size(), 0u);
    // The program asks through the host, with window coordinates.
    auto host = h.app().host();
    // (12, 12) lies inside the padding corner of square 0; the innermost zone comes last.
    EXPECT_EQ(host.drop_zones(12, 12).back().widget_id, "0");
}

// A 10 x 10 SVG square filled with the given colour.
QString square_svg(const char* colour) {
    return QString(
               "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect width='10' height='10' "
               "fill='%1'/></svg>")
        .arg(colour);
}

void write_file(const QString& path, const QString& content) {
    QFile f(path);
    // Truncate, so a second write replaces the first file's content.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content.toUtf8());
}

TEST(Renderer, SvgInACanvasIsReadOnceAndKept) {
    QTemporaryDir dir;
    const QString path = dir.filePath("piece.svg");
    write_file(path, square_svg("#ff0000"));
    struct Piece {
        std::string path;
        float shade;
        void draw(Frame& f) const {
            f.fill_rectangle({0, 0}, f.size(), rgb(shade, shade, shade));
            f.draw_svg(SvgHandle::from_path(path), {10, 10, 40, 40});
        }
    };
    Harness<Msg> h;
    // reads counts the times the image cache has read an image file.
    auto& cache = qt::ImageCache::instance();
    const auto reads = cache.reads();
    auto piece = [&](float shade) {
        return canvas(Piece{path.toStdString(), shade}).width(60).height(60).id("piece");
    };
    h.render(piece(1));
    const QPoint at = h.center("piece");
    // The canvas is 60 x 60 and the SVG fills 10..50 of it, so the centre shows the SVG's red.
    EXPECT_EQ(QColor(h.grab().pixel(at)), QColor(255, 0, 0));

    // The file is rewritten in blue, but the test expects the canvas to keep drawing the red it
    // read first.
    write_file(path, square_svg("#0000ff"));
    for (float shade : {0.9f, 0.8f, 0.7f}) {
        h.render(piece(shade));  // the frame changes, so the canvas repaints
        EXPECT_EQ(QColor(h.grab().pixel(at)), QColor(255, 0, 0));
    }
    // One read in all, for the first render; the three repaints reuse it.
    EXPECT_EQ(cache.reads(), reads + 1);
}

TEST(Renderer, ColourEmojiRenderInColour) {
    Harness<Msg> h;
    h.render(container(text("🚀").size(48).id("rocket")).padding(20));
    QWidget* rocket = h.find("rocket");
    ASSERT_NE(rocket, nullptr);
    const QImage img = h.grab().copy(QRect(rocket->mapTo(h.window(), QPoint(0, 0)), rocket->size()));
    // Counts pixels whose channels differ by more than 40. Grey and black pixels have a spread of
    // 0, so only colour counts.
    int coloured = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            const int spread =
                std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()});
            coloured += spread > 40;
        }
    }
    EXPECT_GT(coloured, 50);
}

TEST(Renderer, StylesFollowTheThemeAndTheButtonsStatus) {
    Harness<Msg> h;
    // Green at rest and blue when hovered, whatever the theme.
    auto blue = [](const Theme&, Status s) {
        ButtonStyle b;
        b.background = s == Status::Hovered ? rgb(0, 0, 1) : rgb(0, 1, 0);
        return b;
    };
    auto screen = [&] {
        return container(button(space().width(60).height(30)).on_press(msg::Pressed{"b"}).style(blue).id("b"))
            .padding(20)
            .width(Fill)
            .height(Fill);
    };
    h.render(screen());
    const QPoint b = h.center("b");
    EXPECT_EQ(QColor(h.grab().pixel(b)), QColor(0, 255, 0));
    // (5, 5) lies in the container's 20 px padding and shows the light background.
    EXPECT_EQ(QColor(h.grab().pixel(5, 5)), QColor(255, 255, 255));

    QTest::mouseMove(h.qwindow(), b);
    settle();
    // Hovering the button changes its status and so its background.
    EXPECT_EQ(QColor(h.grab().pixel(b)), QColor(0, 0, 255));

    h.theme = Theme::dark();
    h.render(screen());
    const auto bg = Theme::dark().palette().background;
    // After switching to the dark theme, the same padding pixel shows the dark palette's
    // background.
    EXPECT_EQ(QColor(h.grab().pixel(5, 5)), QColor::fromRgbF(bg.r, bg.g, bg.b));
}

// Every line of a wrapped text fits in its widget, and no parent cuts the widget off.
::testing::AssertionResult shows_every_line(QWidget* w) {
    // needed is the height the text asks for at its current width. If it is no more than the
    // minimum size hint, the text did not wrap and the check would prove nothing.
    if (!w) return ::testing::AssertionFailure() << "no widget";
    const int needed = w->heightForWidth(w->width());
    if (needed <= w->minimumSizeHint().height())
        return ::testing::AssertionFailure() << "the text does not wrap at width " << w->width();
    if (w->height() < needed)
        return ::testing::AssertionFailure() << w->height() << " px high at width " << w->width() << ", its "
                                             << "lines take " << needed << " px";
    // Each ancestor must hold the whole widget, or it would clip some lines.
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        const QRect r(w->mapTo(p, QPoint(0, 0)), w->size());
        if (!p->rect().contains(r))
            return ::testing::AssertionFailure()
                   << "a parent of " << p->width() << "x" << p->height() << " px cuts off the text at "
                   << r.y() << ".." << r.bottom();
    }
    return ::testing::AssertionSuccess();
}

// Empty when the font file is absent, and then the font-loading half of the next test is skipped.
std::vector<std::uint8_t> system_font() {
    QFile f("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.readAll();
    return {bytes.begin(), bytes.end()};
}

TEST(Renderer, WrappedTextGetsTheHeightOfAllItsLines) {
    const std::string title = "🚀 Stockfish Engine Structural Integrity Core";
    const std::string long_text =
        "Velmora has detected that your configured engine path is invalid or the file is missing. The system "
        "will automatically sync the settings to repair the required components.";
    auto card = [](const Theme&) {
        ContainerStyle s;
        s.background = rgba(1, 1, 1, 0.03f);
        s.border = Border{rgba(1, 1, 1, 0.08f), 1, 12};
        return s;
    };
    // window_width lets one case run in a window narrower than its texts.
    struct Case {
        const char* name;
        float window_width;
        std::function<Element()> view;
    };
    // In most cases a wide title makes the column wider than the text gets.
    const std::vector<Case> cases = {
        {"text of fixed width in a padded card", 1000,
         [&] {
             // The 550 px text sits between a wide title and a button, inside two containers, the
             // inner one padded and styled.
             auto content =
                 column(
                     {text(title).size(32), space().height(8),
                      text(long_text).size(14).line_height(1.3f).width(550).align_x(Align::Center).id("long"),
                      space().height(25), column({button("Go")}).spacing(12)})
                     .align_x(Align::Center);
             return Element(container(container(std::move(content)).padding(30).style(card))
                                .width(Fill)
                                .height(Fill)
                                .center());
         }},
        {"text in a container of fixed width", 1000,
         [&] {
             // The container fixes the width at 400 and pads it.
             return Element(
                 column({text(title).size(32), container(text(long_text).id("long")).width(400).padding(5)}));
         }},
        {"text in a row of a container of limited width", 1000,
         [&] {
             // The text fills what is left of the row next to a button, under a max width of 400.
             return Element(column(
                 {text(title).size(32),
                  container(row({text(long_text).width(Fill).id("long"), button("Go")})).max_width(400)}));
         }},
        {"texts of a dialog in a window narrower than they are", 260,
         [&] {
             // In a 260 px window, every dialog text is wider than the window and must wrap.
             auto content =
                 column({text("Puzzle database not found").size(30).line_height(1.3f),
                         text("Do you want to download the Lichess puzzle database?").line_height(1.3f),
                         text("The download is about 250 MB and takes about 1 GB once unpacked.")
                             .line_height(1.3f)
                             .id("long"),
                         button("Download").padding(20)})
                     .spacing(15)
                     .align_x(Align::Center);
             return Element(column({container(row({button("<"), button(">")})).width(Fill).center_x(),
                                    container(std::move(content)).width(Fill).height(Fill).center()})
                                .width(Fill)
                                .height(Fill));
         }},
        {"text in an upper stack layer of limited width", 1000,
         [&] {
             // The text sits in the upper layer of a stack, under a max width of 400.
             return Element(
                 stack({container(space()).width(Fill).height(Fill),
                        container(text(long_text).id("long")).max_width(400).padding(10).style(card)})
                     .width(Fill)
                     .height(Fill));
         }},
        {"text of fixed width in a scrollable", 1000,
         [&] {
             // A fixed-width text inside a scrollable.
             return Element(scrollable(column({text(title).size(32), text(long_text).width(400).id("long")}))
                                .width(Fill)
                                .height(Fill));
         }},
    };
    const auto font = system_font();
    for (const auto& c : cases) {
        // As the program does it: the first render before the window opens, then a font loaded.
        for (const bool shown_first : {true, false}) {
            // shown_first decides whether the window is open at the first render; the trace names
            // the second order.
            SCOPED_TRACE(std::string(c.name) + (shown_first ? "" : ", rendered before the window opens"));
            Harness<Msg> h(c.window_width, 600, shown_first);
            h.render(c.view());
            if (!shown_first) h.show();
            EXPECT_TRUE(shows_every_line(h.find("long")));
            if (font.empty()) continue;
            // Loading a font can change text metrics, so the line check runs again once the change
            // has settled.
            ASSERT_TRUE(h.app().host().load_font(font));
            settle();
            EXPECT_TRUE(shows_every_line(h.find("long")));
        }
    }
}

// The program's chess font; empty when the assets were not fetched.
std::vector<std::uint8_t> chess_font() {
    // VELMORA_SOURCE_DIR is prefixed to the relative asset path; an empty result skips the test.
    QFile f(QStringLiteral(VELMORA_SOURCE_DIR "/build/assets/font/Alpha.ttf"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.readAll();
    return {bytes.begin(), bytes.end()};
}

// Its own suite, so that the font is loaded into a process that has not seen it yet.
TEST(FontLoading, TextsOfTheLoadedFamilyAreMeasuredAnewAndTheOthersKeepTheirSize) {
    const auto font = chess_font();
    if (font.empty()) GTEST_SKIP() << "build/assets/font/Alpha.ttf is missing: run scripts/fetch-assets";
    const std::string pieces = "PHBRQKOJNTWL";  // the board's glyphs of the pieces
    const ui::Font chess{"Chess"};              // the family the font brings
    // "asked after" joins only in the second pass, after the font is loaded.
    const auto view = [&](bool with_later) {
        std::vector<Element> texts{text(pieces).font(chess).id("asked before"),
                                   text(pieces).id("default family")};
        if (with_later) texts.push_back(text(pieces).font(chess).id("asked after"));
        return Element(column(std::move(texts)));
    };
    Harness<Msg> h(600, 300);
    h.render(view(false));
    settle();
    const auto width = [&](const char* id) { return h.find(id)->sizeHint().width(); };
    // Widths measured before the Chess family exists, when the texts asking for it use whatever
    // face stands in.
    const std::map<std::string, int> before{{"asked before", width("asked before")},
                                            {"default family", width("default family")}};

    ASSERT_TRUE(h.app().host().load_font(font));
    settle();
    h.render(view(true));
    settle();
    struct Case {
        const char* id;
        bool measured_anew;
    };
    // The text that asked for Chess before loading must now measure as one asking for it
    // afterwards. The default-family text must keep its width.
    for (const Case& c : {Case{"asked before", true}, Case{"default family", false}}) {
        SCOPED_TRACE(c.id);
        if (c.measured_anew) {
            EXPECT_NE(width(c.id), before.at(c.id)) << "still measured in the face it stood for";
            EXPECT_EQ(width(c.id), width("asked after")) << "measured as a text asking for it now";
        } else {
            EXPECT_EQ(width(c.id), before.at(c.id));
        }
    }
}

// The texts showing in the viewport of a virtual list, top to bottom.
std::vector<std::string> shown_rows(const qt::VirtualListView* list) {
    // Only visible text widgets overlapping the viewport count, and sorting by top edge puts them
    // in screen order.
    std::vector<std::pair<int, std::string>> rows;
    for (auto* w : list->viewport()->findChildren<QWidget*>()) {
        const auto* t = dynamic_cast<const qt::TextView*>(w);
        if (!t || !t->isVisible()) continue;
        const QRect r(t->mapTo(list->viewport(), QPoint(0, 0)), t->size());
        if (r.intersects(list->viewport()->rect())) rows.emplace_back(r.top(), t->text().toStdString());
    }
    std::sort(rows.begin(), rows.end());
    std::vector<std::string> out;
    for (auto& [top, text] : rows) out.push_back(text);
    return out;
}

// Rows named by their number when `keyed`.
Element numbered_rows(std::size_t count, std::string prefix, bool keyed = false) {
    // Rows are 30 px high with 2 px spacing, a 32 px pitch. Without keyed the id is empty.
    return virtual_list(count, 30,
                        [prefix, keyed](std::size_t i) {
                            return Element(button(text(prefix + std::to_string(i)))
                                               .width(ui::Fill)
                                               .on_press(msg::Pressed{prefix + std::to_string(i)})
                                               .id(keyed ? std::to_string(i) : std::string()));
                        })
        .spacing(2)
        .id("list");
}

TEST(Renderer, VirtualListMountsOnlyTheRowsInView) {
    Harness<Msg> h(400, 300);
    const std::size_t before = h.app().renderer().widgets_created();
    h.render(numbered_rows(3000, "row "));
    // About ten rows of 32 pixels in 300: a button and a text each, and the list.
    EXPECT_LT(h.app().renderer().widgets_created() - before, 40u);
    auto* list = h.find_as<qt::VirtualListView>("list");
    ASSERT_NE(list, nullptr);
    auto rows = shown_rows(list);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), "row 0");
    EXPECT_LE(rows.size(), 11u);

    // Scrolled to the end, the last rows show, still on the same few widgets.
    const std::size_t mounted = h.app().renderer().widgets_created();
    // Scrolling to the maximum should mount the last rows on widgets mostly already made.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    settle();
    rows = shown_rows(list);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back(), "row 2999");
    EXPECT_LT(h.app().renderer().widgets_created() - mounted, 10u);

    // A row in view takes clicks as any button does.
    QWidget* target = nullptr;
    // The widget showing "row 2999"; clicking it must send that row's message.
    for (auto* w : list->viewport()->findChildren<QWidget*>()) {
        const auto* t = dynamic_cast<const qt::TextView*>(w);
        if (t && t->isVisible() && t->text() == "row 2999") target = w;
    }
    ASSERT_NE(target, nullptr);
    h.click(target->mapTo(h.window(), target->rect().center()));
    EXPECT_EQ(h.sent, std::vector<Msg>{msg::Pressed{"row 2999"}});

    // A new list of fewer rows: the scroll position is clamped and the rows follow.
    h.render(numbered_rows(5, "game "));
    // With 5 rows all of them fit, so a position clamped from the end must show rows 0 to 4 with
    // their new text.
    EXPECT_EQ(shown_rows(list), (std::vector<std::string>{"game 0", "game 1", "game 2", "game 3", "game 4"}));
}

// The visible text widget that shows `label` in the list's viewport.
const QWidget* row_showing(const qt::VirtualListView* list, const std::string& label) {
    // Returns the first visible text widget in the viewport whose text equals label, or nullptr.
    for (auto* w : list->viewport()->findChildren<QWidget*>()) {
        const auto* t = dynamic_cast<const qt::TextView*>(w);
        if (t && t->isVisible() && t->text().toStdString() == label) return w;
    }
    return nullptr;
}

TEST(Renderer, VirtualListRowsWithIdsKeepTheirWidgetsWhileScrolling) {
    Harness<Msg> h(400, 300);
    h.render(numbered_rows(3000, "row ", true));
    auto* list = h.find_as<qt::VirtualListView>("list");
    ASSERT_NE(list, nullptr);
    const QWidget* fifth = row_showing(list, "row 5");
    ASSERT_NE(fifth, nullptr);

    // One row further down: one row is new, the others move with their widgets.
    const std::size_t mounted = h.app().renderer().widgets_created();
    // 32 px is one row pitch, so row 1 moves to the top.
    list->verticalScrollBar()->setValue(32);
    settle();
    const auto rows = shown_rows(list);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), "row 1");
    // With ids, row 5 keeps its widget at its new place; at most one row's button and text are
    // made.
    EXPECT_EQ(row_showing(list, "row 5"), fifth);
    EXPECT_LE(h.app().renderer().widgets_created() - mounted, 2u);  // a button and its text

    // The next view pass finds the same rows in place.
    const std::size_t after_scroll = h.app().renderer().widgets_created();
    // The same list again, at the same scroll, makes no widget and shows the same rows.
    h.render(numbered_rows(3000, "row ", true));
    EXPECT_EQ(h.app().renderer().widgets_created(), after_scroll);
    EXPECT_EQ(shown_rows(list), rows);
}

// A list keeps its chosen row in view when that becomes another row, and otherwise stays where the
// player scrolled it.
TEST(Renderer, VirtualListKeepsItsChosenRowInView) {
    Harness<Msg> h(400, 300);
    // keep_in_view names the row the list must bring into view.
    auto list_keeping = [](std::size_t row) {
        return Element(
            virtual_list(3000, 30,
                         [](std::size_t i) { return Element(text("row " + std::to_string(i)).height(30)); })
                .spacing(2)
                .keep_in_view(row)
                .id("list"));
    };
    h.render(list_keeping(1500));
    auto* list = h.find_as<qt::VirtualListView>("list");
    ASSERT_NE(list, nullptr);
    settle();
    auto showing = [&](const std::string& label) {
        const QWidget* row = row_showing(list, label);
        return row && list->viewport()->rect().contains(
                          QRect(row->mapTo(list->viewport(), QPoint(0, 0)), row->size()));
    };
    EXPECT_TRUE(showing("row 1500"));

    // After the player scrolls to the top, a pass naming the same row 1500 must leave the list
    // there.
    list->verticalScrollBar()->setValue(0);
    settle();
    h.render(list_keeping(1500));
    settle();
    EXPECT_TRUE(showing("row 0")) << "the same row again does not pull the list back";

    // A different row is brought into view, near the end (2999) and near the start (10).
    h.render(list_keeping(2999));
    settle();
    EXPECT_TRUE(showing("row 2999"));
    h.render(list_keeping(10));
    settle();
    EXPECT_TRUE(showing("row 10"));
}

}  // namespace
}  // namespace velmora::ui
