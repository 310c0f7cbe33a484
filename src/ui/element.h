/*
 * Builds value trees of widgets typed by the message they send. Each Element holds a shared Data
 * made of a widget variant, its children and an id. The builder classes derive from Element and
 * copy that Data on write before each setter, while builders without messages, such as Text,
 * convert into an Element of any message type. map rewrites every message in a tree through one
 * shared function, and lower turns each widget that carries messages into a node whose callbacks
 * hand the messages to a shared dispatcher. The free functions at the end are where pages start
 * building trees.
 */
#pragma once

#include <any>
#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

#include "ui/indirect.h"
#include "ui/node.h"

namespace velmora::ui {

template <class Msg>
class Element;

namespace detail {

// Held by a shared pointer to a const function, so the single f given to Element::map is shared by
// every widget of the mapped tree and by the closures that outlive the call.
template <class Out, class Msg>
using MapFn = std::shared_ptr<const std::function<Out(Msg)>>;
// The sink that lowered callbacks send messages into; every callback of a lowered tree shares it
// in the same way.
template <class Msg>
using Dispatch = std::shared_ptr<const std::function<void(Msg)>>;

// Defined in ui/lower.h.
template <class Msg>
Node lower_tree(const Element<Msg>& e, const Dispatch<Msg>& d);

// Maps a held message. An absent message stays absent, so a disabled button stays disabled after
// map.
template <class Out, class Msg>
std::optional<Out> map_value(const std::optional<Msg>& m, const MapFn<Out, Msg>& f) {
    if (!m) return std::nullopt;
    return (*f)(*m);
}

// Runs f on the result of g. An empty g stays empty instead of becoming a function that calls an
// empty one, which keeps read-only inputs read-only.
template <class Out, class Msg, class... A>
std::function<Out(A...)> map_fn(const std::function<Msg(A...)>& g, const MapFn<Out, Msg>& f) {
    if (!g) return {};
    return [g, f](A... a) { return (*f)(g(std::move(a)...)); };
}

// Turns a stored message into a callback with no arguments that dispatches its own copy each time;
// no message gives an empty callback.
template <class Msg>
std::function<void()> send(const std::optional<Msg>& m, const Dispatch<Msg>& d) {
    if (!m) return {};
    return [d, msg = *m] { (*d)(msg); };
}

// As above, for callbacks that build their message from their arguments, such as an input's new
// text or a slider's value.
template <class Msg, class... A>
std::function<void(A...)> send(const std::function<Msg(A...)>& g, const Dispatch<Msg>& d) {
    if (!g) return {};
    return [g, d](A... a) { (*d)(g(std::move(a)...)); };
}

}  // namespace detail

// Widgets that carry messages. Tests read them through the query helpers (ui/query.h): whether a
// button is enabled, and the message a press, an edit or a choice would send.
namespace widget {

template <class Msg>
struct Button {
    ButtonProps props;
    ButtonStyleFn style;
    std::optional<Msg> on_press;  // absent: disabled

    bool enabled() const { return on_press.has_value(); }
    template <class Out>
    Button<Out> map(const detail::MapFn<Out, Msg>& f) const {
        return {props, style, detail::map_value(on_press, f)};
    }
    node::Button lower(const detail::Dispatch<Msg>& d) const {
        return {props, style, detail::send(on_press, d)};
    }
};

template <class Msg>
struct TextInput {
    TextInputProps props;
    TextInputStyleFn style;
    std::function<Msg(std::string)> on_input;  // empty: read-only
    std::optional<Msg> on_submit;

    // The message typing `text` (the whole new content) would send.
    std::optional<Msg> input(std::string text) const {
        // No handler means the input is read-only, so typing would send nothing.
        if (!on_input) return std::nullopt;
        return on_input(std::move(text));
    }
    template <class Out>
    TextInput<Out> map(const detail::MapFn<Out, Msg>& f) const {
        // on_input and on_submit are mapped separately, because either may be missing.
        return {props, style, detail::map_fn(on_input, f), detail::map_value(on_submit, f)};
    }
    node::TextInput lower(const detail::Dispatch<Msg>& d) const {
        return {props, style, detail::send(on_input, d), detail::send(on_submit, d)};
    }
};

template <class Msg>
struct PickList {
    PickListProps props;
    PickListStyleFn style;
    MenuStyleFn menu_style;
    std::function<Msg(std::size_t)> on_select;

    // What the closed field shows: the chosen value's label, also when it is none of the options.
    std::optional<std::string> selected_label() const { return props.shown; }
    // An index out of range, or a list with no handler, sends nothing instead of calling
    // on_select.
    std::optional<Msg> select(std::size_t index) const {
        if (!on_select || index >= props.options.size()) return std::nullopt;
        return on_select(index);
    }
    // The first option whose label equals `label` is chosen, so with duplicate labels the later
    // ones cannot be reached by label.
    std::optional<Msg> select(std::string_view label) const {
        for (std::size_t i = 0; i < props.options.size(); ++i) {
            if (props.options[i] == label) return select(i);
        }
        return std::nullopt;
    }
    template <class Out>
    PickList<Out> map(const detail::MapFn<Out, Msg>& f) const {
        return {props, style, menu_style, detail::map_fn(on_select, f)};
    }
    node::PickList lower(const detail::Dispatch<Msg>& d) const {
        return {props, style, menu_style, detail::send(on_select, d)};
    }
};

// Checkboxes and togglers: a click sends on_toggle with the flipped value.
template <class Msg, class LoweredNode>
struct Check {
    CheckProps props;
    CheckStyleFn style;
    std::function<Msg(bool)> on_toggle;

