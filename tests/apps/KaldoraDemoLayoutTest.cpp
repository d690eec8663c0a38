// The gallery's layout page without a window: each box's caption, white on
// the box's colour, is whole at every window shape. A caption longer than
// its box is cut at the box's edge, so its letters would reach the edge.
// (Fitting captions keep 9 pixels or more from both edges at 800 x 600.)

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "RunProgram.hpp"

namespace {

// The boxes' colours (the toolkit theme's palette).
constexpr uint32_t BOXES[] = {0x3BAFDA, 0x434A54, 0xED5565, 0xA0D468, 0x989898};

uint32_t rgbAt(cairo_surface_t* image, int x, int y) {
    const unsigned char* row = cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
    return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
}

// The white of a letter's stroke (the page's light grey is darker).
bool isLetter(uint32_t rgb) { return ((rgb >> 16) & 0xFF) > 240 && ((rgb >> 8) & 0xFF) > 240 && (rgb & 0xFF) > 240; }

struct Span {
    int left = -1, right = -1, top = -1, bottom = -1;
    bool empty() const { return left < 0; }
    void add(int x, int y) {
        if (empty()) left = right = x, top = bottom = y;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
};

Span spanOf(cairo_surface_t* image, const Span& within, bool (*wanted)(uint32_t, uint32_t), uint32_t colour) {
    Span found;
    for (int y = within.top; y <= within.bottom; ++y)
        for (int x = within.left; x <= within.right; ++x)
            if (wanted(rgbAt(image, x, y), colour)) found.add(x, y);
    return found;
}

TEST(KaldoraDemoLayout, EveryBoxShowsItsWholeCaptionAtEveryWindowShape) {
    for (const auto& [width, height] : {std::pair{1136, 640}, {1280, 1024}, {800, 600}, {1920, 1080}}) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        SCOPED_TRACE(size);
        apps_testing::TempDir dir;
        const auto shot = dir.path / "layout.png";
        std::ofstream(dir.path / "layout.txt") << "wait 200\nscreenshot " << shot.string() << "\n";
        auto run = apps_testing::runProgram(
            KALDORA_DEMO_BINARY,
            {"--size", size, "--page", "layout", "--headless", "--script", (dir.path / "layout.txt").string()}, {}, "");
        ASSERT_EQ(run.exitCode, 0) << run.output;
        cairo_surface_t* image = cairo_image_surface_create_from_png(shot.c_str());
        ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
        cairo_surface_flush(image);
        // The page, left of the tabs (220 design units wide at the "minLength" scale).
        const double scale = std::min(width / 1024.0, height / 768.0);
        const Span page{0, static_cast<int>(width - 220 * scale) - 1, 0, height - 1};
        for (const uint32_t colour : BOXES) {
            SCOPED_TRACE(colour);
            const Span box = spanOf(image, page, [](uint32_t p, uint32_t c) { return p == c; }, colour);
            ASSERT_FALSE(box.empty());
            const Span letters = spanOf(image, box, [](uint32_t p, uint32_t) { return isLetter(p); }, 0);
            ASSERT_FALSE(letters.empty()) << "the caption shows";
            // A cut caption keeps only the field's gutter of 2 or 3 pixels.
            EXPECT_GT(letters.left, box.left + 5) << "cut on the left";
            EXPECT_LT(letters.right, box.right - 5) << "cut on the right";
        }
        cairo_surface_destroy(image);
    }
}

}  // namespace
