#pragma once

#include "settings/enums.h"
#include "ui/color.h"
#include "ui/theme.h"

namespace velmora {

struct App;

// The eight colours of a board theme.
struct ColorScheme {
    ui::Color background, text, white, light_square, dark_square, highlight_light, highlight_dark, black;
    bool operator==(const ColorScheme&) const = default;
};

ColorScheme theme_palette(BoardTheme theme);

// The window's palette, from the board theme chosen on the settings page (saved or not).
ui::Theme theme(const App& app);

// A theme counts as dark when the red channel of its background is below one half.
bool is_dark(const ui::Theme& theme);

}  // namespace velmora
