// What every display offers the animation, whatever shows it.
#pragma once

#include <cstdint>

#include "platform/display.h"

// Whether the display offers what openDisplay is asked for: one page of the screen's size
// at 8 bits, at the display's own refresh rate.
constexpr bool offersPage(std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel, std::int32_t pages,
                          std::int32_t refreshRate) {
    return width == kScreenWidth && height == kScreenHeight && bitsPerPixel == 8 && pages == 1 && refreshRate == 0;
}
