/*
 * Turns the board theme chosen in the settings into colours. A fixed table holds one eight-colour
 * scheme per BoardTheme, theme_palette looks one up, and theme() maps its fields onto the window's
 * ui palette. is_dark reads that palette back so styles can pick light or dark variants.
 */
#include "app/theme.h"

#include <array>

#include "app/app.h"

namespace velmora {

namespace {

using ui::hex;

// Every scheme gets the same fixed values in its white and black slots. The highlight pair uses
// the defaults unless given, and only the Enby entry gives its own.
constexpr ColorScheme scheme(const char* background, const char* text, const char* light, const char* dark,
                             const char* highlight_light = "#cdd26a",
                             const char* highlight_dark = "#aaa23a") {
    return {hex(background),      hex(text),           hex("#ffffff"), hex(light), hex(dark),
            hex(highlight_light), hex(highlight_dark), hex("#000000")};
}

// Indexed by BoardTheme.
constexpr std::array<ColorScheme, 16> kSchemes = {
    scheme("#ffffff", "#000000", "#ebf9ff", "#6eaed5"),                        // Blue
    scheme("#ffffff", "#000000", "#eef0cb", "#88a16f"),                        // Green
    scheme("#ffffff", "#000000", "#f1ddba", "#ba8e6b"),                        // Brown
    scheme("#ffffff", "#000000", "#e9dff2", "#a288bc"),                        // Purple
    scheme("#ffffff", "#000000", "#f9eaf6", "#e6858d"),                        // Red
    scheme("#ffffff", "#000000", "#dee3e6", "#8ca2ad"),                        // Grey
    scheme("#ffffff", "#000000", "#ebebeb", "#9b9b9b"),                        // MonochromeGrey
    scheme("#466375", "#ffffff", "#ebf9ff", "#6eaed5"),                        // BlueDark
    scheme("#57634c", "#ffffff", "#eef0cb", "#88a16f"),                        // GreenDark
    scheme("#746356", "#ffffff", "#f1ddba", "#ba8e6b"),                        // BrownDark
    scheme("#594d65", "#ffffff", "#e9dff2", "#a288bc"),                        // PurpleDark
    scheme("#624040", "#ffffff", "#f9eaf6", "#e6858d"),                        // RedDark
    scheme("#47565c", "#ffffff", "#dee3e6", "#8ca2ad"),                        // GreyDark
    scheme("#5a5a5a", "#ffffff", "#ebebeb", "#9b9b9b"),                        // MonochromeGreyDark
    scheme("#9adffa", "#000000", "#fcfcfc", "#f5b7c3"),                        // Trans
    scheme("#8e65a1", "#000000", "#f6f6f6", "#d3c050", "#ac83bf", "#845b97"),  // Enby
};

}  // namespace

ColorScheme theme_palette(BoardTheme theme) {
    const auto i = static_cast<std::size_t>(theme);
    // A value past the table's 16 entries falls back to the first scheme rather than reading out
    // of range.
    return i < kSchemes.size() ? kSchemes[i] : kSchemes[0];
}

ui::Theme theme(const App& app) {
    const ColorScheme s = theme_palette(app.settings.board_theme);
    ui::Palette palette;
    palette.background = s.background;
    palette.text = s.text;
    // The square colours go into the primary and success slots, which is where the themed buttons
    // and pick lists in styles find them; warning and danger both take the black slot.
    palette.primary = s.light_square;
    palette.success = s.dark_square;
    palette.warning = s.black;
    palette.danger = s.black;
    return ui::Theme("Theme", palette);
}

bool is_dark(const ui::Theme& theme) {
    // Only the red channel is tested: a white background, with red 1.0, counts as light.
    return theme.palette().background.r < 0.5f;
}

}  // namespace velmora
