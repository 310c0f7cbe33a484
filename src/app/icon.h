#pragma once

#include <cstdint>
#include <vector>

namespace velmora {

inline constexpr int kIconSize = 32;

// The window icon, kIconSize square, four bytes (RGBA) a pixel.
std::vector<std::uint8_t> window_icon_rgba();

}  // namespace velmora
