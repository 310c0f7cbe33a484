#pragma once

// The toolkit in one include.
#include "ui/color.h"
#include "ui/element.h"
#include "ui/frame.h"
#include "ui/geometry.h"
#include "ui/lower.h"
#include "ui/query.h"
#include "ui/style.h"
#include "ui/theme.h"

// Binds the builders to one message type inside the current namespace, so that view code reads
//     namespace { VELMORA_UI_WIDGETS(ToolbarMessage) }
//     Element toolbar() { return column({text("A"), button("Go").on_press(ToolbarMessage{...})}); }
// A file building views for two message types binds each in a namespace of its own.
#define VELMORA_UI_WIDGETS(Msg)                                                                           \
    using Element = ::velmora::ui::Element<Msg>;                                                          \
    using ::velmora::ui::text;                                                                            \
    using ::velmora::ui::space;                                                                           \
    using ::velmora::ui::horizontal_space;                                                                \
    using ::velmora::ui::vertical_space;                                                                  \
    using ::velmora::ui::horizontal_rule;                                                                 \
    using ::velmora::ui::vertical_rule;                                                                   \
    using ::velmora::ui::progress_bar;                                                                    \
    using ::velmora::ui::svg;                                                                             \
    using ::velmora::ui::image;                                                                           \
    [[maybe_unused]] inline ::velmora::ui::Column<Msg> column(std::vector<Element> c = {}) {              \
        return ::velmora::ui::column<Msg>(std::move(c));                                                  \
    }                                                                                                     \
    [[maybe_unused]] inline ::velmora::ui::Row<Msg> row(std::vector<Element> c = {}) {                    \
        return ::velmora::ui::row<Msg>(std::move(c));                                                     \
    }                                                                                                     \
    [[maybe_unused]] inline ::velmora::ui::Stack<Msg> stack(std::vector<Element> c = {}) {                \
        return ::velmora::ui::stack<Msg>(std::move(c));                                                   \
    }                                                                                                     \
    [[maybe_unused]] inline ::velmora::ui::Container<Msg> container(Element c) {                          \
        return ::velmora::ui::container<Msg>(std::move(c));                                               \
    }                                                                                                     \
    [[maybe_unused]] inline ::velmora::ui::Scrollable<Msg> scrollable(Element c) {                        \
        return ::velmora::ui::scrollable<Msg>(std::move(c));                                              \
    }                                                                                                     \
    [[maybe_unused]] inline ::velmora::ui::VirtualList<Msg> virtual_list(                                 \
        std::size_t count, float row_height, std::function<Element(std::size_t)> row) {                   \
        return ::velmora::ui::virtual_list<Msg>(count, row_height, std::move(row));                       \
    }                                                                                                     \
    [[maybe_unused]] inline ::velmora::ui::Button<Msg> button(Element c) {                                \
        return ::velmora::ui::button<Msg>(std::move(c));                                                  \
    }                                                                                                     \
    [[maybe_unused]] inline ::velmora::ui::Button<Msg> button(std::string label) {                        \
        return ::velmora::ui::button<Msg>(std::move(label));                                              \
    }                                                                                                     \
    [[maybe_unused]] inline ::velmora::ui::Button<Msg> button(const char* label) {                        \
        return ::velmora::ui::button<Msg>(std::string(label));                                            \
    }                                                                                                     \
    [[maybe_unused]] inline ::velmora::ui::TextInput<Msg> text_input(std::string placeholder,             \
                                                                     std::string value) {                 \
        return ::velmora::ui::text_input<Msg>(std::move(placeholder), std::move(value));                  \
    }                                                                                                     \
    [[maybe_unused]] inline ::velmora::ui::TextInput<Msg> text_input(                                     \
        std::string placeholder, ::velmora::runtime::Shared<std::string> value) {                         \
        return ::velmora::ui::text_input<Msg>(std::move(placeholder), std::move(value));                  \
    }                                                                                                     \
    [[maybe_unused]] inline ::velmora::ui::Checkbox<Msg> checkbox(std::string label, bool checked) {      \
        return ::velmora::ui::checkbox<Msg>(std::move(label), checked);                                   \
    }                                                                                                     \
    [[maybe_unused]] inline ::velmora::ui::Toggler<Msg> toggler(std::string label, bool on) {             \
        return ::velmora::ui::toggler<Msg>(std::move(label), on);                                         \
    }                                                                                                     \
    [[maybe_unused]] inline ::velmora::ui::MouseArea<Msg> mouse_area(Element c) {                         \
        return ::velmora::ui::mouse_area<Msg>(std::move(c));                                              \
    }                                                                                                     \
    [[maybe_unused]] inline ::velmora::ui::Tooltip<Msg> tooltip(                                          \
        Element c, Element tip, ::velmora::ui::TooltipPosition p = ::velmora::ui::TooltipPosition::Top) { \
        return ::velmora::ui::tooltip<Msg>(std::move(c), std::move(tip), p);                              \
    }                                                                                                     \
    template <class T, class... A>                                                                        \
    ::velmora::ui::PickList<Msg> pick_list(std::vector<T> options,                                        \
                                           std::optional<std::type_identity_t<T>> selected, A&&... a) {   \
        return ::velmora::ui::pick_list<Msg>(std::move(options), std::move(selected),                     \
                                             std::forward<A>(a)...);                                      \
    }                                                                                                     \
    template <class V, class F>                                                                           \
    ::velmora::ui::Radio<Msg> radio(std::string label, V value,                                           \
                                    std::optional<std::type_identity_t<V>> selected, F on_select) {       \
        return ::velmora::ui::radio<Msg>(std::move(label), std::move(value), std::move(selected),         \
                                         std::move(on_select));                                           \
    }                                                                                                     \
    template <class T, class F>                                                                           \
    ::velmora::ui::Slider<Msg> slider(T min, std::type_identity_t<T> max, std::type_identity_t<T> value,  \
                                      F on_change) {                                                      \
        return ::velmora::ui::slider<Msg>(min, max, value, std::move(on_change));                         \
    }                                                                                                     \
    template <class P>                                                                                    \
    ::velmora::ui::Canvas<Msg> canvas(P program) {                                                        \
        return ::velmora::ui::canvas<Msg>(std::move(program));                                            \
    }
