#pragma once

#include "app/view.h"

namespace velmora::test {

// The window sizes a page is checked at: the default and the smallest the window allows.
struct WindowSize {
    float width, height;
};
inline constexpr WindowSize kCheckedSizes[] = {{1010, 680}, {kMinimumWindowWidth, kMinimumWindowHeight}};

}  // namespace velmora::test
