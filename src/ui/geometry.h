#pragma once

#include <cstdint>

namespace velmora::ui {

struct Point {
    float x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    float width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

struct Rectangle {
    float x = 0, y = 0, width = 0, height = 0;
    bool contains(Point p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
    bool operator==(const Rectangle&) const = default;
};

// How much room a widget asks for along one axis.
struct Length {
    enum class Kind : std::uint8_t { Shrink, Fill, FillPortion, Fixed };
    Kind kind = Kind::Shrink;
    float value = 0;  // the portion (FillPortion) or the pixels (Fixed)

    constexpr Length() = default;
    constexpr Length(Kind k, float v) : kind(k), value(v) {}
    // A plain number means that many pixels.
    constexpr Length(float px) : kind(Kind::Fixed), value(px) {}  // NOLINT(google-explicit-constructor)
    constexpr Length(double px) : kind(Kind::Fixed), value(static_cast<float>(px)) {}  // NOLINT
    constexpr Length(int px) : kind(Kind::Fixed), value(static_cast<float>(px)) {}     // NOLINT

    constexpr bool is_fill() const { return kind == Kind::Fill || kind == Kind::FillPortion; }
    // The stretch factor among siblings: 0 for lengths that do not fill.
    constexpr int fill_factor() const {
        if (kind == Kind::Fill) return 1;
        if (kind == Kind::FillPortion) return value < 1 ? 1 : static_cast<int>(value);
        return 0;
    }
    bool operator==(const Length&) const = default;
};

inline constexpr Length Fill{Length::Kind::Fill, 1};
inline constexpr Length Shrink{Length::Kind::Shrink, 0};
constexpr Length FillPortion(int n) {
    return {Length::Kind::FillPortion, static_cast<float>(n)};
}
constexpr Length Fixed(float px) {
    return {Length::Kind::Fixed, px};
}

// Space inside a widget's edges, per side.
struct Padding {
    float top = 0, right = 0, bottom = 0, left = 0;

    constexpr Padding() = default;
    constexpr Padding(float all) : top(all), right(all), bottom(all), left(all) {}  // NOLINT
    constexpr Padding(double all) : Padding(static_cast<float>(all)) {}             // NOLINT
    constexpr Padding(int all) : Padding(static_cast<float>(all)) {}                // NOLINT
    constexpr Padding(float vertical, float horizontal)
        : top(vertical), right(horizontal), bottom(vertical), left(horizontal) {}
    constexpr Padding(float t, float r, float b, float l) : top(t), right(r), bottom(b), left(l) {}
    bool operator==(const Padding&) const = default;
};

// Corner radii: top-left, top-right, bottom-right, bottom-left.
struct Radius {
    float top_left = 0, top_right = 0, bottom_right = 0, bottom_left = 0;

    constexpr Radius() = default;
    constexpr Radius(float all)
        : top_left(all), top_right(all), bottom_right(all), bottom_left(all) {}  // NOLINT
    constexpr Radius(float tl, float tr, float br, float bl)
        : top_left(tl), top_right(tr), bottom_right(br), bottom_left(bl) {}
    constexpr bool uniform() const {
        return top_left == top_right && top_right == bottom_right && bottom_right == bottom_left;
    }
    bool operator==(const Radius&) const = default;
};

// Placement along one axis: left/top, centre, right/bottom.
enum class Align : std::uint8_t { Start, Center, End };

}  // namespace velmora::ui
