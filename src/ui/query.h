#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ui/element.h"

// Walking an element tree the way a test reads a screen: find a widget by what it shows, check
// whether it is enabled, take the message it would send.
namespace velmora::ui {

// The tree with every virtual list's rows built and held as the list's children, so that the
// queries below find them as a player finds them by scrolling. The copy lives apart from the tree.
template <class Msg>
Element<Msg> with_all_rows(const Element<Msg>& root) {
    std::vector<Element<Msg>> kids;
    if (const auto* list = root.template get<widget::VirtualList<Msg>>()) {
        kids.reserve(list->props.count);
        for (std::size_t i = 0; i < list->props.count; ++i) kids.push_back(with_all_rows(list->row_at(i)));
    } else {
        kids.reserve(root.children().size());
        for (const auto& c : root.children()) kids.push_back(with_all_rows(c));
    }
    return Element<Msg>(root.widget(), std::move(kids), root.id());
}

// Pre-order visit of every element; stops early when `f` returns true.
template <class Msg, class F>
bool visit(const Element<Msg>& root, F&& f) {
    if (f(root)) return true;
    for (const auto& c : root.children()) {
        if (visit(c, f)) return true;
    }
    return false;
}

template <class Msg, class Pred>
const Element<Msg>* find_element(const Element<Msg>& root, Pred pred) {
    const Element<Msg>* found = nullptr;
    visit(root, [&](const Element<Msg>& e) {
        if (!pred(e)) return false;
        found = &e;
        return true;
    });
    return found;
}

template <class Msg, class Pred>
std::vector<const Element<Msg>*> find_all(const Element<Msg>& root, Pred pred) {
    std::vector<const Element<Msg>*> out;
    visit(root, [&](const Element<Msg>& e) {
        if (pred(e)) out.push_back(&e);
        return false;
    });
    return out;
}

// Every text and label, in order.
template <class Msg>
std::vector<std::string> texts(const Element<Msg>& root) {
    std::vector<std::string> out;
    visit(root, [&](const Element<Msg>& e) {
        if (auto t = e.template get<node::Text>()) out.push_back(t->props.content);
        if (auto c = e.template get<widget::Checkbox<Msg>>()) out.push_back(c->props.label);
        if (auto c = e.template get<widget::Toggler<Msg>>()) out.push_back(c->props.label);
        if (auto c = e.template get<widget::Radio<Msg>>()) out.push_back(c->props.label);
        return false;
    });
    return out;
}

// Every text and label, joined.
template <class Msg>
std::string text_of(const Element<Msg>& root) {
    std::string out;
    for (const auto& t : texts(root)) out += t;
    return out;
}

template <class Msg>
const node::Text* find_text(const Element<Msg>& root, std::string_view content) {
    auto e = find_element(root, [&](const Element<Msg>& x) {
        auto t = x.template get<node::Text>();
        return t && t->props.content == content;
    });
    return e ? e->template get<node::Text>() : nullptr;
}

template <class Msg>
bool has_text(const Element<Msg>& root, std::string_view content) {
    return find_text(root, content) != nullptr;
}

template <class Msg>
const Element<Msg>* find_by_id(const Element<Msg>& root, std::string_view id) {
    return find_element(root, [&](const Element<Msg>& e) { return e.id() == id; });
}

namespace detail {
template <class W, class Msg, class Pred>
const W* find_widget(const Element<Msg>& root, Pred pred) {
    auto e = find_element(root, [&](const Element<Msg>& x) {
        auto w = x.template get<W>();
        return w && pred(x, *w);
    });
    return e ? e->template get<W>() : nullptr;
}
}  // namespace detail

// The first button whose content reads `label` (all of it, or one of its texts).
template <class Msg>
const widget::Button<Msg>* find_button(const Element<Msg>& root, std::string_view label) {
    return detail::find_widget<widget::Button<Msg>>(root, [&](const Element<Msg>& e, const auto&) {
        if (text_of(e) == label) return true;
        for (const auto& t : texts(e)) {
            if (t == label) return true;
        }
        return false;
    });
}

template <class Msg>
const widget::TextInput<Msg>* find_text_input(const Element<Msg>& root, std::string_view placeholder) {
    return detail::find_widget<widget::TextInput<Msg>>(
        root, [&](const Element<Msg>&, const auto& w) { return w.props.placeholder == placeholder; });
}

// The first pick list offering `option`.
template <class Msg>
const widget::PickList<Msg>* find_pick_list(const Element<Msg>& root, std::string_view option) {
    return detail::find_widget<widget::PickList<Msg>>(root, [&](const Element<Msg>&, const auto& w) {
        for (const auto& o : w.props.options) {
            if (o == option) return true;
        }
        return false;
    });
}

template <class Msg>
const widget::Checkbox<Msg>* find_checkbox(const Element<Msg>& root, std::string_view label) {
    return detail::find_widget<widget::Checkbox<Msg>>(
        root, [&](const Element<Msg>&, const auto& w) { return w.props.label == label; });
}

template <class Msg>
const widget::Toggler<Msg>* find_toggler(const Element<Msg>& root, std::string_view label) {
    return detail::find_widget<widget::Toggler<Msg>>(
        root, [&](const Element<Msg>&, const auto& w) { return w.props.label == label; });
}

template <class Msg>
const widget::Radio<Msg>* find_radio(const Element<Msg>& root, std::string_view label) {
    return detail::find_widget<widget::Radio<Msg>>(
        root, [&](const Element<Msg>&, const auto& w) { return w.props.label == label; });
}

// Every widget of type W (widget::Slider<Msg>, widget::Canvas<Msg>, node::Svg, ...), in order.
template <class W, class Msg>
std::vector<const W*> find_widgets(const Element<Msg>& root) {
    std::vector<const W*> out;
    visit(root, [&](const Element<Msg>& e) {
        if (auto w = e.template get<W>()) out.push_back(w);
        return false;
    });
    return out;
}

}  // namespace velmora::ui
