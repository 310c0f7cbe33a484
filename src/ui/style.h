/*
 * Declares the plain style records each widget kind is drawn with, each with defaults and
 * field-by-field equality, and the function types that compute a style from a Theme and, for
 * widgets that react to input, the current Status. The defaults namespace declares the toolkit's
 * own functions of those types.
 */
#pragma once

#include <functional>
#include <optional>

#include "ui/color.h"
#include "ui/geometry.h"
#include "ui/theme.h"

namespace velmora::ui {

// What the pointer and keyboard are doing to a widget right now.
enum class Status { Active, Hovered, Pressed, Disabled, Focused };

// The defaults are a transparent colour and zero width, so a default border draws nothing visible.
struct Border {
    Color color = Color::transparent();
    float width = 0;
    Radius radius;
    bool operator==(const Border&) const = default;
};

struct Shadow {
    Color color = Color::transparent();
    Point offset;
    float blur_radius = 0;
    // This is true only when the colour is not fully transparent and the shadow is blurred or
    // offset. For example, alpha 0.3 with zero blur and a (0, 0) offset gives false.
    bool visible() const { return color.a > 0 && (blur_radius > 0 || offset.x != 0 || offset.y != 0); }
    bool operator==(const Shadow&) const = default;
};

struct ContainerStyle {
    std::optional<Color> text_color;  // absent: the text colour of the surroundings
    std::optional<Color> background;
    Border border;
    Shadow shadow;
    bool operator==(const ContainerStyle&) const = default;
};

// Unlike ContainerStyle, the text colour here is always set and defaults to black; only the
// background may be absent.
struct ButtonStyle {
    std::optional<Color> background;
    Color text_color = Color::black();
    Border border;
    Shadow shadow;
    bool operator==(const ButtonStyle&) const = default;
};

struct TextInputStyle {
    Color background = Color::white();
    Border border;
    Color placeholder = rgb(0.6f, 0.6f, 0.6f);
    Color value = Color::black();
    // Alpha 0.4 leaves the selected text and the field's background partly showing through the
    // highlight.
    Color selection = rgba(0.37f, 0.49f, 0.89f, 0.4f);
    bool operator==(const TextInputStyle&) const = default;
};

// The closed field of a pick list.
struct PickListStyle {
    Color background = Color::white();
    Color text_color = Color::black();
    Color placeholder_color = rgb(0.6f, 0.6f, 0.6f);
    Color handle_color = Color::black();
    Border border;
    bool operator==(const PickListStyle&) const = default;
};

// The open menu of a pick list.
struct MenuStyle {
    Color background = Color::white();
    Color text_color = Color::black();
    Color selected_background = rgb(0.37f, 0.49f, 0.89f);
    Color selected_text_color = Color::white();
    Border border;
    Shadow shadow;
    bool operator==(const MenuStyle&) const = default;
};

// Checkboxes, radio buttons and togglers: `checked` chooses between the two sets of colours.
struct CheckStyle {
    Color background = Color::white();
    Color checked_background = rgb(0.37f, 0.49f, 0.89f);
    Color mark = Color::white();  // tick, dot or the toggler's knob
    Color checked_mark = Color::white();
    Border border;
    std::optional<Color> text_color;
    bool operator==(const CheckStyle&) const = default;
};

struct SliderStyle {
    Color rail_filled = rgb(0.37f, 0.49f, 0.89f);
    Color rail_empty = rgb(0.85f, 0.85f, 0.85f);
    // The rail is 4 wide, while a handle radius of 7 gives a circle 14 across, so the handle
    // stands out over the rail.
    float rail_width = 4;
    Color handle = rgb(0.37f, 0.49f, 0.89f);
    float handle_radius = 7;
    Border handle_border;
    bool operator==(const SliderStyle&) const = default;
};

struct ProgressBarStyle {
    Color background = rgb(0.85f, 0.85f, 0.85f);
    Color bar = rgb(0.37f, 0.49f, 0.89f);
    Border border;
    bool operator==(const ProgressBarStyle&) const = default;
};

struct RuleStyle {
    Color color = rgb(0.8f, 0.8f, 0.8f);
    // This is the drawn thickness; RuleProps::space sets the room the rule takes, as a separate
    // value.
    float width = 1;
    bool operator==(const RuleStyle&) const = default;
};

struct ScrollableStyle {
    // By default only the scroller is drawn: the rail is transparent, and the scroller darkens
    // from alpha 0.3 to 0.5 on hover.
    Color rail = Color::transparent();
    Color scroller = rgba(0, 0, 0, 0.3f);
    Color scroller_hovered = rgba(0, 0, 0, 0.5f);
    float width = 10;
    bool operator==(const ScrollableStyle&) const = default;
};

using ContainerStyleFn = std::function<ContainerStyle(const Theme&)>;
using ButtonStyleFn = std::function<ButtonStyle(const Theme&, Status)>;
using TextInputStyleFn = std::function<TextInputStyle(const Theme&, Status)>;
using PickListStyleFn = std::function<PickListStyle(const Theme&, Status)>;
using MenuStyleFn = std::function<MenuStyle(const Theme&)>;
using CheckStyleFn = std::function<CheckStyle(const Theme&, Status)>;
using SliderStyleFn = std::function<SliderStyle(const Theme&, Status)>;
using ProgressBarStyleFn = std::function<ProgressBarStyle(const Theme&)>;
using RuleStyleFn = std::function<RuleStyle(const Theme&)>;
using ScrollableStyleFn = std::function<ScrollableStyle(const Theme&, Status)>;

// The toolkit's own looks, used by widgets that were given no style.
namespace defaults {

// These take the theme alone, matching ContainerStyleFn, which has no Status.
ContainerStyle container_transparent(const Theme&);
ContainerStyle rounded_box(const Theme&);   // weak background, radius 2
ContainerStyle bordered_box(const Theme&);  // weak background, strong border
ContainerStyle tooltip(const Theme&);

// Button looks take the Status, matching ButtonStyleFn, so pressed, hovered and disabled buttons
// can be drawn differently.
ButtonStyle button_primary(const Theme&, Status);
ButtonStyle button_secondary(const Theme&, Status);
ButtonStyle button_success(const Theme&, Status);
ButtonStyle button_danger(const Theme&, Status);
ButtonStyle button_text(const Theme&, Status);  // no background: a button that reads like text

TextInputStyle text_input(const Theme&, Status);
PickListStyle pick_list(const Theme&, Status);
// The open menu takes no Status, unlike the closed pick_list field above it.
MenuStyle menu(const Theme&);
CheckStyle checkbox(const Theme&, Status);
CheckStyle radio(const Theme&, Status);
CheckStyle toggler(const Theme&, Status);
SliderStyle slider(const Theme&, Status);
ProgressBarStyle progress_bar(const Theme&);
RuleStyle rule(const Theme&);
ScrollableStyle scrollable(const Theme&, Status);

}  // namespace defaults

}  // namespace velmora::ui
