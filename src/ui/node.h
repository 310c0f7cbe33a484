#pragma once

#include <any>
#include <functional>
#include <string>
#include <typeindex>
#include <variant>
#include <vector>

#include "ui/indirect.h"
#include "ui/widgets.h"

namespace velmora::ui {

// The lowered widgets: events are closures that hand the element's message to the program.
namespace node {

struct Button {
    ButtonProps props;
    ButtonStyleFn style;
    std::function<void()> on_press;  // empty: disabled
};
struct TextInput {
    TextInputProps props;
    TextInputStyleFn style;
    std::function<void(std::string)> on_input;  // empty: read-only
    std::function<void()> on_submit;
};
struct PickList {
    PickListProps props;
    PickListStyleFn style;
    MenuStyleFn menu_style;
    std::function<void(std::size_t)> on_select;
};
struct Checkbox {
    CheckProps props;
    CheckStyleFn style;
    std::function<void(bool)> on_toggle;
};
struct Toggler {
    CheckProps props;
    CheckStyleFn style;
    std::function<void(bool)> on_toggle;
};
struct Radio {
    CheckProps props;
    CheckStyleFn style;
    std::function<void()> on_select;
};
struct Slider {
    SliderProps props;
    SliderStyleFn style;
    std::function<void(double)> on_change;
    std::function<void()> on_release;
};
struct MouseArea {
    MouseAreaProps props;
    std::function<void()> on_press, on_release, on_right_press, on_right_release, on_middle_press,
        on_middle_release, on_enter, on_exit;
    std::function<void(Point)> on_move;
};
// A canvas program with its state erased: the renderer keeps the state while the canvas stays in
// place and replaces it when the program's state type changes.
struct Canvas {
    CanvasProps props;
    std::type_index state_type = typeid(void);
    std::function<std::any()> make_state;
    std::function<void(const std::any&, Frame&)> draw;
    std::function<void(std::any&, const CanvasEvent&)> on_event;  // empty: the pointer passes through
};

}  // namespace node

struct Node;

namespace node {
// Rows are lowered on demand: the renderer asks for the ones in view.
struct VirtualList {
    VirtualListProps props;
    std::function<Node(std::size_t)> row;
};
}  // namespace node

// The tree the renderer mounts. Built by ui::lower from an Element.
struct Node {
    // The widgets with many fields are boxed, as in Element (read them with get<W>() or
    // ui::visit_widget).
    using Widget = std::variant<node::Text, node::Button, Indirect<node::TextInput>, Indirect<node::PickList>,
                                node::Checkbox, node::Toggler, node::Radio, node::Slider, node::ProgressBar,
                                node::Container, node::Row, node::Column, node::Stack, node::Scrollable,
                                Indirect<node::MouseArea>, node::Space, node::Rule, node::Tooltip, node::Svg,
                                node::Image, node::Canvas, node::VirtualList>;

    Widget widget;
    std::vector<Node> children;
    std::string id;  // matched among the siblings when the renderer reconciles; empty: by order
    // The room the widget takes in its parent: its own width and height, except that a Shrink
    // container of a filling child fills too.
    Length layout_width, layout_height;

    Kind kind() const { return static_cast<Kind>(widget.index()); }
    template <class W>
    const W* get() const {
        return widget_if<W>(widget);
    }
};

// The width and height a widget asks for itself.
std::pair<Length, Length> declared_lengths(const Node::Widget& w);
// Sets layout_width and layout_height from the widget and its (already finished) children.
void resolve_layout(Node& n);
// Every text and label below the node, joined in order.
std::string text_content(const Node& n);

}  // namespace velmora::ui
