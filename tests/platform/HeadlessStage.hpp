#pragma once
// A fixture for display tests: a 200 × 150 headless stage, white, with the
// colours the tests draw in and the pixel comparisons of tests/support.

#include <memory>

#include "HeadlessStageFixture.hpp"
#include "Pixels.hpp"
#include "platform/display/Shape.hpp"
#include "platform/pixels/BitmapData.hpp"

namespace display_testing {

using test_support::colorNear;
using test_support::differences;

// A filled rectangle at (x, y).
inline std::shared_ptr<platform::Shape> rect(uint32_t rgb, double x, double y, double w, double h, double alpha = 1) {
    auto s = platform::make<platform::Shape>();
    s->graphics()->beginFill(rgb, alpha);
    s->graphics()->drawRect(0, 0, w, h);
    s->setX(x), s->setY(y);
    return s;
}

// A 4 × 4 checkerboard of two colours (ARGB), in 2 × 2 squares.
inline std::shared_ptr<platform::BitmapData> checker(uint32_t a, uint32_t b) {
    auto image = platform::make<platform::BitmapData>(4, 4, true, a);
    image->fillRect(platform::Rectangle(0, 0, 2, 2), b);
    image->fillRect(platform::Rectangle(2, 2, 2, 2), b);
    return image;
}

class HeadlessStage : public test_support::HeadlessStageFixture {
protected:
    static constexpr uint32_t WHITE = 0xFFFFFFFF, BLACK = 0xFF000000, RED = 0xFFFF0000, GREEN = 0xFF00FF00,
                              BLUE = 0xFF0000FF;

    void SetUp() override { open(200, 150); }
};

}  // namespace display_testing
