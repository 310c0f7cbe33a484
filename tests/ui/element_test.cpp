/*
 * Builds widget trees and checks them without opening a window. It queries them with find_button,
 * find_widgets, find_by_id, texts and similar helpers and checks the message each control would
 * send. It also checks that copies of an Element do not see later changes to the original. It
 * checks that node size does not grow with the message type and that map wraps every message of a
 * subtree into the outer type, canvases and virtual-list rows included. The last tests check that
 * lower turns an Element into a Node whose closures hand messages to a dispatch callback and whose
 * wrappers get the right layout lengths.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <variant>
#include <vector>

#include "ui/ui.h"

namespace velmora::ui {
namespace {

namespace msg {
// Every message type defaults operator== so that a Msg variant holding it can be compared with
// EXPECT_EQ, which is how the tests check the exact message a control would send.
struct Go {
    bool operator==(const Go&) const = default;
};
struct Typed {
    std::string text;
    bool operator==(const Typed&) const = default;
};
struct Picked {
    std::string option;
    bool operator==(const Picked&) const = default;
};
struct Side {
    int value;
    bool operator==(const Side&) const = default;
};
struct Flag {
    bool on;
    bool operator==(const Flag&) const = default;
};
struct Rating {
    int value;
    bool operator==(const Rating&) const = default;
};
struct Square {
    int index;
    bool operator==(const Square&) const = default;
};
}  // namespace msg

using Msg = std::variant<msg::Go, msg::Typed, msg::Picked, msg::Side, msg::Flag, msg::Rating, msg::Square>;

// ChildMsg has no operator== of its own, so Wrapped compares the wrapped n by hand; that keeps
// Outer comparable in the map tests.
struct ChildMsg {
    int n;
};
struct Wrapped {
    ChildMsg inner;
    bool operator==(const Wrapped& o) const { return inner.n == o.inner.n; }
};
using Outer = std::variant<msg::Go, Wrapped>;

namespace view {
// sample_screen opens this namespace and calls the widget functions without a message type
// argument, unlike the explicit template forms such as button<Msg> used elsewhere in this file.
VELMORA_UI_WIDGETS(Msg)
}  // namespace view

// A settings-like screen that uses every kind of control.
Element<Msg> sample_screen(bool can_go) {
    using namespace view;
    // The radios both carry selected value 1, so only "Black" (value 1) is checked. The pick list
    // starts on "Green". The button's message is chosen by can_go, and with std::nullopt it has
    // none.
    return column({text("Settings").size(20),
                   row({text("Engine"),
                        text_input("Path to engine...", "/usr/games/stockfish").on_input([](std::string s) {
                            return msg::Typed{std::move(s)};
                        })}),
                   pick_list(std::vector<std::string>{"Blue", "Green"}, std::string("Green"),
                             [](std::string s) { return msg::Picked{std::move(s)}; }),
                   row({radio("White", 0, 1, [](int v) { return msg::Side{v}; }),
                        radio("Black", 1, 1, [](int v) { return msg::Side{v}; })}),
                   toggler("Flip", false).on_toggle([](bool b) { return msg::Flag{b}; }),
                   slider(0, 3000, 1500, [](int v) { return msg::Rating{v}; }),
                   button(row({text("🚀"), text("Go")}))
                       .on_press_maybe(can_go ? std::optional<Msg>(msg::Go{}) : std::nullopt),
                   container(text("footer")).id("footer")})
        .spacing(10)
        .padding(5);
}

TEST(ElementQuery, ControlsReportTheMessagesTheyWouldSend) {
    auto screen = sample_screen(true);

    // The button's content is a row of two texts; it is found by the text of its last part as well
    // as by the whole.
    auto go = find_button(screen, "Go");
    ASSERT_NE(go, nullptr);
    EXPECT_TRUE(go->enabled());
    EXPECT_EQ(go->on_press, Msg(msg::Go{}));
    EXPECT_EQ(find_button(screen, "🚀Go"), go);  // the whole content reads the same
    EXPECT_EQ(find_button(screen, "Stop"), nullptr);

    auto input = find_text_input(screen, "Path to engine...");
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(*input->props.value, "/usr/games/stockfish");
    EXPECT_EQ(input->input("/bin/sf"), Msg(msg::Typed{"/bin/sf"}));

    // The pick list is found by one of its options, not by its current selection.
    auto pick = find_pick_list(screen, "Blue");
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->selected_label(), "Green");
    EXPECT_EQ(pick->select("Blue"), Msg(msg::Picked{"Blue"}));
    // A label that is not among the options gives no message.
    EXPECT_EQ(pick->select("Red"), std::nullopt);

    auto white = find_radio(screen, "White"), black = find_radio(screen, "Black");
    ASSERT_TRUE(white && black);
    // A radio is checked when its own value equals the selected value given to it: White is 0
    // against 1, Black is 1 against 1.
    EXPECT_FALSE(white->props.checked);
    EXPECT_TRUE(black->props.checked);
    EXPECT_EQ(white->on_select, Msg(msg::Side{0}));

    auto flip = find_toggler(screen, "Flip");
    ASSERT_NE(flip, nullptr);
    // The toggler was built off, so toggling sends the opposite state, true.
    EXPECT_EQ(flip->toggle(), Msg(msg::Flag{true}));

    auto sliders = find_widgets<widget::Slider<Msg>>(screen);
    ASSERT_EQ(sliders.size(), 1u);
    // The slider spans 0..3000 and starts at 1500.
    EXPECT_EQ(sliders[0]->props.value, 1500);
    EXPECT_EQ(sliders[0]->change(1234.6), Msg(msg::Rating{1235}));  // integral sliders round

    auto footer = find_by_id(screen, "footer");
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->kind(), Kind::Container);
    EXPECT_EQ(text_of(*footer), "footer");
    EXPECT_TRUE(has_text(screen, "Settings"));
    // texts lists the tree's texts in order, so the column's first child comes first.
    EXPECT_EQ(texts(screen).front(), "Settings");
}

TEST(ElementQuery, ButtonWithoutMessageIsDisabled) {
    auto screen = sample_screen(false);
    auto go = find_button(screen, "Go");
    ASSERT_NE(go, nullptr);
    EXPECT_FALSE(go->enabled());
}

// Elements behave as values: base is changed after the copy, and the copy keeps padding 3 and no
// on_press, so it reads as disabled.
TEST(Element, CopiesAreIndependentOfLaterChanges) {
    auto base = button<Msg>("Go").padding(3);
    auto copy = base;
    base.on_press(msg::Go{}).padding(9);
    EXPECT_FALSE(copy.template get<widget::Button<Msg>>()->enabled());
    EXPECT_EQ(copy.template get<widget::Button<Msg>>()->props.padding, Padding(3));
    EXPECT_EQ(base.template get<widget::Button<Msg>>()->props.padding, Padding(9));

    auto col = column<Msg>({text("a")});
    Element<Msg> before = col;
    // Pushing onto col after the copy leaves before with its single child.
    col.push(text("b"));
    EXPECT_EQ(before.children().size(), 1u);
    EXPECT_EQ(Element<Msg>(col).children().size(), 2u);
}

// A program's message type as big as a page of widgets.
struct BigMsg {
    std::array<char, 4096> bytes{};
    bool operator==(const BigMsg&) const = default;
};

// Deriving from Element<BigMsg> gives access to its nested Data type, so the size of one node can
// be measured.
struct BigTree : Element<BigMsg> {
    static constexpr std::size_t node_size = sizeof(Data);
};

// However big the message type, a node of either tree stays small: the widgets that carry a message
// by value, or many fields, are held behind a pointer, and read back as they were built.
TEST(Element, NodesStaySmallWhateverTheMessage) {
    EXPECT_LE(BigTree::node_size, 256u);
    EXPECT_LE(sizeof(Node), 256u);

    BigMsg press;
    press.bytes[0] = 'p';
    const Element<BigMsg> tree = column<BigMsg>(
        {button<BigMsg>("Go").on_press(press).padding(7), mouse_area<BigMsg>(text("area")).on_press(press),
         text_input<BigMsg>("name", "ana").on_input([](std::string) { return BigMsg{}; })});
    // The reads below go through the copy, so they also check that the parts held behind a pointer
    // travel with it.
    const Element<BigMsg> copy = tree;
    const auto* go = find_button(copy, "Go");
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->on_press, press);
    EXPECT_EQ(go->props.padding, Padding(7));
    // The mouse area is the column's second child.
    EXPECT_EQ(copy.children()[1].get<widget::MouseArea<BigMsg>>()->on_press, press);
    EXPECT_EQ(*find_text_input(copy, "name")->props.value, "ana");
}

// A canvas program whose squares are 10 px wide. A press remembers its square, and the release
// after it sends from * 100 + to.
struct Board {
    struct State {
        std::optional<int> pressed;
    };
    int squares = 8;
    // The red circle follows the pressed square: square 2 puts its centre at x = 25.
    void draw(const State& s, Frame& f) const {
        f.fill_rectangle({0, 0}, f.size(), rgb(1, 1, 1));
        if (s.pressed) f.fill(Path::make_circle({float(*s.pressed * 10 + 5), 5}, 4), rgb(1, 0, 0));
    }
    // The square is x / 10 truncated, so x = 12 is square 1 and x = 47 is square 4. A release with
    // nothing pressed, and every other event, gives no message. The pressed square is cleared once
    // it has been used.
    std::optional<ChildMsg> update(State& s, const CanvasEvent& e) const {
        int square = static_cast<int>(e.position.x / 10);
        if (e.kind == CanvasEvent::Kind::Pressed) s.pressed = square;
        if (e.kind != CanvasEvent::Kind::Released || !s.pressed) return std::nullopt;
        auto from = *s.pressed;
        s.pressed.reset();
        // With the press at square 1 and the release at square 4, this is 1 * 100 + 4 = 104.
        return ChildMsg{from * 100 + square};
    }
};

// Three kinds of message source: a fixed message, a closure over the typed text (its length), and
// a stateful canvas.
Element<ChildMsg> child_view() {
    return column<ChildMsg>({button<ChildMsg>("One").on_press(ChildMsg{1}),
                             text_input<ChildMsg>("n", "").on_input(
                                 [](std::string s) { return ChildMsg{static_cast<int>(s.size())}; }),
                             canvas<ChildMsg>(Board{})});
}

TEST(Element, MapWrapsEveryMessageOfTheSubtree) {
    auto outer = column<Outer>({button<Outer>("Top").on_press(msg::Go{}),
                                child_view().map([](ChildMsg m) { return Outer(Wrapped{m}); })});

    EXPECT_EQ(find_button(outer, "Top")->on_press, Outer(msg::Go{}));
    EXPECT_EQ(find_button(outer, "One")->on_press, Outer(Wrapped{{1}}));
    // "abc" has length 3, so the child sends ChildMsg{3} and map turns it into Wrapped{{3}}.
    EXPECT_EQ(find_text_input(outer, "n")->input("abc"), Outer(Wrapped{{3}}));

    auto canvases = find_widgets<widget::Canvas<Outer>>(outer);
    ASSERT_EQ(canvases.size(), 1u);
    // The canvas state lives outside the widget: initial_state makes a fresh one that handle then
    // mutates.
    auto state = canvases[0]->initial_state();
    CanvasEvent press{CanvasEvent::Kind::Pressed, MouseButton::Left, {12, 3}, {}, {80, 10}};
    CanvasEvent release{CanvasEvent::Kind::Released, MouseButton::Left, {47, 3}, {}, {80, 10}};
    EXPECT_EQ(canvases[0]->handle(state, press), std::nullopt);
    // The drawing follows the state the canvas keeps.
    EXPECT_NE(canvases[0]->render({80, 10}, state), canvases[0]->render({80, 10}));
    // The earlier press at x = 12 stored square 1; this release at x = 47 is square 4, so the
    // child message is 104, wrapped.
    EXPECT_EQ(canvases[0]->handle(state, release), Outer(Wrapped{{104}}));
}

TEST(Lower, ClosuresDispatchTheElementsMessages) {
    std::vector<Msg> sent;
    // Each closure in the lowered tree calls this callback with its Msg, so sent records the
    // dispatch order.
    Node root = lower(sample_screen(true), [&](Msg m) { sent.push_back(std::move(m)); });

    ASSERT_EQ(root.kind(), Kind::Column);
    // A depth-first search in document order. Children are pushed in reverse so that the first
    // child is popped first, and the first node of the kind wins.
    auto find = [&](Kind k) {
        std::vector<const Node*> stack{&root};
        while (!stack.empty()) {
            auto n = stack.back();
            stack.pop_back();
            if (n->kind() == k) return n;
            for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
        }
        return static_cast<const Node*>(nullptr);
    };
    find(Kind::Button)->get<node::Button>()->on_press();
    find(Kind::TextInput)->get<node::TextInput>()->on_input("x");
    // Index 0 is "Blue", the first option, whatever the current selection is.
    find(Kind::PickList)->get<node::PickList>()->on_select(0);
    // The first Radio in document order is "White", hence Side{0}.
    find(Kind::Radio)->get<node::Radio>()->on_select();
    find(Kind::Toggler)->get<node::Toggler>()->on_toggle(true);
    // The integral slider rounds 7.2 to Rating{7}.
    find(Kind::Slider)->get<node::Slider>()->on_change(7.2);
    EXPECT_EQ(sent, (std::vector<Msg>{msg::Go{}, msg::Typed{"x"}, msg::Picked{"Blue"}, msg::Side{0},
                                      msg::Flag{true}, msg::Rating{7}}));
    EXPECT_EQ(find(Kind::Container)->id, "footer");
}

// Rows of a virtual list are built on demand, and mapping and lowering reach them too.
TEST(Element, VirtualListRowsAreMappedAndLoweredOnDemand) {
    // built counts calls of the row builder, to show when rows are made.
    int built = 0;
    auto list = virtual_list<ChildMsg>(1000, 24, [&built](std::size_t i) {
        ++built;
        return Element<ChildMsg>(button<ChildMsg>("row " + std::to_string(i)).on_press(ChildMsg{int(i)}));
    });
    const auto outer = column<Outer>({list.map([](ChildMsg m) { return Outer(Wrapped{m}); })});
    // Neither virtual_list, map nor column builds any row.
    EXPECT_EQ(built, 0);
    const auto lists = find_widgets<widget::VirtualList<Outer>>(outer);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0]->props.count, 1000u);
    // row_at builds row 999 on request, already mapped to Outer.
    EXPECT_EQ(find_button(lists[0]->row_at(999), "row 999")->on_press, Outer(Wrapped{{999}}));

    std::vector<Outer> sent;
    const Node root = lower(outer, [&](Outer m) { sent.push_back(std::move(m)); });
    ASSERT_EQ(root.children.size(), 1u);
    const auto& lowered = std::get<node::VirtualList>(root.children[0].widget);
    // The lowered list fills its height.
    EXPECT_EQ(root.children[0].layout_height, Fill);
    // Lowering builds no row either; row(7) is the second build, after row 999, so built ends at
    // 2.
    const Node row = lowered.row(7);
    std::get<node::Button>(row.widget).on_press();
    EXPECT_EQ(sent, std::vector<Outer>{Outer(Wrapped{{7}})});
    EXPECT_EQ(built, 2);
}

TEST(Lower, CanvasWithoutUpdateLetsThePointerThrough) {
    // Picture's draw takes no state and it has no update.
    struct Picture {
        void draw(Frame& f) const { f.fill_rectangle({0, 0}, {1, 1}, Color::black()); }
    };
    auto noop = [](Msg) {};
    // The passive canvas is lowered with no event handler, while Board's update gives one. Their
    // state types differ too.
    Node passive = lower(canvas<Msg>(Picture{}).width(Fill), noop);
    Node active =
        lower(canvas<ChildMsg>(Board{}).width(Fill), std::function<void(ChildMsg)>([](ChildMsg) {}));
    EXPECT_FALSE(std::get<node::Canvas>(passive.widget).on_event);
    EXPECT_TRUE(std::get<node::Canvas>(active.widget).on_event);
    EXPECT_NE(std::get<node::Canvas>(passive.widget).state_type,
              std::get<node::Canvas>(active.widget).state_type);
}

TEST(Lower, WrappersOfFillingChildrenFillToo) {
    auto noop = [](Msg) {};
    struct Case {
        const char* name;
        Element<Msg> element;
        Length width, height;
    };
    // Each case gives an element and the width and height its lowered root is expected to take.
    const Case cases[] = {
        {"shrink container of a filling row", container<Msg>(row<Msg>({text("a")}).width(Fill)), Fill,
         Shrink},
        {"column of a fixed and a filling child",
         column<Msg>({space().width(30), space().height(FillPortion(2))}), Shrink, Fill},
        {"fixed container keeps its width", container<Msg>(space().width(Fill)).width(40), Fixed(40), Shrink},
        {"vertical scrollable does not fill by its content's height",
         scrollable<Msg>(column<Msg>({space().height(Fill).width(Fill)})), Fill, Shrink},
        {"tooltip follows its content, not its tip",
         tooltip<Msg>(text("a"), container<Msg>(text("tip")).width(Fill)), Shrink, Shrink},
    };
    // SCOPED_TRACE names the failing case in the output.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node n = lower(c.element, noop);
        EXPECT_EQ(n.layout_width, c.width);
        EXPECT_EQ(n.layout_height, c.height);
    }
}

}  // namespace
}  // namespace velmora::ui