    // Sends the opposite of props.checked: a checked box gives on_toggle(false).
    std::optional<Msg> toggle() const {
        if (!on_toggle) return std::nullopt;
        return on_toggle(!props.checked);
    }
    template <class Out>
    Check<Out, LoweredNode> map(const detail::MapFn<Out, Msg>& f) const {
        return {props, style, detail::map_fn(on_toggle, f)};
    }
    // LoweredNode chooses the node type, so checkboxes and togglers share this code yet lower to
    // different nodes.
    LoweredNode lower(const detail::Dispatch<Msg>& d) const {
        return {props, style, detail::send(on_toggle, d)};
    }
};
// Two aliases of one template give Widget two distinct alternatives, so kind() can tell a checkbox
// from a toggler.
template <class Msg>
using Checkbox = Check<Msg, node::Checkbox>;
template <class Msg>
using Toggler = Check<Msg, node::Toggler>;

// Sends a fixed message when chosen; ui::radio builds that message from the choice's value.
template <class Msg>
struct Radio {
    CheckProps props;  // `checked`: this is the selected choice
    CheckStyleFn style;
    std::optional<Msg> on_select;

    template <class Out>
    Radio<Out> map(const detail::MapFn<Out, Msg>& f) const {
        return {props, style, detail::map_value(on_select, f)};
    }
    node::Radio lower(const detail::Dispatch<Msg>& d) const {
        return {props, style, detail::send(on_select, d)};
    }
};

// on_change builds a message from each new value while dragging; on_release is a fixed message.
template <class Msg>
struct Slider {
    SliderProps props;
    SliderStyleFn style;
    std::function<Msg(double)> on_change;
    std::optional<Msg> on_release;

    // The message that dragging to `value` would send; nothing when there is no handler.
    std::optional<Msg> change(double value) const {
        if (!on_change) return std::nullopt;
        return on_change(value);
    }
    template <class Out>
    Slider<Out> map(const detail::MapFn<Out, Msg>& f) const {
        return {props, style, detail::map_fn(on_change, f), detail::map_value(on_release, f)};
    }
    node::Slider lower(const detail::Dispatch<Msg>& d) const {
        return {props, style, detail::send(on_change, d), detail::send(on_release, d)};
    }
};

template <class Msg>
struct MouseArea {
    MouseAreaProps props;
    std::optional<Msg> on_press, on_release, on_right_press, on_right_release, on_middle_press,
        on_middle_release, on_enter, on_exit;
    std::function<Msg(Point)> on_move;

    template <class Out>
    MouseArea<Out> map(const detail::MapFn<Out, Msg>& f) const {
        using detail::map_value;
        // The braced list is positional, so it follows the field order above: the presses and
        // releases, then enter and exit, then on_move.
        return {props,
                map_value(on_press, f),
                map_value(on_release, f),
                map_value(on_right_press, f),
                map_value(on_right_release, f),
                map_value(on_middle_press, f),
                map_value(on_middle_release, f),
                map_value(on_enter, f),
                map_value(on_exit, f),
                detail::map_fn(on_move, f)};
    }
    node::MouseArea lower(const detail::Dispatch<Msg>& d) const {
        using detail::send;
        // Each message becomes its own callback, and absent messages become empty callbacks.
        return {props,
                send(on_press, d),
                send(on_release, d),
                send(on_right_press, d),
                send(on_right_release, d),
                send(on_middle_press, d),
                send(on_middle_release, d),
                send(on_enter, d),
                send(on_exit, d),
                send(on_move, d)};
    }
};

// A canvas program with its state type erased (see ui::canvas for what a program provides).
template <class Msg>
struct Canvas {
    CanvasProps props;
    // typeid(void) until ui::canvas records the program's state type.
    std::type_index state_type = typeid(void);
    // make_state, draw and update see the state only as std::any; ui::canvas wraps the program so
    // that each casts it back to the program's own type.
    std::function<std::any()> make_state;
    std::function<void(const std::any&, Frame&)> draw;
    std::function<std::optional<Msg>(std::any&, const CanvasEvent&)> update;  // empty: ignores the pointer

    std::any initial_state() const { return make_state(); }
    // Draws onto a new frame of `size` from the given state and leaves that state untouched, since
    // draw takes it as const.
    Frame render(Size size, const std::any& state) const {
        Frame frame(size);
        draw(state, frame);
        return frame;
    }
    // Renders with a freshly made state, which is how the canvas looks before any event.
    Frame render(Size size) const { return render(size, initial_state()); }
    std::optional<Msg> handle(std::any& state, const CanvasEvent& e) const {
        if (!update) return std::nullopt;
        return update(state, e);
    }
    template <class Out>
    Canvas<Out> map(const detail::MapFn<Out, Msg>& f) const {
        // Only update carries messages, so only update is wrapped; state_type, make_state and draw
        // are copied unchanged.
        std::function<std::optional<Out>(std::any&, const CanvasEvent&)> u;
        if (update) {
            u = [g = update, f](std::any& s, const CanvasEvent& e) -> std::optional<Out> {
                auto m = g(s, e);
                if (!m) return std::nullopt;
                // An event that yields no message still yields none after mapping.
                return (*f)(std::move(*m));
            };
        }
        return {props, state_type, make_state, draw, std::move(u)};
    }
    node::Canvas lower(const detail::Dispatch<Msg>& d) const {
        std::function<void(std::any&, const CanvasEvent&)> on_event;
        if (update) {
            // The lowered handler may change the state, and it dispatches only when update
            // returned a message.
            on_event = [g = update, d](std::any& s, const CanvasEvent& e) {
                if (auto m = g(s, e)) (*d)(std::move(*m));
            };
        }
        return {props, state_type, make_state, draw, std::move(on_event)};
    }
};

// Rows are built on demand from `row`; the tree holds none of them.
template <class Msg>
struct VirtualList {
    VirtualListProps props;
    // Called once for each row built, and must give an element for every index below props.count.
    std::function<Element<Msg>(std::size_t)> row;

