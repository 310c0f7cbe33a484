/*
 * Turns an Element<Msg> tree into the Node tree the renderer mounts. lower wraps the dispatch
 * function once in a shared pointer, and detail::lower_tree passes that same pointer down the
 * whole tree. Each widget is converted by its own lower(d) when it has one, or else copied.
 * Children are lowered before resolve_layout runs on their parent, because a parent's layout
 * lengths depend on its children's finished ones.
 */
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

#include "ui/element.h"
#include "ui/node.h"

namespace velmora::ui {

namespace detail {

template <class Msg>
Node lower_tree(const Element<Msg>& e, const Dispatch<Msg>& d) {
    Node n{visit_widget(
               [&](const auto& w) -> Node::Widget {
                   // Widgets that carry messages provide lower(d). The type it returns picks the
                   // Node alternative, which stored_t boxes when Node::Widget holds that kind in
                   // an Indirect.
                   if constexpr (requires { w.lower(d); }) {
                       using Lowered = decltype(w.lower(d));
                       return Node::Widget(std::in_place_type<stored_t<Node::Widget, Lowered>>, w.lower(d));
                   } else {
                       using W = std::decay_t<decltype(w)>;
                       return Node::Widget(std::in_place_type<stored_t<Node::Widget, W>>, w);
                   }
               },
               e.widget()),
           {},
           e.id(),
           {},
           {}};
    // Built bottom-up: each child is fully lowered and resolved before the parent's resolve_layout
    // reads its layout lengths.
    n.children.reserve(e.children().size());
    for (const auto& c : e.children()) n.children.push_back(lower_tree(c, d));
    resolve_layout(n);
    return n;
}

}  // namespace detail

// Node::kind() casts the variant index to Kind, so both widget variants must have the same number
// of alternatives.
static_assert(std::variant_size_v<Node::Widget> == std::variant_size_v<Element<int>::Widget>);

// The element as the renderer sees it: every event becomes a closure that calls dispatch(msg).
template <class Msg>
Node lower(const Element<Msg>& element, std::type_identity_t<std::function<void(Msg)>> dispatch) {
    auto d = std::make_shared<const std::function<void(Msg)>>(std::move(dispatch));
    return detail::lower_tree(element, d);
}

}  // namespace velmora::ui
