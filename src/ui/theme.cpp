/*
 * Derives a theme's working colours from its palette using sRGB luminance and WCAG contrast.
 * derive judges the background light or dark by perceived lightness, then darkens or lightens
 * colours away from it and pairs every fill with a text colour through readable. contrasting
 * bisects a mix towards black or white until a contrast ratio is reached.
 */
#include "ui/theme.h"

#include <algorithm>
#include <cmath>

namespace velmora::ui {

namespace {

// Turns a gamma-encoded sRGB channel in 0..1 into linear light: a straight segment near black and
// the 2.4 power curve above it, so 1 maps to 1.
float linear(float channel) {
    return channel <= 0.04045f ? channel / 12.92f : std::pow((channel + 0.055f) / 1.055f, 2.4f);
}

// Green weighs most and blue least; white gives 1 and black gives 0.
float relative_luminance(Color c) {
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

// Away from the background's own brightness: darker on light themes, lighter on dark ones.
Color deviate(Color c, float amount, bool dark) {
    return dark ? lighten(c, amount) : darken(c, amount);
}

Pair pair(Color c, Color text) {
    return {c, readable(c, text)};
}

Shades swatch(Color c, const Palette& p, bool dark) {
    Color strong = dark ? lighten(c, 0.1f) : darken(c, 0.1f);
    return {pair(c, p.text), pair(mix(c, p.background, 0.4f), p.text), pair(strong, p.text)};
}

}  // namespace

float luminance(Color c) {
    // CIE lightness scaled to 0..1, so that 0.5 is the perceived middle grey.
    float y = relative_luminance(c);
    float l = y > 0.008856f ? 116.0f * std::cbrt(y) - 16.0f : 903.3f * y;
    return std::clamp(l / 100.0f, 0.0f, 1.0f);
}

float contrast(Color a, Color b) {
    float la = relative_luminance(a), lb = relative_luminance(b);
    // The 0.05 on each side keeps the ratio finite: white on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

Color readable(Color background, Color text) {
    if (contrast(background, text) >= 4.5f) return text;
    return contrast(background, Color::white()) >= contrast(background, Color::black()) ? Color::white()
                                                                                        : Color::black();
}

Color contrasting(Color c, Color background, float ratio) {
    if (contrast(c, background) >= ratio) return c;
    const Color end = contrast(background, Color::white()) >= contrast(background, Color::black())
                          ? Color::white().with_alpha(c.a)
                          : Color::black().with_alpha(c.a);
    // Even pure white or black falls short of the ratio, so that extreme is the best available
    // result.
    if (contrast(end, background) < ratio) return end;
    float low = 0, high = 1;  // the mix at `high` always reaches the ratio
    // Twenty halvings narrow the mix amount to about a millionth; returning high keeps the result
    // on the side that meets the ratio.
    for (int i = 0; i < 20; ++i) {
        const float mid = (low + high) / 2;
        (contrast(mix(c, end, mid), background) >= ratio ? high : low) = mid;
    }
    return mix(c, end, high);
}

Color darken(Color c, float amount) {
    return mix(c, Color::black().with_alpha(c.a), amount);
}
Color lighten(Color c, float amount) {
    return mix(c, Color::white().with_alpha(c.a), amount);
}

ExtendedPalette ExtendedPalette::derive(const Palette& p) {
    ExtendedPalette e;
    // Under 0.5 the theme counts as dark, which turns every deviate and swatch towards lighter
    // shades.
    e.is_dark = luminance(p.background) < 0.5f;
    const bool dark = e.is_dark;
    auto bg = [&](float amount) { return pair(deviate(p.background, amount, dark), p.text); };
    e.background = {
        pair(p.background, p.text), bg(0.03f), bg(0.07f), bg(0.1f), bg(0.2f), bg(0.3f), bg(0.4f), bg(0.7f)};
    e.primary = swatch(p.primary, p, dark);
    e.secondary = {bg(0.2f), bg(0.1f), bg(0.3f)};
    e.success = swatch(p.success, p, dark);
    e.warning = swatch(p.warning, p, dark);
    e.danger = swatch(p.danger, p, dark);
    return e;
}

Theme Theme::dark() {
    Palette p;
    p.background = rgb8(0x2b, 0x2d, 0x31);
    p.text = rgb(0.9f, 0.9f, 0.9f);
    return Theme("Dark", p);
}

}  // namespace velmora::ui