    // The element of row i (0 <= i < props.count), as the renderer builds it when the row comes into view.
    Element<Msg> row_at(std::size_t i) const { return row(i); }
    template <class Out>
    VirtualList<Out> map(const detail::MapFn<Out, Msg>& f) const {
        // The mapping is deferred: each row is mapped as it is built, never the whole list at
        // once.
        return {props,
                [g = row, f](std::size_t i) { return g(i).map([f](Msg m) { return (*f)(std::move(m)); }); }};
    }
    node::VirtualList lower(const detail::Dispatch<Msg>& d) const {
        // Rows are lowered one at a time, with the same dispatcher, as the renderer asks for them.
        return {props, [g = row, d](std::size_t i) { return detail::lower_tree(g(i), d); }};
    }
};

}  // namespace widget

// A value tree of widgets whose events carry messages of type Msg. Copies share their nodes, so
// passing elements around is cheap; builders change only nodes they own alone.
template <class Msg>
class Element {
  public:
    using Message = Msg;
    // The widgets that hold a message by value are boxed: a program's message type is often as
    // big as a whole page of small widgets. Read a widget with get<W>() or ui::visit_widget.
    using Widget =
        std::variant<node::Text, Indirect<widget::Button<Msg>>, Indirect<widget::TextInput<Msg>>,
                     Indirect<widget::PickList<Msg>>, widget::Checkbox<Msg>, widget::Toggler<Msg>,
                     Indirect<widget::Radio<Msg>>, Indirect<widget::Slider<Msg>>, node::ProgressBar,
                     node::Container, node::Row, node::Column, node::Stack, node::Scrollable,
                     Indirect<widget::MouseArea<Msg>>, node::Space, node::Rule, node::Tooltip, node::Svg,
                     node::Image, widget::Canvas<Msg>, widget::VirtualList<Msg>>;

    // An empty space.
    Element() : Element(Widget(std::in_place_type<node::Space>)) {}
    // Every element starts with a freshly allocated Data; copies of it share that Data until one
    // of them calls mut().
    explicit Element(Widget w, std::vector<Element> children = {}, std::string id = {})
        : data_(std::make_shared<Data>(Data{std::move(w), std::move(children), std::move(id)})) {}

    // The variant index is cast to Kind, so Kind's enumerators must follow the order of the
    // alternatives in Widget.
    Kind kind() const { return static_cast<Kind>(data_->widget.index()); }
    const Widget& widget() const { return data_->widget; }
    const std::vector<Element>& children() const { return data_->children; }
    const std::string& id() const { return data_->id; }
    template <class W>
    const W* get() const {
        return widget_if<W>(data_->widget);
    }

    // Names the element: the renderer keeps its widget (focus, caret, scroll position) wherever it
    // moves among its siblings, and drop-zone queries and find_by_id find it. Unique among siblings.
    Element with_id(std::string id) && {
        // Works on an rvalue: it renames in place when this element owns its Data alone, and
        // otherwise renames a private copy.
        mut().id = std::move(id);
        return std::move(*this);
    }

    // The same tree with every message passed through `f` (a child view's messages wrapped into
    // the parent's message type).
    template <class F>
    auto map(F f) const {
        using Out = std::decay_t<std::invoke_result_t<F&, Msg>>;
        // One heap-allocated function serves the whole tree: map_tree passes it down by reference,
        // and each mapped widget copies only the pointer.
        auto fn = std::make_shared<const std::function<Out(Msg)>>(std::move(f));
        return map_tree<Out>(*this, fn);
    }

  protected:
    struct Data {
        Widget widget;
        std::vector<Element> children;
        std::string id;
    };

    // Copy on write: when another Element shares the Data, the Data is cloned first, so the other
    // copies never see the change. The clone copies the child Elements, and those still share
    // their own Data.
    Data& mut() {
        if (data_.use_count() > 1) data_ = std::make_shared<Data>(*data_);
        return *data_;
    }

  private:
    template <class>
    friend class Element;

    template <class Out>
    static Element<Out> map_tree(const Element& e, const detail::MapFn<Out, Msg>& f) {
        std::vector<Element<Out>> kids;
        kids.reserve(e.children().size());
        // Children are mapped first, depth first and in order.
        for (const auto& c : e.children()) kids.push_back(map_tree<Out>(c, f));
        using OutWidget = typename Element<Out>::Widget;
        auto w = visit_widget(
            [&](const auto& x) -> OutWidget {
                using W = std::decay_t<decltype(x)>;
                // Widgets that have a map member carry messages and are rebuilt for Out. The rest,
                // such as text and containers, carry none and are copied unchanged.
                if constexpr (requires { x.template map<Out>(f); }) {
                    using Mapped = decltype(x.template map<Out>(f));
                    // Builds the alternative of OutWidget that holds Mapped, boxed or plain as
                    // Widget lists it, so widgets that are boxed stay boxed.
                    return OutWidget(std::in_place_type<stored_t<OutWidget, Mapped>>, x.template map<Out>(f));
                } else {
                    return OutWidget(std::in_place_type<stored_t<OutWidget, W>>, x);
                }
            },
            e.widget());
        // The id carries over, so named elements keep their names after map.
        return Element<Out>(std::move(w), std::move(kids), e.id());
    }

