#pragma once

#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

namespace velmora::ui {

// A value kept on the heap, with the value's own copies and comparison. A widget tree holds its big
// widget kinds (those that carry messages by value or many fields) this way, so that every node is
// as big as a small widget rather than the biggest one. Only a moved-from box is empty, and it is
// only ever assigned to or destroyed.
template <class T>
class Indirect {
  public:
    Indirect() : value_(std::make_unique<T>()) {}
    Indirect(T value) : value_(std::make_unique<T>(std::move(value))) {}  // NOLINT: a plain value converts
    Indirect(const Indirect& other) : value_(std::make_unique<T>(*other.value_)) {}
    Indirect(Indirect&&) noexcept = default;
    Indirect& operator=(const Indirect& other) {
        if (this != &other) value_ = std::make_unique<T>(*other.value_);
        return *this;
    }
    Indirect& operator=(Indirect&&) noexcept = default;

    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return value_.get(); }
    const T* operator->() const { return value_.get(); }

  private:
    std::unique_ptr<T> value_;
};

// The widget itself, whether a tree holds it by value or boxed.
template <class T>
T& unboxed(T& widget) {
    return widget;
}
template <class T>
const T& unboxed(const T& widget) {
    return widget;
}
template <class T>
T& unboxed(Indirect<T>& widget) {
    return *widget;
}
template <class T>
const T& unboxed(const Indirect<T>& widget) {
    return *widget;
}

namespace detail {

template <class W, class Variant>
struct IsAlternative;
template <class W, class... A>
struct IsAlternative<W, std::variant<A...>> : std::disjunction<std::is_same<W, A>...> {};

}  // namespace detail

// How the widget variant `Variant` stores a widget of type W: as W, or boxed.
template <class Variant, class W>
using stored_t = std::conditional_t<detail::IsAlternative<W, Variant>::value, W, Indirect<W>>;

// The widget of type W in the widget variant `v`, held by value or boxed; null when it holds another.
template <class W, class Variant>
const W* widget_if(const Variant& v) {
    using S = stored_t<Variant, W>;
    const S* stored = std::get_if<S>(&v);
    if constexpr (std::is_same_v<S, W>) {
        return stored;
    } else {
        return stored ? &**stored : nullptr;
    }
}
template <class W, class Variant>
requires(!std::is_const_v<Variant>) W* widget_if(Variant& v) {
    using S = stored_t<Variant, W>;
    S* stored = std::get_if<S>(&v);
    if constexpr (std::is_same_v<S, W>) {
        return stored;
    } else {
        return stored ? &**stored : nullptr;
    }
}

// std::visit over a widget variant that hands boxed widgets to `f` as the widgets themselves.
template <class F, class Variant>
decltype(auto) visit_widget(F&& f, Variant&& v) {
    return std::visit([&f](auto&& stored) -> decltype(auto) { return f(unboxed(stored)); },
                      std::forward<Variant>(v));
}

}  // namespace velmora::ui
