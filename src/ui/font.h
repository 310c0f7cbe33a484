#pragma once

#include <cstdint>
#include <string>

namespace velmora::ui {

enum class Weight : std::uint8_t { Normal, Bold };

struct Font {
    std::string family;  // empty: the toolkit's default family
    Weight weight = Weight::Normal;
    bool italic = false;
    bool operator==(const Font&) const = default;
};

// The height of one line of text: a multiple of the text size, or pixels.
struct LineHeight {
    float value = 1.3f;
    bool pixels = false;

    static constexpr LineHeight relative(float factor) { return {factor, false}; }
    static constexpr LineHeight absolute(float px) { return {px, true}; }
    constexpr float resolve(float text_size) const { return pixels ? value : value * text_size; }
    bool operator==(const LineHeight&) const = default;
};

}  // namespace velmora::ui
