#pragma once

#include <string>

#include "ui/color.h"

namespace velmora::ui {

// The colours a theme is built from.
struct Palette {
    Color background = Color::white();
    Color text = Color::black();
    Color primary = rgb8(0x5e, 0x7c, 0xe2);
    Color success = rgb8(0x12, 0x66, 0x4f);
    Color warning = rgb8(0xff, 0xc1, 0x4e);
    Color danger = rgb8(0xc3, 0x42, 0x3f);
    bool operator==(const Palette&) const = default;
};

// A colour to fill with and the colour of text drawn on it.
struct Pair {
    Color color;
    Color text;
    bool operator==(const Pair&) const = default;
};

// Shades of the background, from barely different to far from it.
struct BackgroundShades {
    Pair base, weakest, weaker, weak, neutral, strong, stronger, strongest;
    bool operator==(const BackgroundShades&) const = default;
};

struct Shades {
    Pair base, weak, strong;
    bool operator==(const Shades&) const = default;
};

// What widget styles draw with: derived from a Palette once, when the theme is made.
struct ExtendedPalette {
    bool is_dark = false;
    BackgroundShades background;
    Shades primary, secondary, success, warning, danger;
    bool operator==(const ExtendedPalette&) const = default;

    static ExtendedPalette derive(const Palette& p);
};

class Theme {
  public:
    Theme() : Theme("Light", Palette{}) {}
    Theme(std::string name, Palette palette)
        : name_(std::move(name)), palette_(palette), extended_(ExtendedPalette::derive(palette)) {}

    static Theme light() { return Theme(); }
    static Theme dark();

    const std::string& name() const { return name_; }
    const Palette& palette() const { return palette_; }
    const ExtendedPalette& extended_palette() const { return extended_; }
    bool operator==(const Theme& o) const { return name_ == o.name_ && palette_ == o.palette_; }

  private:
    std::string name_;
    Palette palette_;
    ExtendedPalette extended_;
};

// Perceived lightness of a colour, 0 (black) to 1 (white).
float luminance(Color c);
// WCAG contrast ratio between two colours, 1 to 21.
float contrast(Color a, Color b);
// `text` when it reads well on `background`, else black or white, whichever reads better.
Color readable(Color background, Color text);
// `c` moved towards black or white, whichever stands farther from `background`, just far enough to
// reach `ratio`:1 against it (or all the way when it cannot); `c` itself when it already does.
Color contrasting(Color c, Color background, float ratio);
// Moves a colour towards black (amount > 0) or white (amount < 0) keeping its hue.
Color darken(Color c, float amount);
Color lighten(Color c, float amount);

}  // namespace velmora::ui
