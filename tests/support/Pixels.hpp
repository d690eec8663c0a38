#pragma once
// Reading and comparing pixels in tests: ARGB words (0xAARRGGBB, as the
// headless backend and BitmapData give them) and whole frames.

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "platform/backends/HeadlessBackend.hpp"

namespace test_support {

inline int channel(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }
inline int alpha(uint32_t argb) { return channel(argb, 24); }
inline int red(uint32_t argb) { return channel(argb, 16); }
inline int green(uint32_t argb) { return channel(argb, 8); }
inline int blue(uint32_t argb) { return channel(argb, 0); }

// Every channel, alpha too, within `tolerance` of the expected one.
inline ::testing::AssertionResult colorNear(uint32_t actual, uint32_t expected, int tolerance = 2) {
    for (int shift : {24, 16, 8, 0}) {
        if (std::abs(channel(actual, shift) - channel(expected, shift)) <= tolerance) continue;
        // One stream for the whole text: a manipulator given to the
        // assertion result alone would not reach the numbers.
        std::ostringstream text;
        text << std::hex << "0x" << actual << " is not within " << std::dec << tolerance << " of 0x" << std::hex
             << expected;
        return ::testing::AssertionFailure() << text.str();
    }
    return ::testing::AssertionSuccess();
}

// The number of pixels where two frames of one size differ, and the first
// of them; empty when they are alike.
inline std::string differences(cairo_surface_t* a, cairo_surface_t* b) {
    const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
    int count = 0;
    std::string first;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t pa = platform::surfacePixel(a, x, y), pb = platform::surfacePixel(b, x, y);
            if (pa == pb) continue;
            if (count++ == 0) {
                char text[96];
                std::snprintf(text, sizeof text, " first at (%d, %d): 0x%08x cached, 0x%08x fresh", x, y, pa, pb);
                first = text;
            }
        }
    return count ? std::to_string(count) + " pixels differ;" + first : "";
}

}  // namespace test_support
