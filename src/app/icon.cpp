/*
 * Draws the 32-pixel window icon in code: pixel picks each pixel's colour from its coordinates,
 * and window_icon_rgba packs those colours row by row, top row first, into RGBA bytes.
 */
#include "app/icon.h"

#include <cmath>

namespace velmora {

namespace {

struct Rgba {
    std::uint8_t r, g, b, a;
};

constexpr Rgba kFrame{0x46, 0x63, 0x75, 0xff};
constexpr Rgba kLight{0xeb, 0xf9, 0xff, 0xff};
constexpr Rgba kDark{0x6e, 0xae, 0xd5, 0xff};
constexpr Rgba kInk{0x1e, 0x2a, 0x33, 0xff};
constexpr Rgba kClear{0, 0, 0, 0};

// Distance of (x, y) from the segment (ax, ay)-(bx, by).
float distance_to_segment(float x, float y, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    // t is the point's projection onto the segment as a fraction of its length; clamping it
    // measures points beyond an end to that end.
    float t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy);
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
}

Rgba pixel(int x, int y) {
    // Pixels in a 3-pixel corner square that lie farther than 3 from the inner corner point are
    // transparent: (0,0) is 4.24 away, while (2,1) is only 2.24.
    const bool corner = (x < 3 || x > 28) && (y < 3 || y > 28) &&
                        std::hypot(x < 3 ? 3 - x : x - 28, y < 3 ? 3 - y : y - 28) > 3;
    if (corner) return kClear;
    const float cx = x + 0.5f, cy = y + 0.5f;
    // A "V" over the four squares.
    if (distance_to_segment(cx, cy, 9, 7, 16, 25) < 2.2f ||
        distance_to_segment(cx, cy, 23, 7, 16, 25) < 2.2f) {
        return kInk;
    }
    // The tests run in order, so the V covers the 4-pixel frame, and the frame covers the squares.
    if (x < 4 || x > 27 || y < 4 || y > 27) return kFrame;
    return ((x < 16) == (y < 16)) ? kLight : kDark;
}

}  // namespace

std::vector<std::uint8_t> window_icon_rgba() {
    std::vector<std::uint8_t> rgba;
    rgba.reserve(kIconSize * kIconSize * 4);
    for (int y = 0; y < kIconSize; ++y) {
        for (int x = 0; x < kIconSize; ++x) {
            const Rgba p = pixel(x, y);
            rgba.insert(rgba.end(), {p.r, p.g, p.b, p.a});
        }
    }
    return rgba;
}

}  // namespace velmora
