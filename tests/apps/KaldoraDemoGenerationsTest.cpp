// The gallery's page of the two toolkit generations without a window: the
// second-generation label and button stay placed inside the first-generation
// box at two window sizes, and the toggle's handlers hear "select" both ways.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RunProgram.hpp"

namespace {

using ::testing::HasSubstr;

constexpr uint32_t PAGE_GRAY = 0xE3E4E8, BOX_BLUE = 0x3BAFDA, LABEL_YELLOW = 0xFFCE54, WHITE = 0xFFFFFF;

// The bounding box of pixels, inclusive; empty when none.
struct Extent {
    int left = -1, top = -1, right = -1, bottom = -1;
    bool empty() const { return left < 0; }
    double centerX() const { return (left + right + 1) / 2.0; }
};

// A screenshot's pixels (0xRRGGBB).
class Screenshot {
public:
    explicit Screenshot(const std::filesystem::path& png) {
        cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
        if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
            cairo_surface_flush(image);
            width_ = cairo_image_surface_get_width(image);
            height_ = cairo_image_surface_get_height(image);
            for (int y = 0; y < height_; ++y) {
                const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(image) +
                                                                    y * cairo_image_surface_get_stride(image));
                for (int x = 0; x < width_; ++x) pixels_.push_back(row[x] & 0xFFFFFF);
            }
        }
        cairo_surface_destroy(image);
    }
    uint32_t at(int x, int y) const { return pixels_.at(static_cast<size_t>(y * width_ + x)); }
    // The pixels of exactly that colour, inside the region when one is given.
    Extent extent(uint32_t rgb, const Extent& within = {}) const {
        Extent e;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                if (!within.empty() && (x < within.left || x > within.right || y < within.top || y > within.bottom))
                    continue;
                if (at(x, y) != rgb) continue;
                if (e.empty()) e = {x, y, x, y};
                e.left = std::min(e.left, x), e.right = std::max(e.right, x);
                e.top = std::min(e.top, y), e.bottom = std::max(e.bottom, y);
            }
        return e;
    }

private:
    int width_ = 0, height_ = 0;
    std::vector<uint32_t> pixels_;
};

// Runs the page at the size with the script; the screenshot is taken last.
apps_testing::ProgramRun runPage(const apps_testing::TempDir& dir, const std::string& size, const std::string& script,
                                 const std::filesystem::path& shot) {
    std::ofstream(dir.path / "script.txt") << "wait 100\n" << script << "screenshot " << shot.string() << "\n";
    return apps_testing::runProgram(
        KALDORA_DEMO_BINARY,
        {"--size", size, "--page", "generations", "--headless", "--script", (dir.path / "script.txt").string()}, {},
        "");
}

TEST(KaldoraDemoGenerations, SecondGenerationControlsStayPlacedInTheFirstGenerationBoxAtEverySize) {
    apps_testing::TempDir dir;
    int boxWidths[2] = {0, 0};
    int i = 0;
    for (const char* size : {"1136x640", "800x900"}) {
        SCOPED_TRACE(size);
        const auto shot = dir.path / (std::string(size) + ".png");
        auto run = runPage(dir, size, "", shot);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const Screenshot png(shot);
        // The page, left of the gallery's tabs, and the box on it.
        const Extent box = png.extent(BOX_BLUE, png.extent(PAGE_GRAY));
        ASSERT_FALSE(box.empty());
        const Extent label = png.extent(LABEL_YELLOW, box), button = png.extent(WHITE, box);
        ASSERT_FALSE(label.empty()) << "the label's background colour shows";
        ASSERT_FALSE(button.empty());
        boxWidths[i++] = box.right - box.left;
        EXPECT_NEAR(label.centerX(), box.centerX(), 1.5);
        EXPECT_NEAR(button.centerX(), box.centerX(), 1.5);
        // The same design distance from the box's top and from its bottom.
        EXPECT_NEAR(label.top - box.top, box.bottom - button.bottom, 2.0);
        EXPECT_GT(label.top, box.top);
        EXPECT_LT(label.bottom, button.top);
    }
    EXPECT_NE(boxWidths[0], boxWidths[1]) << "the box follows the window";
}

TEST(KaldoraDemoGenerations, TheTogglesHandlersBothHearSelectAndTheSelectedSkinIsHalfBright) {
    apps_testing::TempDir dir;
    const auto before = dir.path / "before.png";
    ASSERT_EQ(runPage(dir, "1136x640", "", before).exitCode, 0);
    const Screenshot unselected(before);
    const Extent button =
        unselected.extent(WHITE, unselected.extent(BOX_BLUE, unselected.extent(PAGE_GRAY)));
    ASSERT_FALSE(button.empty());
    // Inside the skin, clear of its outline and its label.
    const int x = button.left + 6, y = button.top + 6;
    const std::string at = std::to_string(x) + " " + std::to_string(y);

    const auto once = dir.path / "once.png";
    auto run = runPage(dir, "1136x640", "click " + at + "\nwait 100\n", once);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("generations select select\n"));
    const uint32_t selected = Screenshot(once).at(x, y);
    for (int shift : {16, 8, 0}) EXPECT_NEAR((selected >> shift) & 0xFF, 255 * 0.5, 1.5);

    run = runPage(dir, "1136x640", "click " + at + "\nwait 100\nclick " + at + "\nwait 100\n", once);
    EXPECT_THAT(run.output, HasSubstr("generations unselect select\n"));
    EXPECT_EQ(Screenshot(once).at(x, y), WHITE);
}

}  // namespace
