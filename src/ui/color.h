/*
 * Defines float RGBA colours with constexpr helpers that build them from floats, 8-bit channels or
 * hex text, and that blend two colours channel by channel.
 */
#pragma once

#include <cstdint>
#include <string_view>

namespace velmora::ui {

// An RGBA colour, each channel from 0 to 1.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;

    // Keeps the red, green and blue channels and replaces only alpha.
    constexpr Color with_alpha(float alpha) const { return {r, g, b, alpha}; }
    bool operator==(const Color&) const = default;

    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color transparent() { return {0, 0, 0, 0}; }
};

constexpr Color rgb(float r, float g, float b) {
    return {r, g, b, 1};
}
constexpr Color rgba(float r, float g, float b, float a) {
    return {r, g, b, a};
}
constexpr Color rgb8(std::uint8_t r, std::uint8_t g, std::uint8_t b, float a = 1) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a};
}

namespace detail {
constexpr int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Any other character reads as 0, so bad hex gives darker channels instead of failing.
    return 0;
}
}  // namespace detail

// "#rrggbb" or "#rrggbbaa" (the '#' is optional).
constexpr Color hex(std::string_view text) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    auto byte = [&](std::size_t i) -> std::uint8_t {
        // A pair cut short by the end reads as 0: "#fff" gives red 255, and green and blue 0.
        if (i + 1 >= text.size()) return 0;
        return static_cast<std::uint8_t>(detail::hex_digit(text[i]) * 16 + detail::hex_digit(text[i + 1]));
    };
    Color c = rgb8(byte(0), byte(2), byte(4));
    // Alpha stays at 1 unless there are at least eight digits.
    if (text.size() >= 8) c.a = byte(6) / 255.0f;
    return c;
}

// Linear blend: amount 0 gives `a`, 1 gives `b`.
constexpr Color mix(Color a, Color b, float amount) {
    // amount is not clamped, so 2 goes as far past b as b is from a.
    return {a.r + (b.r - a.r) * amount, a.g + (b.g - a.g) * amount, a.b + (b.b - a.b) * amount,
            a.a + (b.a - a.a) * amount};
}

}  // namespace velmora::ui