    // Set by every constructor and shared between copies.
    std::shared_ptr<Data> data_;
};

namespace detail {

// Uses push_back because a braced list would copy the element out of an initializer_list, whose
// elements are const, instead of moving it.
template <class Msg>
std::vector<Element<Msg>> one(Element<Msg> e) {
    std::vector<Element<Msg>> v;
    v.push_back(std::move(e));
    return v;
}

}  // namespace detail

// Chainable setters: on a temporary they return the builder by value, on a named builder a
// reference to it.
#define VELMORA_UI_MODIFIER(signature, body)  \
    Self signature&& {                        \
        [[maybe_unused]] auto& w = this->w(); \
        body;                                 \
        return std::move(this->self());       \
    }                                         \
    Self& signature& {                        \
        [[maybe_unused]] auto& w = this->w(); \
        body;                                 \
        return this->self();                  \
    }

// Like VELMORA_UI_MODIFIER, for setters that take a callable of any type `tparam`.
#define VELMORA_UI_TEMPLATE_MODIFIER(tparam, signature, body) \
    template <class tparam>                                   \
    Self signature&& {                                        \
        [[maybe_unused]] auto& w = this->w();                 \
        body;                                                 \
        return std::move(this->self());                       \
    }                                                         \
    template <class tparam>                                   \
    Self& signature& {                                        \
        [[maybe_unused]] auto& w = this->w();                 \
        body;                                                 \
        return this->self();                                  \
    }

// A setter with one argument that moves `v` into the named field.
#define VELMORA_UI_SETTER(name, type, field) VELMORA_UI_MODIFIER(name(type v), w.field = std::move(v))

// Three padding overloads: a Padding, a vertical and a horizontal value, or all four sides.
#define VELMORA_UI_PADDING(field)                                                                           \
    VELMORA_UI_SETTER(padding, Padding, field)                                                              \
    VELMORA_UI_MODIFIER(padding(float vertical, float horizontal), w.field = Padding(vertical, horizontal)) \
    VELMORA_UI_MODIFIER(padding(float top, float right, float bottom, float left),                          \
                        w.field = Padding(top, right, bottom, left))

// The base of the builders of widgets that carry messages or hold children.
template <class Self, class Msg, class W>
class Builder : public Element<Msg> {
  public:
    using Element<Msg>::id;
    // As Element::with_id.
    VELMORA_UI_MODIFIER(id(std::string v), this->mut().id = std::move(v))

  protected:
    // Starts from a default-constructed W, stored as the variant stores it, plus the given
    // children; subclasses then fill W through w().
    explicit Builder(std::vector<Element<Msg>> children = {})
        : Element<Msg>(
              typename Element<Msg>::Widget(std::in_place_type<stored_t<typename Element<Msg>::Widget, W>>),
              std::move(children)) {}
    // Goes through mut(), so writing through the returned reference never changes another
    // Element's tree. The dereference relies on the constructor having stored a W.
    W& w() { return *widget_if<W>(this->mut().widget); }
    // Returns the derived builder, so chained setters keep returning the concrete type.
    Self& self() { return static_cast<Self&>(*this); }
};

// The base of the builders of widgets without messages: they become an Element of any message type.
template <class Self, class W>
class Leaf {
  public:
    template <class M>
    operator Element<M>() const& {  // NOLINT(google-explicit-constructor)
        // Copies the widget and id into a new Element of whatever message type M is needed, and
        // leaves the builder usable.
        return Element<M>(typename Element<M>::Widget(std::in_place_type<W>, w_), {}, id_);
    }
    template <class M>
    operator Element<M>() && {  // NOLINT(google-explicit-constructor)
        // Moves the widget and id out instead, which uses up the builder.
        return Element<M>(typename Element<M>::Widget(std::in_place_type<W>, std::move(w_)), {},
                          std::move(id_));
    }
    const W& widget() const { return w_; }
    // As Element::with_id.
    VELMORA_UI_MODIFIER(id(std::string v), id_ = std::move(v))

  protected:
    W& w() { return w_; }
    Self& self() { return static_cast<Self&>(*this); }
    // The widget is held directly, not inside an Element, until the conversion.
    W w_;
    std::string id_;
};

class Text : public Leaf<Text, node::Text> {
  public:
    using Self = Text;
    explicit Text(std::string content) { w_.props.content = std::move(content); }
    VELMORA_UI_MODIFIER(size(float px), w.props.size = px)
    VELMORA_UI_SETTER(line_height, LineHeight, props.line_height)
    VELMORA_UI_MODIFIER(line_height(float factor), w.props.line_height = LineHeight::relative(factor))
    VELMORA_UI_MODIFIER(color(Color c), w.props.color = c)
    VELMORA_UI_SETTER(color_maybe, std::optional<Color>, props.color)
    VELMORA_UI_SETTER(font, Font, props.font)
    VELMORA_UI_MODIFIER(family(std::string name), w.props.font.family = std::move(name))
    VELMORA_UI_MODIFIER(bold(), w.props.font.weight = Weight::Bold)
    VELMORA_UI_SETTER(width, Length, props.width)
    VELMORA_UI_SETTER(height, Length, props.height)
    VELMORA_UI_SETTER(align_x, Align, props.align_x)
    VELMORA_UI_SETTER(align_y, Align, props.align_y)
    VELMORA_UI_MODIFIER(center(), (w.props.align_x = Align::Center, w.props.align_y = Align::Center))
    VELMORA_UI_SETTER(wrap, bool, props.wrap)
    VELMORA_UI_SETTER(overflow, Overflow, props.overflow)
    VELMORA_UI_SETTER(room_for, std::vector<std::string>, props.room_for)
};

class Space : public Leaf<Space, node::Space> {
  public:
    using Self = Space;
    VELMORA_UI_SETTER(width, Length, props.width)
    VELMORA_UI_SETTER(height, Length, props.height)
};

class Rule : public Leaf<Rule, node::Rule> {
  public:
    using Self = Rule;
    // The arguments are the direction and the space the rule takes, in that order.
    Rule(bool horizontal, float space) { w_.props = {horizontal, space}; }

  private:
    // A style that ignores the theme: colour c, with 1 as its second value.
    static RuleStyleFn solid(Color c) {
        return [c](const Theme&) { return RuleStyle{c, 1}; };
    }

