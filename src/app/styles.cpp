/*
 * Assembles the program's named container, button, pick-list and colour styles from private
 * helpers that build the ui structs, with by_brightness choosing a light or dark variant. Most
 * styles use fixed colours and ignore the theme; those that read it take colours from the palette
 * that theme() in app/theme.cpp makes from the board scheme. Button styles take the widget's
 * Status, so hovering or disabling a button can change its look.
 */
#include "app/styles.h"

#include "app/theme.h"

namespace velmora::styles {

namespace {

using ui::Border;
using ui::ButtonStyle;
using ui::Color;
using ui::ContainerStyle;
using ui::rgb;
using ui::rgba;
using ui::Shadow;
using ui::Status;
using ui::Theme;

// Sets only the background; the text colour slot stays empty, and border and shadow default to
// none.
ContainerStyle box(Color background, Border border = {}, Shadow shadow = {}) {
    return {std::nullopt, background, border, shadow};
}

Border border(Color color, float width, ui::Radius radius) {
    return {color, width, radius};
}

// Shadows are always black: shadow(0.2f, 0, 5, 15) is one at alpha 0.2, offset 5 down and blurred
// by 15.
Shadow shadow(float alpha, float dx, float dy, float blur) {
    return {rgba(0, 0, 0, alpha), {dx, dy}, blur};
}

// A flat button: the border is transparent and zero-width, kept only for its corner radius.
ButtonStyle filled(Color background, Color text, float radius) {
    return {background, text, border(Color::transparent(), 0, radius), {}};
}

// Light and dark variants chosen by the theme's brightness.
Color by_brightness(const Theme& t, Color light, Color dark) {
    return is_dark(t) ? dark : light;
}

}  // namespace

ContainerStyle engine_dialog_page(const Theme&) {
    return {Color::white(), rgb(0.08f, 0.1f, 0.14f), {}, {}};
}
ContainerStyle engine_dialog_card(const Theme&) {
    return box(rgba(1, 1, 1, 0.03f), border(rgba(1, 1, 1, 0.08f), 1, 12));
}
ContainerStyle error_box(const Theme&) {
    return box(rgba(0.9f, 0.3f, 0.3f, 0.1f), border({}, 0, 6));
}
ContainerStyle update_card(const Theme& t) {
    return box(Color::white(), border(t.extended_palette().primary.base.color, 1, 15),
               shadow(0.2f, 0, 5, 15));
}
ContainerStyle update_backdrop(const Theme&) {
    return box(rgba(0, 0, 0, 0.7f));
}
ContainerStyle report_background(const Theme& t) {
    return box(t.palette().background);
}
ContainerStyle report_text(const Theme& t) {
    return {t.palette().text, std::nullopt, {}, {}};
}
ContainerStyle report_card(const Theme& t) {
    return {t.palette().text,
            by_brightness(t, rgb(0.95f, 0.96f, 0.98f), rgb(0.12f, 0.14f, 0.16f)),
            border(by_brightness(t, rgb(0.8f, 0.8f, 0.9f), rgb(0.2f, 0.25f, 0.3f)), 1, 10),
            {}};
}
ContainerStyle report_card_style(const Theme& t) {
    return box(by_brightness(t, rgb(0.95f, 0.96f, 0.98f), rgb(0.18f, 0.2f, 0.24f)),
               border(by_brightness(t, rgb(0.9f, 0.9f, 0.9f), rgb(0.25f, 0.28f, 0.32f)), 1, 6));
}
ContainerStyle panel_card(const Theme& t) {
    return {t.palette().text,
            by_brightness(t, rgb(0.98f, 0.98f, 0.98f), rgb(0.15f, 0.17f, 0.2f)),
            border(by_brightness(t, rgb(0.85f, 0.85f, 0.85f), rgb(0.25f, 0.28f, 0.32f)), 1, 8),
            {}};
}
ContainerStyle game_browser_card(const Theme&) {
    return box(rgb(0.96f, 0.97f, 0.98f), border(rgb(0.87f, 0.89f, 0.92f), 1, 8), shadow(0.03f, 0, 2, 5));
}
ContainerStyle game_row(const Theme&) {
    return box(rgb(0.88f, 0.9f, 0.93f), border(rgb(0.8f, 0.82f, 0.85f), 1, 4));
}
ContainerStyle light_card(const Theme&) {
    return box(rgb(0.95f, 0.96f, 0.98f), border(rgb(0.88f, 0.9f, 0.94f), 1, 8));
}
ContainerStyle info_card_blue(const Theme&) {
    return box(rgb(0.92f, 0.96f, 1.0f), border(rgb(0.85f, 0.9f, 0.98f), 1, 12), shadow(0.04f, 0, 4, 8));
}
ContainerStyle info_card_green(const Theme&) {
    return box(rgb(0.94f, 0.98f, 0.94f), border(rgb(0.88f, 0.94f, 0.88f), 1, 12), shadow(0.04f, 0, 4, 8));
}
// The win and loss segments round opposite pairs of corners; the draw segment rounds none.
ContainerStyle wdl_win_segment(const Theme&) {
    return box(rgb(0.15f, 0.55f, 0.25f), border({}, 0, ui::Radius(4, 0, 0, 4)));
}
ContainerStyle wdl_draw_segment(const Theme&) {
    return box(rgb(0.48f, 0.48f, 0.48f));
}
ContainerStyle wdl_loss_segment(const Theme&) {
    return box(rgb(0.78f, 0.18f, 0.18f), border({}, 0, ui::Radius(0, 4, 4, 0)));
}

ButtonStyle install_button(const Theme&, Status) {
    return filled(rgb(0.12f, 0.52f, 0.92f), Color::white(), 8);
}
ButtonStyle report_button(const Theme&, Status) {
    return filled(rgb(0.1f, 0.5f, 0.8f), Color::white(), 6);
}
ButtonStyle close_dashboard_button(const Theme&, Status) {
    return filled(rgb(0.8f, 0.2f, 0.2f), Color::white(), 8);
}
// Hover swaps in a darker blue, as green_button does with green; navy_button and teal_button
// lighten on hover instead.
ButtonStyle blue_button(const Theme&, Status s) {
    return filled(s == Status::Hovered ? rgb(0.2f, 0.46f, 0.7f) : rgb(0.24f, 0.52f, 0.78f), Color::white(),
                  8);
}
ButtonStyle green_button(const Theme&, Status s) {
    return filled(s == Status::Hovered ? rgb(0.34f, 0.56f, 0.25f) : rgb(0.41f, 0.65f, 0.31f), Color::white(),
                  8);
}
ButtonStyle navy_button(const Theme&, Status s) {
    return filled(s == Status::Hovered ? rgb(0.18f, 0.32f, 0.48f) : rgb(0.12f, 0.23f, 0.35f), Color::white(),
                  6);
}
ButtonStyle teal_button(const Theme&, Status s) {
    return filled(s == Status::Hovered ? rgb(0.42f, 0.6f, 0.64f) : rgb(0.35f, 0.52f, 0.55f), Color::white(),
                  6);
}
// The palette's primary comes from the board's light square and its success from the dark square
// (see theme()). So the resting button takes a light-square shade with dark text, and hover takes
// a dark-square shade with white text. Every state keeps a one-pixel border.
ButtonStyle themed_button(const Theme& t, Status s) {
    const auto& p = t.extended_palette();
    const Color dark_text = ui::hex("#2d2d2d");
    switch (s) {
        case Status::Hovered:
            return {p.success.strong.color, Color::white(), border(p.primary.weak.color, 1, 0.3f), {}};
        case Status::Disabled:
            return {p.background.stronger.color, dark_text, border(p.primary.base.color, 1, 0.3f), {}};
        default:
            return {p.primary.base.color, dark_text, border(p.success.strong.color, 1, 0.3f), {}};
    }
}
ButtonStyle light_panel_style(const Theme&, Status) {
    return {ui::hex("#f5f5f5"), ui::hex("#2d2d2d"), {}, {}};
}
ButtonStyle plain_button(const Theme&, Status) {
    return {std::nullopt, Color::black(), {}, {}};
}

ui::ButtonStyleFn move_cell_button(bool black_cell, std::size_t count, std::size_t index, Color text) {
    // With count 5, index 4 marks White's cell (5 == 4 + 1), and index 3 marks Black's (5 == 3 +
    // 2).
    const bool marked = count == index + (black_cell ? 2 : 1);
    // The marking is decided here and captured, so the returned function gives every theme and
    // status the same look.
    return [marked, text](const Theme&, Status) {
        ButtonStyle style{std::nullopt, text, {}, {}};
        if (marked) style.background = rgba(0.5f, 0.7f, 0.3f, 0.15f);
        return style;
    };
}

// At rest the text takes the danger colour, which theme() builds from the scheme's black slot;
// hover turns it white on a strong success fill.
ui::PickListStyle pick_list_field(const Theme& t, Status s) {
    const auto& p = t.extended_palette();
    ui::PickListStyle style;
    const bool hovered = s == Status::Hovered;
    style.background = hovered ? p.success.strong.color : p.primary.base.color;
    style.text_color = hovered ? Color::white() : p.danger.base.color;
    style.placeholder_color = p.success.weak.color;
    style.handle_color = p.success.strong.color;
    style.border = border(p.success.strong.color, 1, 0.3f);
    return style;
}

ui::MenuStyle pick_list_menu(const Theme& t) {
    const auto& p = t.extended_palette();
    ui::MenuStyle style;
    style.background = p.primary.base.color;
    style.text_color = ui::hex("#2d2d2d");
    style.selected_background = p.success.base.color;
    style.selected_text_color = Color::white();
    style.border = border(p.success.strong.color, 1, 4);
    style.shadow = shadow(0.2f, 2, 2, 10);
    return style;
}

// The highlight colour is fixed for light and dark themes alike; only the plain accent follows the
// theme's brightness.
Color report_accent_text(const Theme& t, bool highlight) {
    if (highlight) return rgb(0.8f, 0.5f, 0.1f);
    return by_brightness(t, rgb(0.2f, 0.2f, 0.25f), rgb(0.9f, 0.9f, 0.92f));
}

// failure_text and success_text pass in a fixed red or green; the ratio asked of contrasting is
// 4.5 + 0.1 = 4.6.
Color status_text(Color c, Color behind) {
    // A little beyond the ratio: drawn colours are rounded to whole channel steps.
    return ui::contrasting(c, behind, kTextContrast + 0.1f);
}
Color failure_text(Color behind) {
    return status_text(rgb(0.8f, 0.2f, 0.2f), behind);
}
Color success_text(Color behind) {
    return status_text(rgb(0.1f, 0.55f, 0.1f), behind);
}
// With no background, below shows through unchanged. Otherwise the opaque background is mixed into
// below, weighted by the background's alpha (0.7 for update_backdrop), and the result keeps
// below's alpha.
Color seen_through(const ContainerStyle& style, Color below) {
    if (!style.background) return below;
    return ui::mix(below, style.background->with_alpha(1), style.background->a).with_alpha(below.a);
}

}  // namespace velmora::styles
