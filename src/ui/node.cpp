/*
 * Works out how much room each lowered node takes and gathers its text. declared_lengths reads the
 * width and height a widget asks for. It uses Shrink for axes some widgets leave undeclared, and
 * gives a rule Fill along its length. resolve_layout starts from those lengths and lets a Shrink
 * container grow to Fill when its content fills on that axis, except on an axis a Scrollable
 * scrolls. It reads only the children's already resolved lengths, so it must run after them.
 * text_content walks the tree depth-first and concatenates labels.
 */
#include "ui/node.h"

#include <type_traits>

namespace velmora::ui {

namespace {

// Merges several lambdas into one callable, so that std::visit calls the overload matching each
// widget's type.
template <class... F>
struct Overload : F... {
    using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

// True when any child fills along the axis, judged by the children's resolved layout lengths. With
// no children it is false.
bool child_fills(const Node& n, bool horizontal) {
    for (const auto& c : n.children) {
        if ((horizontal ? c.layout_width : c.layout_height).is_fill()) return true;
    }
    return false;
}

}  // namespace

std::pair<Length, Length> declared_lengths(const Node::Widget& w) {
    // Every lambda must return pair<Length, Length>, because std::visit needs one return type.
    // This is why plain numbers are wrapped in Length below.
    return visit_widget(Overload{
                            [](const node::Text& t) {
                                return std::pair{t.props.width, t.props.height};
                            },
                            [](const node::Button& b) {
                                return std::pair{b.props.width, b.props.height};
                            },
                            [](const node::TextInput& t) {
                                // These input widgets declare only a width; their height is always
                                // Shrink.
                                return std::pair{t.props.width, Shrink};
                            },
                            [](const node::PickList& p) {
                                return std::pair{p.props.width, Shrink};
                            },
                            [](const node::Checkbox& c) {
                                return std::pair{c.props.width, Shrink};
                            },
                            [](const node::Toggler& c) {
                                return std::pair{c.props.width, Shrink};
                            },
                            [](const node::Radio& c) {
                                return std::pair{c.props.width, Shrink};
                            },
                            [](const node::Slider& s) {
                                // The slider's height is wrapped in Length so that this lambda's
                                // return type matches the others.
                                return std::pair{s.props.width, Length(s.props.height)};
                            },
                            [](const node::ProgressBar& p) {
                                return std::pair{p.props.width, p.props.height};
                            },
                            [](const node::Container& c) {
                                return std::pair{c.props.width, c.props.height};
                            },
                            [](const node::Row& r) {
                                return std::pair{r.props.width, r.props.height};
                            },
                            [](const node::Column& c) {
                                return std::pair{c.props.width, c.props.height};
                            },
                            [](const node::Stack& s) {
                                return std::pair{s.props.width, s.props.height};
                            },
                            [](const node::Scrollable& s) {
                                return std::pair{s.props.width, s.props.height};
                            },
                            [](const node::MouseArea&) {
                                // Mouse areas and tooltips have no size of their own, so
                                // resolve_layout decides their room from their content.
                                return std::pair{Shrink, Shrink};
                            },
                            [](const node::Space& s) {
                                return std::pair{s.props.width, s.props.height};
                            },
                            [](const node::Rule& r) {
                                // A horizontal rule spans the width and is r.props.space high; a
                                // vertical rule is r.props.space wide and spans the height.
                                return r.props.horizontal ? std::pair{Fill, Length(r.props.space)}
                                                          : std::pair{Length(r.props.space), Fill};
                            },
                            [](const node::Tooltip&) {
                                return std::pair{Shrink, Shrink};
                            },
                            [](const node::Svg& s) {
                                return std::pair{s.props.width, s.props.height};
                            },
                            [](const node::Image& i) {
                                return std::pair{i.props.width, i.props.height};
                            },
                            [](const node::Canvas& c) {
                                return std::pair{c.props.width, c.props.height};
                            },
                            [](const node::VirtualList& l) {
                                return std::pair{l.props.width, l.props.height};
                            },
                        },
                        w);
}

void resolve_layout(Node& n) {
    auto [width, height] = declared_lengths(n.widget);
    // Only enclosing widgets can take Fill from their content. scroll_x and scroll_y mark axes on
    // which content may outgrow the widget.
    bool encloses = false, scroll_x = false, scroll_y = false;
    switch (n.kind()) {
        case Kind::Container:
        case Kind::Button:
        case Kind::Row:
        case Kind::Column:
        case Kind::Stack:
        case Kind::MouseArea:
        case Kind::Tooltip:
            encloses = true;
            break;
        // scroll_x is set unless the direction is Vertical, and scroll_y unless it is Horizontal.
        // Any other direction sets both, so a two-way scrollable never inherits Fill.
        case Kind::Scrollable: {
            auto d = std::get<node::Scrollable>(n.widget).props.direction;
            encloses = true;
            scroll_x = d != ScrollDirection::Vertical;
            scroll_y = d != ScrollDirection::Horizontal;
            break;
        }
        // Leaf widgets keep exactly what they declared.
        default:
            break;
    }
    if (encloses) {
        // A wrapper's tooltip tip is not laid out, only the content.
        Node* content = n.kind() == Kind::Tooltip && !n.children.empty() ? &n.children.front() : nullptr;
        auto fills = [&](bool horizontal) {
            if (content) return (horizontal ? content->layout_width : content->layout_height).is_fill();
            return child_fills(n, horizontal);
        };
        // Example: a Column declared Shrink wide, holding a child whose layout_width is Fill,
        // becomes Fill. A Column of Fixed(200) stays 200. A vertical Scrollable with the same
        // child fills in width but keeps a Shrink height if its child fills vertically.
        if (width.kind == Length::Kind::Shrink && !scroll_x && fills(true)) width = Fill;
        if (height.kind == Length::Kind::Shrink && !scroll_y && fills(false)) height = Fill;
    }
    n.layout_width = width;
    n.layout_height = height;
}

// Node first, then children in order. For example, a Row holding Text "a" and a Checkbox labelled
// "b" gives "ab". Other widgets add only their children's text. VirtualList rows are built by its
// row function and are not children, so they are not read.
std::string text_content(const Node& n) {
    std::string out;
    visit_widget(Overload{[&](const node::Text& t) { out += t.props.content; },
                          [&](const node::Checkbox& c) { out += c.props.label; },
                          [&](const node::Toggler& c) { out += c.props.label; },
                          [&](const node::Radio& c) { out += c.props.label; }, [](const auto&) {}},
                 n.widget);
    for (const auto& c : n.children) out += text_content(c);
    return out;
}

}  // namespace velmora::ui