  public:
    VELMORA_UI_SETTER(style, RuleStyleFn, style)
    VELMORA_UI_MODIFIER(color(Color c), w.style = solid(c))
};

class ProgressBar : public Leaf<ProgressBar, node::ProgressBar> {
  public:
    using Self = ProgressBar;
    ProgressBar(float min, float max, float value) {
        w_.props.min = min;
        w_.props.max = max;
        w_.props.value = value;
    }
    VELMORA_UI_SETTER(width, Length, props.width)
    VELMORA_UI_SETTER(height, Length, props.height)
    VELMORA_UI_SETTER(style, ProgressBarStyleFn, style)
};

class Svg : public Leaf<Svg, node::Svg> {
  public:
    using Self = Svg;
    explicit Svg(SvgHandle handle) { w_.props.handle = std::move(handle); }
    VELMORA_UI_SETTER(width, Length, props.width)
    VELMORA_UI_SETTER(height, Length, props.height)
    VELMORA_UI_SETTER(content_fit, ContentFit, props.fit)
    VELMORA_UI_MODIFIER(color(Color c), w.props.color = c)
    VELMORA_UI_SETTER(opacity, float, props.opacity)
};

class Image : public Leaf<Image, node::Image> {
  public:
    using Self = Image;
    explicit Image(ImageHandle handle) { w_.props.handle = std::move(handle); }
    VELMORA_UI_SETTER(width, Length, props.width)
    VELMORA_UI_SETTER(height, Length, props.height)
    VELMORA_UI_SETTER(content_fit, ContentFit, props.fit)
    VELMORA_UI_SETTER(opacity, float, props.opacity)
};

template <class Msg>
class Button : public Builder<Button<Msg>, Msg, widget::Button<Msg>> {
  public:
    using Self = Button;
    // The content becomes the button's only child.
    explicit Button(Element<Msg> content)
        : Builder<Button, Msg, widget::Button<Msg>>(detail::one(std::move(content))) {}
    VELMORA_UI_MODIFIER(on_press(Msg m), w.on_press = std::move(m))
    VELMORA_UI_SETTER(on_press_maybe, std::optional<Msg>, on_press)
    VELMORA_UI_PADDING(props.padding)
    VELMORA_UI_SETTER(width, Length, props.width)
    VELMORA_UI_SETTER(height, Length, props.height)
    VELMORA_UI_SETTER(style, ButtonStyleFn, style)
};

template <class Msg>
class TextInput : public Builder<TextInput<Msg>, Msg, widget::TextInput<Msg>> {
  public:
    using Self = TextInput;
    // The value is held shared, so the tree keeps it without copying the text.
    TextInput(std::string placeholder, runtime::Shared<std::string> value) {
        this->w().props.placeholder = std::move(placeholder);
        this->w().props.value = std::move(value);
    }
    // `f` takes the whole new text.
    VELMORA_UI_TEMPLATE_MODIFIER(
        F, on_input(F f), w.on_input = [f = std::move(f)](std::string s) -> Msg { return f(std::move(s)); })
    VELMORA_UI_MODIFIER(on_submit(Msg m), w.on_submit = std::move(m))
    VELMORA_UI_SETTER(secure, bool, props.secure)
    VELMORA_UI_PADDING(props.padding)
    VELMORA_UI_SETTER(width, Length, props.width)
    VELMORA_UI_MODIFIER(size(float px), w.props.size = px)
    VELMORA_UI_SETTER(line_height, LineHeight, props.line_height)
    VELMORA_UI_SETTER(font, Font, props.font)
    VELMORA_UI_SETTER(style, TextInputStyleFn, style)
};

template <class Msg>
class PickList : public Builder<PickList<Msg>, Msg, widget::PickList<Msg>> {
  public:
    using Self = PickList;
    PickList(std::vector<std::string> labels, std::optional<std::size_t> selected,
             std::function<Msg(std::size_t)> on_select, std::optional<std::string> shown = std::nullopt) {
        auto& w = this->w();
        // Unless told otherwise, the field shows the selected option's label: labels {"a", "b"}
        // with selected 1 show "b", while selected 5 is out of range and shows nothing.
        if (!shown && selected && *selected < labels.size()) shown = labels[*selected];
        w.props.options = std::move(labels);
        w.props.selected = selected;
        w.props.shown = std::move(shown);
        w.on_select = std::move(on_select);
    }
    VELMORA_UI_SETTER(placeholder, std::string, props.placeholder)
    VELMORA_UI_PADDING(props.padding)
    VELMORA_UI_SETTER(width, Length, props.width)
    VELMORA_UI_MODIFIER(text_size(float px), w.props.text_size = px)
    VELMORA_UI_SETTER(font, Font, props.font)
    VELMORA_UI_SETTER(style, PickListStyleFn, style)
    VELMORA_UI_SETTER(menu_style, MenuStyleFn, menu_style)
};

// Checkboxes, togglers and radio buttons share their look setters.
#define VELMORA_UI_CHECK_SETTERS                                     \
    VELMORA_UI_SETTER(size, float, props.size)                       \
    VELMORA_UI_SETTER(spacing, float, props.spacing)                 \
    VELMORA_UI_MODIFIER(text_size(float px), w.props.text_size = px) \
    VELMORA_UI_SETTER(font, Font, props.font)                        \
    VELMORA_UI_SETTER(width, Length, props.width)                    \
    VELMORA_UI_SETTER(label_first, bool, props.label_first)          \
    VELMORA_UI_SETTER(style, CheckStyleFn, style)

template <class Msg, class W>
class Check : public Builder<Check<Msg, W>, Msg, W> {
  public:
    using Self = Check;
    // Sets only the label and the state; with no on_toggle, the check sends nothing.
    Check(std::string label, bool checked) {
        this->w().props.label = std::move(label);
        this->w().props.checked = checked;
    }
    // `f` takes the new value.
    VELMORA_UI_TEMPLATE_MODIFIER(
        F, on_toggle(F f), w.on_toggle = [f = std::move(f)](bool b) -> Msg { return f(b); })
    VELMORA_UI_CHECK_SETTERS
};
template <class Msg>
using Checkbox = Check<Msg, widget::Checkbox<Msg>>;
template <class Msg>
using Toggler = Check<Msg, widget::Toggler<Msg>>;

template <class Msg>
class Radio : public Builder<Radio<Msg>, Msg, widget::Radio<Msg>> {
  public:
    using Self = Radio;
    Radio(std::string label, bool selected, std::optional<Msg> on_select) {
        auto& w = this->w();
        w.props.label = std::move(label);
        w.props.checked = selected;
        w.on_select = std::move(on_select);
    }
    VELMORA_UI_CHECK_SETTERS
};

template <class Msg>
class Slider : public Builder<Slider<Msg>, Msg, widget::Slider<Msg>> {
  public:
    using Self = Slider;
    Slider(double min, double max, double value, std::function<Msg(double)> on_change) {
        auto& w = this->w();
        w.props.min = min;
        w.props.max = max;
        w.props.value = value;
        w.on_change = std::move(on_change);
    }
    VELMORA_UI_SETTER(step, double, props.step)
    VELMORA_UI_MODIFIER(on_release(Msg m), w.on_release = std::move(m))
    VELMORA_UI_SETTER(width, Length, props.width)
    VELMORA_UI_SETTER(height, float, props.height)
    VELMORA_UI_SETTER(style, SliderStyleFn, style)
};

template <class Msg>
class Container : public Builder<Container<Msg>, Msg, node::Container> {
  public:
    using Self = Container;
    explicit Container(Element<Msg> content)
        : Builder<Container, Msg, node::Container>(detail::one(std::move(content))) {}
    VELMORA_UI_PADDING(props.padding)
    VELMORA_UI_SETTER(width, Length, props.width)
    VELMORA_UI_SETTER(height, Length, props.height)
    VELMORA_UI_MODIFIER(max_width(float px), w.props.max_width = px)
    VELMORA_UI_MODIFIER(max_height(float px), w.props.max_height = px)
    VELMORA_UI_SETTER(align_x, Align, props.align_x)
    VELMORA_UI_SETTER(align_y, Align, props.align_y)
    VELMORA_UI_MODIFIER(center_x(), w.props.align_x = Align::Center)
    VELMORA_UI_MODIFIER(center_y(), w.props.align_y = Align::Center)
    VELMORA_UI_MODIFIER(center(), (w.props.align_x = Align::Center, w.props.align_y = Align::Center))
    VELMORA_UI_SETTER(clip, bool, props.clip)
    VELMORA_UI_SETTER(style, ContainerStyleFn, style)
};

// Holds the setters that rows and columns share; the inherited constructor takes the children.
template <class Self_, class Msg, class W>
class BoxBuilder : public Builder<Self_, Msg, W> {
  public:
    using Self = Self_;
    using Builder<Self_, Msg, W>::Builder;
    VELMORA_UI_SETTER(spacing, float, props.spacing)
    VELMORA_UI_PADDING(props.padding)
    VELMORA_UI_SETTER(width, Length, props.width)
    VELMORA_UI_SETTER(height, Length, props.height)
    VELMORA_UI_MODIFIER(max_width(float px), w.props.max_width = px)
    VELMORA_UI_MODIFIER(push(Element<Msg> child), this->mut().children.push_back(std::move(child)))
};

template <class Msg>
class Row : public BoxBuilder<Row<Msg>, Msg, node::Row> {
  public:
    using Self = Row;
    explicit Row(std::vector<Element<Msg>> children) : BoxBuilder<Row, Msg, node::Row>(std::move(children)) {}
    // A row aligns its children vertically and a column aligns them horizontally, and both write
    // props.align.
    VELMORA_UI_SETTER(align_y, Align, props.align)
};

template <class Msg>
class Column : public BoxBuilder<Column<Msg>, Msg, node::Column> {
  public:
    using Self = Column;
    explicit Column(std::vector<Element<Msg>> children)
        : BoxBuilder<Column, Msg, node::Column>(std::move(children)) {}
    VELMORA_UI_SETTER(align_x, Align, props.align)
};

// Children drawn on top of each other, the first at the bottom. A layer lets the pointer through
// wherever it shows nothing.
template <class Msg>
class Stack : public Builder<Stack<Msg>, Msg, node::Stack> {
  public:
    using Self = Stack;
    // Children are given in drawing order, the bottom one first.
    explicit Stack(std::vector<Element<Msg>> children)
        : Builder<Stack, Msg, node::Stack>(std::move(children)) {}
    VELMORA_UI_SETTER(width, Length, props.width)
    VELMORA_UI_SETTER(height, Length, props.height)
    VELMORA_UI_MODIFIER(push(Element<Msg> child), this->mut().children.push_back(std::move(child)))
};

template <class Msg>
class Scrollable : public Builder<Scrollable<Msg>, Msg, node::Scrollable> {
  public:
    using Self = Scrollable;
    explicit Scrollable(Element<Msg> content)
        : Builder<Scrollable, Msg, node::Scrollable>(detail::one(std::move(content))) {}
    VELMORA_UI_SETTER(width, Length, props.width)
    VELMORA_UI_SETTER(height, Length, props.height)
    VELMORA_UI_SETTER(direction, ScrollDirection, props.direction)
    VELMORA_UI_SETTER(keep_in_view, std::string, props.keep_in_view)
    VELMORA_UI_SETTER(min_height, float, props.min_height)
    VELMORA_UI_SETTER(style, ScrollableStyleFn, style)
};

template <class Msg>
class VirtualList : public Builder<VirtualList<Msg>, Msg, widget::VirtualList<Msg>> {
  public:
    using Self = VirtualList;
    // There are no children: rows come only from `row`, and count with row_height describes the
    // list without building it.
    VirtualList(std::size_t count, float row_height, std::function<Element<Msg>(std::size_t)> row)
        : Builder<VirtualList, Msg, widget::VirtualList<Msg>>() {
        auto& w = this->w();
        w.props.count = count;
        w.props.row_height = row_height;
        w.row = std::move(row);
    }
    VELMORA_UI_SETTER(width, Length, props.width)
    VELMORA_UI_SETTER(height, Length, props.height)
    VELMORA_UI_SETTER(spacing, float, props.spacing)
    VELMORA_UI_MODIFIER(keep_in_view(std::size_t row), w.props.keep_in_view = row)
    VELMORA_UI_SETTER(min_height, float, props.min_height)
};

// Sends messages for pointer events over its content. While a button is held, releases and
// enter/exit go to the mouse area under the pointer, not to the one that was pressed.
template <class Msg>
class MouseArea : public Builder<MouseArea<Msg>, Msg, widget::MouseArea<Msg>> {
  public:
    using Self = MouseArea;
    explicit MouseArea(Element<Msg> content)
        : Builder<MouseArea, Msg, widget::MouseArea<Msg>>(detail::one(std::move(content))) {}
    VELMORA_UI_MODIFIER(on_press(Msg m), w.on_press = std::move(m))
    VELMORA_UI_MODIFIER(on_release(Msg m), w.on_release = std::move(m))
    VELMORA_UI_MODIFIER(on_right_press(Msg m), w.on_right_press = std::move(m))
    VELMORA_UI_MODIFIER(on_right_release(Msg m), w.on_right_release = std::move(m))
    VELMORA_UI_MODIFIER(on_middle_press(Msg m), w.on_middle_press = std::move(m))
    VELMORA_UI_MODIFIER(on_middle_release(Msg m), w.on_middle_release = std::move(m))
    VELMORA_UI_MODIFIER(on_enter(Msg m), w.on_enter = std::move(m))
    VELMORA_UI_MODIFIER(on_exit(Msg m), w.on_exit = std::move(m))
    // `f` takes the pointer position relative to the area.
    VELMORA_UI_TEMPLATE_MODIFIER(
        F, on_move(F f), w.on_move = [f = std::move(f)](Point p) -> Msg { return f(p); })
    VELMORA_UI_SETTER(interaction, Interaction, props.interaction)
};

template <class Msg>
class Tooltip : public Builder<Tooltip<Msg>, Msg, node::Tooltip> {
  public:
    using Self = Tooltip;
    // The children are the content and then the tip, in that order.
    Tooltip(Element<Msg> content, Element<Msg> tip, TooltipPosition position)
        : Builder<Tooltip, Msg, node::Tooltip>(two(std::move(content), std::move(tip))) {
        this->w().props.position = position;
    }
    VELMORA_UI_SETTER(gap, float, props.gap)
    VELMORA_UI_SETTER(style, ContainerStyleFn, style)

