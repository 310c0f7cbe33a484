/*
 * Supplies the default style of each widget kind, derived from the theme's palette and its
 * extended palette of weak, base, strong and stronger shades. Functions that take a Status pick
 * shades by interaction state, while containers, menus, progress bars and rules have a single
 * look. The four filled button variants share swatch_button and differ only in the shade set
 * passed to it. Radio marks and slider handles are passed through contrasting with kMarkContrast,
 * so they stay visible against their background.
 */
#include "ui/style.h"

namespace velmora::ui::defaults {

namespace {

// What a mark or a handle needs against its background to be seen (non-text contrast).
constexpr float kMarkContrast = 3.0f;

// Hovered uses the strong shade and Disabled uses the base shade at half alpha. Every other
// status, Pressed included, falls to the base shade.
ButtonStyle swatch_button(Status status, const Shades& s) {
    ButtonStyle style;
    style.border.radius = 2;
    switch (status) {
        case Status::Hovered:
            style.background = s.strong.color;
            style.text_color = s.strong.text;
            break;
        case Status::Disabled:
            style.background = s.base.color.with_alpha(0.5f);
            style.text_color = s.base.text.with_alpha(0.5f);
            break;
        default:
            style.background = s.base.color;
            style.text_color = s.base.text;
    }
    return style;
}

}  // namespace

ContainerStyle container_transparent(const Theme&) {
    // All fields keep their defaults, so nothing is drawn behind the content.
    return {};
}

ContainerStyle rounded_box(const Theme& theme) {
    const auto& bg = theme.extended_palette().background;
    ContainerStyle s;
    s.background = bg.weak.color;
    s.text_color = bg.weak.text;
    s.border.radius = 2;
    return s;
}

ContainerStyle bordered_box(const Theme& theme) {
    // bordered_box builds on rounded_box, and tooltip builds on bordered_box, so a change to
    // rounded_box reaches all three.
    ContainerStyle s = rounded_box(theme);
    s.border.width = 1;
    s.border.color = theme.extended_palette().background.strong.color;
    return s;
}

ContainerStyle tooltip(const Theme& theme) {
    ContainerStyle s = bordered_box(theme);
    s.background = theme.extended_palette().background.base.color;
    return s;
}

// The four filled variants differ only in which shade set of the extended palette they hand to
// swatch_button.
ButtonStyle button_primary(const Theme& t, Status s) {
    return swatch_button(s, t.extended_palette().primary);
}
ButtonStyle button_secondary(const Theme& t, Status s) {
    return swatch_button(s, t.extended_palette().secondary);
}
ButtonStyle button_success(const Theme& t, Status s) {
    return swatch_button(s, t.extended_palette().success);
}
ButtonStyle button_danger(const Theme& t, Status s) {
    return swatch_button(s, t.extended_palette().danger);
}

ButtonStyle button_text(const Theme& theme, Status status) {
    const auto& p = theme.extended_palette();
    ButtonStyle style;
    // A text button has no background. Hovering turns its text the primary strong colour, and
    // disabling halves the alpha of the theme's text colour.
    style.text_color = status == Status::Hovered    ? p.primary.strong.color
                       : status == Status::Disabled ? theme.palette().text.with_alpha(0.5f)
                                                    : theme.palette().text;
    return style;
}

TextInputStyle text_input(const Theme& theme, Status status) {
    const auto& p = theme.extended_palette();
    TextInputStyle s;
    s.background = p.background.base.color;
    s.border = {p.background.strong.color, 1, 2};
    s.placeholder = p.background.strong.color;
    s.value = theme.palette().text;
    s.selection = p.primary.weak.color;
    // Status holds one value, so at most one of these overrides applies. When disabled, the value
    // is drawn in the placeholder colour.
    if (status == Status::Hovered) s.border.color = p.background.base.text;
    if (status == Status::Focused) s.border.color = p.primary.strong.color;
    if (status == Status::Disabled) {
        s.background = p.background.weak.color;
        s.value = s.placeholder;
    }
    return s;
}

PickListStyle pick_list(const Theme& theme, Status status) {
    const auto& p = theme.extended_palette();
    PickListStyle s;
    s.background = p.background.weak.color;
    s.text_color = theme.palette().text;
    s.placeholder_color = p.background.strong.color;
    s.handle_color = theme.palette().text;
    s.border = {p.background.strong.color, 1, 2};
    // Only hovering changes the border. Disabled and focused pick lists look the same as idle
    // ones.
    if (status == Status::Hovered) s.border.color = p.primary.strong.color;
    return s;
}

MenuStyle menu(const Theme& theme) {
    const auto& p = theme.extended_palette();
    MenuStyle s;
    s.background = p.background.weak.color;
    s.text_color = p.background.weak.text;
    s.selected_background = p.primary.strong.color;
    s.selected_text_color = p.primary.strong.text;
    s.border = {p.background.strong.color, 1, 0};
    return s;
}

CheckStyle checkbox(const Theme& theme, Status status) {
    const auto& p = theme.extended_palette();
    CheckStyle s;
    // Hovering changes both the unchecked and the checked fill. The disabled branch below then
    // overrides the fills and the border, but the mark colour stays the same in every status.
    s.background = status == Status::Hovered ? p.background.weak.color : p.background.base.color;
    s.checked_background = status == Status::Hovered ? p.primary.strong.color : p.primary.base.color;
    s.mark = p.primary.base.text;
    s.checked_mark = p.primary.base.text;
    s.border = {p.primary.strong.color, 1, 2};
    if (status == Status::Disabled) {
        s.background = p.background.weak.color;
        s.checked_background = p.background.strong.color;
        s.border.color = p.background.strong.color;
    }
    return s;
}

CheckStyle radio(const Theme& theme, Status status) {
    const auto& p = theme.extended_palette();
    CheckStyle s;
    s.background = status == Status::Hovered ? p.background.weak.color : p.background.base.color;
    // The checked and unchecked fills are the same, so only the mark shows that a radio is
    // selected.
    s.checked_background = s.background;
    // The mark starts from primary strong and is passed to contrasting with kMarkContrast against
    // the radio's own background. Border and mark share this colour.
    const Color mark = contrasting(p.primary.strong.color, s.background, kMarkContrast);
    s.mark = mark;
    s.checked_mark = mark;
    s.border = {mark, 1, 0};
    return s;
}

CheckStyle toggler(const Theme& theme, Status status) {
    const auto& p = theme.extended_palette();
    CheckStyle s;
    s.background = p.background.strong.color;
    s.checked_background = p.primary.strong.color;
    s.mark = p.background.base.color;
    s.checked_mark = p.primary.strong.text;
    if (status == Status::Hovered) {
        // Hovering moves the unchecked track one shade stronger and the checked track to primary
        // base. Disabled is checked after hovering, so its fills always win.
        s.background = p.background.stronger.color;
        s.checked_background = p.primary.base.color;
    }
    if (status == Status::Disabled) {
        s.background = p.background.weak.color;
        s.checked_background = p.background.strong.color;
    }
    return s;
}

SliderStyle slider(const Theme& theme, Status status) {
    const auto& p = theme.extended_palette();
    SliderStyle s;
    s.rail_filled = p.primary.base.color;
    s.rail_empty = p.secondary.base.color;
    // The handle accent is strong while hovered or pressed. It is passed to contrasting against
    // the base background, because the handle sits over the page rather than the rail.
    const Color accent = status == Status::Hovered || status == Status::Pressed ? p.primary.strong.color
                                                                                : p.primary.base.color;
    s.handle = contrasting(accent, p.background.base.color, kMarkContrast);
    return s;
}

ProgressBarStyle progress_bar(const Theme& theme) {
    const auto& p = theme.extended_palette();
    ProgressBarStyle s;
    s.background = p.background.strong.color;
    s.bar = p.primary.base.color;
    s.border.radius = 2;
    return s;
}

RuleStyle rule(const Theme& theme) {
    return {theme.extended_palette().background.strong.color, 1};
}

// Status is ignored. The rail is transparent, so only the scroller is drawn, one shade stronger
// when hovered.
ScrollableStyle scrollable(const Theme& theme, Status) {
    const auto& p = theme.extended_palette();
    ScrollableStyle s;
    s.rail = Color::transparent();
    s.scroller = p.background.strong.color;
    s.scroller_hovered = p.background.stronger.color;
    return s;
}

}  // namespace velmora::ui::defaults
