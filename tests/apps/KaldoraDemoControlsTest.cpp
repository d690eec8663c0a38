// The gallery's page of controls without a window: a script types into its
// text input and clicks its three buttons, and the screenshot shows what
// each of them looks like afterwards.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "ControlsPage.hpp"
#include "RunProgram.hpp"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using demo::ControlsLayout;
using L = ControlsLayout;

constexpr uint32_t BLUE = 0x48B7E0;

struct Rgb {
    int r, g, b;
};

class Png {
public:
    explicit Png(const std::filesystem::path& path) : image_(cairo_image_surface_create_from_png(path.c_str())) {}
    ~Png() { cairo_surface_destroy(image_); }
    Png(const Png&) = delete;
    Png& operator=(const Png&) = delete;

    bool ok() const { return cairo_surface_status(image_) == CAIRO_STATUS_SUCCESS; }
    Rgb at(double x, double y) const {
        cairo_surface_flush(image_);
        const unsigned char* row =
            cairo_image_surface_get_data(image_) + static_cast<int>(y) * cairo_image_surface_get_stride(image_);
        const uint32_t p = reinterpret_cast<const uint32_t*>(row)[static_cast<int>(x)];
        return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
    }
    // Columns from x0 to x1 that hold a dark pixel between y0 and y1.
    int darkWidth(double x0, double y0, double x1, double y1) const {
        int left = -1, right = -1;
        for (double y = y0; y < y1; ++y)
            for (double x = x0; x < x1; ++x) {
                Rgb c = at(x, y);
                if (c.r >= 100 || c.g >= 100 || c.b >= 100) continue;
                if (left < 0 || x < left) left = static_cast<int>(x);
                right = std::max(right, static_cast<int>(x));
            }
        return left < 0 ? 0 : right - left + 1;
    }

private:
    cairo_surface_t* image_;
};

// A window shape and its "minLength" scale of the 1024 × 768 design.
struct Shape {
    int width, height;
    double scale() const { return std::min(width / 1024.0, height / 768.0); }
    std::string size() const { return std::to_string(width) + "x" + std::to_string(height); }
};

const Shape SHAPES[] = {{1136, 640}, {1280, 800}, {1280, 1024}, {800, 600}};

// A design point of the page as a stage point in the script.
std::string point(const Shape& shape, double designX, double designY) {
    return std::to_string(designX * shape.scale()) + " " + std::to_string(designY * shape.scale());
}

// Each control is where the layout says at every shape, clear of the tabs
// on the right: a click meant for it reaches it.
TEST(KaldoraDemoControls, AScriptTypesIntoTheInputAndClicksEachKindOfButton) {
    for (const Shape& shape : SHAPES) {
        SCOPED_TRACE(shape.size());
        const double S = shape.scale();
        apps_testing::TempDir dir;
        const auto shot = dir.path / "controls.png";
        const double buttonY = L::BUTTON_TOP + L::BUTTON_HEIGHT / 2;
        auto buttonX = [](int column) { return L::BUTTON_LEFT + column * L::BUTTON_GAP + L::BUTTON_WIDTH / 2; };
        // The first frame lays the page out before anything is clicked.
        std::ofstream(dir.path / "controls.txt") << "wait 100\n"
                                                 << "click " << point(shape, L::INPUT_LEFT + 40, L::INPUT_TOP + 30) << "\n"
                                                 << "type Kaldora原始人abcdef\n"
                                                 << "click " << point(shape, buttonX(0), buttonY) << "\n"
                                                 << "click " << point(shape, buttonX(1), buttonY) << "\n"
                                                 << "click " << point(shape, buttonX(2), buttonY) << "\n"
                                                 << "move 1 " << shape.height - 1 << "\n"
                                                 << "wait 100\n"
                                                 << "screenshot " << shot.string() << "\n";
        auto run = apps_testing::runProgram(KALDORA_DEMO_BINARY,
                                            {"--size", shape.size(), "--page", "controls", "--headless", "--script",
                                             (dir.path / "controls.txt").string()},
                                            {}, "");
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_THAT(run.output, HasSubstr("page controls\n"));
        EXPECT_THAT(run.output, Not(HasSubstr("page layout"))) << "no click fell on a tab";
        EXPECT_THAT(run.output, HasSubstr("controls change Kaldora原始人\n")) << "cut at the limit of ten characters";
        EXPECT_THAT(run.output, HasSubstr("controls click 1\n"));
        EXPECT_THAT(run.output, HasSubstr("controls toggle on\n"));
        EXPECT_THAT(run.output, Not(HasSubstr("disabled")));

        Png png(shot);
        ASSERT_TRUE(png.ok());
        // A point of each button's skin clear of its label.
        const double skinY = (L::BUTTON_TOP + 5) * S;
        auto skinAt = [&](int column) { return png.at((L::BUTTON_LEFT + column * L::BUTTON_GAP + 5) * S, skinY); };
        const Rgb normal = skinAt(0), toggled = skinAt(1), disabled = skinAt(2);
        EXPECT_EQ((normal.r << 16) | (normal.g << 8) | normal.b, static_cast<int>(BLUE));
        EXPECT_NEAR(toggled.r, normal.r * 0.7, 1.5) << "a selected toggle darkens its skin";
        EXPECT_NEAR(toggled.g, normal.g * 0.7, 1.5);
        EXPECT_NEAR(toggled.b, normal.b * 0.7, 1.5);
        EXPECT_NEAR(disabled.r, disabled.g, 2) << "a disabled button is grey";
        EXPECT_NEAR(disabled.g, disabled.b, 2);
        // The typed text shows in the input, in its white box.
        const double inputRight = L::INPUT_LEFT + L::INPUT_WIDTH;
        EXPECT_GT(png.darkWidth((L::INPUT_LEFT + 2) * S, (L::INPUT_TOP + 2) * S, (inputRight - 2) * S,
                                (L::INPUT_TOP + 58) * S),
                  100 * S);
        const Rgb box = png.at((inputRight - 10) * S, (L::INPUT_TOP + 5) * S);
        EXPECT_EQ((box.r << 16) | (box.g << 8) | box.b, 0xFFFFFF);
        // The text area's right edge is left of the tab bar's.
        const Rgb area = png.at((L::AREA_LEFT + L::AREA_WIDTH - 5) * S, (L::AREA_TOP + L::AREA_HEIGHT - 5) * S);
        EXPECT_EQ((area.r << 16) | (area.g << 8) | area.b, 0xFFFFFF);
    }
}

}  // namespace