  private:
    static std::vector<Element<Msg>> two(Element<Msg> a, Element<Msg> b) {
        auto v = detail::one(std::move(a));
        v.push_back(std::move(b));
        return v;
    }
};

template <class Msg>
class Canvas : public Builder<Canvas<Msg>, Msg, widget::Canvas<Msg>> {
  public:
    using Self = Canvas;
    // Replaces the default widget entirely with the type-erased program that ui::canvas built.
    explicit Canvas(widget::Canvas<Msg> program) { this->w() = std::move(program); }
    VELMORA_UI_SETTER(width, Length, props.width)
    VELMORA_UI_SETTER(height, Length, props.height)
    VELMORA_UI_SETTER(interaction, Interaction, props.interaction)
};

#undef VELMORA_UI_CHECK_SETTERS
#undef VELMORA_UI_PADDING
#undef VELMORA_UI_SETTER
#undef VELMORA_UI_TEMPLATE_MODIFIER
#undef VELMORA_UI_MODIFIER

// ---- Builders of widgets without messages.

inline Text text(std::string content) {
    return Text(std::move(content));
}
inline Space space() {
    return Space();
}
inline Space horizontal_space() {
    return Space().width(Fill);
}
inline Space vertical_space() {
    return Space().height(Fill);
}
inline Rule horizontal_rule(float space = 1) {
    return Rule(true, space);
}
inline Rule vertical_rule(float space = 1) {
    return Rule(false, space);
}
inline ProgressBar progress_bar(float min, float max, float value) {
    return ProgressBar(min, max, value);
}
inline Svg svg(SvgHandle handle) {
    return Svg(std::move(handle));
}
inline Image image(ImageHandle handle) {
    return Image(std::move(handle));
}

// ---- Builders of widgets with messages or children; Msg is given explicitly (or bound once per
// file with VELMORA_UI_WIDGETS, ui/ui.h).

template <class Msg>
Column<Msg> column(std::vector<Element<Msg>> children = {}) {
    // An empty list gives an empty column; push adds children later.
    return Column<Msg>(std::move(children));
}
template <class Msg>
Row<Msg> row(std::vector<Element<Msg>> children = {}) {
    return Row<Msg>(std::move(children));
}
template <class Msg>
Stack<Msg> stack(std::vector<Element<Msg>> children = {}) {
    return Stack<Msg>(std::move(children));
}
template <class Msg>
Container<Msg> container(Element<Msg> content) {
    return Container<Msg>(std::move(content));
}
template <class Msg>
Scrollable<Msg> scrollable(Element<Msg> content) {
    return Scrollable<Msg>(std::move(content));
}
// A scrolling column of `count` rows, each `row_height` pixels high, built by `row` only while in view.
template <class Msg>
VirtualList<Msg> virtual_list(std::size_t count, float row_height,
                              std::function<Element<Msg>(std::size_t)> row) {
    return VirtualList<Msg>(count, row_height, std::move(row));
}
template <class Msg>
Button<Msg> button(Element<Msg> content) {
    return Button<Msg>(std::move(content));
}
template <class Msg>
Button<Msg> button(std::string label) {
    // The label becomes a Text leaf, which is converted to Element<Msg> on the way in.
    return Button<Msg>(text(std::move(label)));
}
template <class Msg>
TextInput<Msg> text_input(std::string placeholder, std::string value) {
    // Wraps a plain string in a new shared value.
    return TextInput<Msg>(std::move(placeholder), runtime::Shared<std::string>(std::move(value)));
}
// A value the state already holds shared: the tree and the renderer keep it without a copy.
template <class Msg>
TextInput<Msg> text_input(std::string placeholder, runtime::Shared<std::string> value) {
    return TextInput<Msg>(std::move(placeholder), std::move(value));
}
template <class Msg>
Checkbox<Msg> checkbox(std::string label, bool checked) {
    return Checkbox<Msg>(std::move(label), checked);
}
template <class Msg>
Toggler<Msg> toggler(std::string label, bool on) {
    return Toggler<Msg>(std::move(label), on);
}
template <class Msg>
MouseArea<Msg> mouse_area(Element<Msg> content) {
    return MouseArea<Msg>(std::move(content));
}
template <class Msg>
Tooltip<Msg> tooltip(Element<Msg> content, Element<Msg> tip,
                     TooltipPosition position = TooltipPosition::Top) {
    // The tip shows above the content by default.
    return Tooltip<Msg>(std::move(content), std::move(tip), position);
}

// The text a pick list shows for an option: the option itself when it is text, else to_string
// found by argument-dependent lookup.
template <class T>
std::string option_label(const T& value) {
    // Text comes first, so string literals and std::string are used as they are. Numbers go
    // through std::to_string, so 3 gives "3" and 2.5 gives "2.500000". Anything else needs a
    // to_string found by argument-dependent lookup.
    if constexpr (std::is_convertible_v<const T&, std::string>) {
        return std::string(value);
    } else if constexpr (std::is_arithmetic_v<T>) {
        return std::to_string(value);
    } else {
        return to_string(value);
    }
}

// A closed field that opens a menu of `options`; choosing one sends on_select(option). The field
// shows the label of `selected`, also when it is none of the options; the menu marks it when it is.
template <class Msg, class T, class F, class L>
PickList<Msg> pick_list(std::vector<T> options, std::optional<std::type_identity_t<T>> selected, F on_select,
                        L label) {
    // Labels are computed once, here.
    std::vector<std::string> labels;
    labels.reserve(options.size());
    std::optional<std::size_t> index;
    for (std::size_t i = 0; i < options.size(); ++i) {
        labels.push_back(label(options[i]));
        // The first option equal to `selected` is marked, so duplicates resolve to the earliest
        // one.
        if (!index && selected && options[i] == *selected) index = i;
    }
    std::optional<std::string> shown;
    // A selection that matches no option still shows, through `label`: options {1, 2, 3} with
    // selected 5 give no index and show "5".
    if (selected) shown = index ? labels[*index] : label(*selected);
    // The options move into one shared vector that the select callback reads by index;
    // PickList::select checks that index against the labels, of which there is one per option.
    auto shared = std::make_shared<const std::vector<T>>(std::move(options));
    return PickList<Msg>(
        std::move(labels), index,
        [shared, f = std::move(on_select)](std::size_t i) -> Msg { return f((*shared)[i]); },
        std::move(shown));
}
template <class Msg, class T, class F>
PickList<Msg> pick_list(std::vector<T> options, std::optional<std::type_identity_t<T>> selected,
                        F on_select) {
    // Each label defaults to option_label of its option.
    return pick_list<Msg>(std::move(options), std::move(selected), std::move(on_select),
                          [](const T& v) { return option_label(v); });
}

// One choice of a group: selected when `selected` equals `value`; choosing it sends on_select(value).
template <class Msg, class V, class F>
Radio<Msg> radio(std::string label, V value, std::optional<std::type_identity_t<V>> selected, F on_select) {
    // The message is built now, with the value moved into on_select, and is stored in the radio;
    // choosing the radio later sends that message.
    bool is_selected = selected && *selected == value;
    return Radio<Msg>(std::move(label), is_selected, Msg(on_select(std::move(value))));
}

// A value between min and max; dragging sends on_change(value) in steps of 1 (see .step()).
template <class Msg, class T, class F>
Slider<Msg> slider(T min, std::type_identity_t<T> max, std::type_identity_t<T> value, F on_change) {
    // The slider works in doubles. An integral T gets the nearest whole value, with halves
    // rounding away from zero (2.5 gives 3); a floating T gets a plain cast.
    auto change = [f = std::move(on_change)](double v) -> Msg {
        if constexpr (std::is_integral_v<T>) {
            return f(static_cast<T>(std::llround(v)));
        } else {
            return f(static_cast<T>(v));
        }
    };
    return Slider<Msg>(static_cast<double>(min), static_cast<double>(max), static_cast<double>(value),
                       change);
}

namespace detail {
// Programs without a State member get std::monostate, which is an empty state.
template <class P>
struct CanvasState {
    using type = std::monostate;
};
// This version is chosen instead when P declares State.
template <class P>
requires requires {
    typename P::State;
}
struct CanvasState<P> {
    using type = typename P::State;
};
}  // namespace detail

// A drawing surface. The program provides
//     void draw(const State&, Frame&) const;                                   (or draw(Frame&) const)
// and optionally
//     using State = ...;                       widget-local state the renderer keeps (default: none)
//     std::optional<Msg> update(State&, const CanvasEvent&) const;             pointer events
// A canvas whose program has no update lets the pointer through to what lies beneath.
template <class Msg, class P>
Canvas<Msg> canvas(P program) {
    using State = typename detail::CanvasState<P>::type;
    // One program is shared by draw, by update and by every copy of the widget.
    auto p = std::make_shared<const P>(std::move(program));
    widget::Canvas<Msg> w;
    w.state_type = typeid(State);
    // Each new state is a default-constructed State, so State needs a default constructor.
    w.make_state = [] { return std::any(State{}); };
    w.draw = [p](const std::any& s, Frame& frame) {
        // Chooses at compile time between draw(state, frame) and draw(frame).
        if constexpr (requires(const State& st, Frame& f) { p->draw(st, f); }) {
            // std::any_cast throws std::bad_any_cast when the any holds another type, so the state
            // passed in must come from this canvas's make_state.
            p->draw(std::any_cast<const State&>(s), frame);
        } else {
            p->draw(frame);
        }
    };
    // Without a matching update the field stays empty, and handle sends nothing.
    if constexpr (requires(State & st, const CanvasEvent& e) { p->update(st, e); }) {
        w.update = [p](std::any& s, const CanvasEvent& e) -> std::optional<Msg> {
            auto m = p->update(std::any_cast<State&>(s), e);
            if (!m) return std::nullopt;
            // The program may return any optional whose value converts to Msg.
            return Msg(std::move(*m));
        };
    }
    return Canvas<Msg>(std::move(w));
}

}  // namespace velmora::ui
