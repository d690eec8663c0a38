// Drawing helpers, judged by the bounds and pixels of what they draw.

#include <gtest/gtest.h>

#include "ketrane/display/Draw.hpp"
#include "platform/core/Reflection.hpp"

namespace {

using ketrane::display::Draw;
using platform::make;

// The pixel at (x, y) of the node drawn into a transparent w × h image.
uint32_t pixelOf(const platform::DisplayObject& node, int x, int y, int w = 200, int h = 200) {
    // The origin is moved to (100, 100) in the image, so with the default size nodes can be probed
    // from -100 to 99 on both axes. Anything not painted reads as 0.
    auto image = make<platform::BitmapData>(w, h, true, 0);
    platform::Matrix m(1, 0, 0, 1, 100, 100);
    image->draw(node, &m);
    return image->getPixel32(x + 100, y + 100);
}

TEST(DrawTest, BoxSpriteDefaultsToAnOpaqueRedSquare) {
    auto box = Draw::getBoxSp();
    EXPECT_EQ(box->width(), 100);
    EXPECT_EQ(box->height(), 100);
    EXPECT_EQ(pixelOf(*box, 50, 50), 0xFFFF0000u);
    auto half = Draw::getBoxSp(100, 100, 0, 0.5);
    const uint32_t p = pixelOf(*half, 50, 50);
    // Half of 255 is not a whole number, so one level either way is accepted.
    EXPECT_NEAR(static_cast<int>(p >> 24), 128, 1) << "half transparent";
    EXPECT_EQ(p & 0xFFFFFF, 0u) << "black";
}

TEST(DrawTest, SectorsRunClockwiseAndAFullTurnIsADisc) {
    auto quarter = Draw::getShape([](platform::Graphics& g) { Draw::sector(g); });
    EXPECT_EQ(pixelOf(*quarter, 40, 40), 0xFFFF0000u) << "between +x and +y, below the x axis on screen";
    EXPECT_EQ(pixelOf(*quarter, 40, -40), 0u);
    // 720 degrees is two turns and must fill the disc just as one would. The probes lie above the
    // x axis, left and right, where the default quarter paints nothing.
    auto disc = Draw::getShape([](platform::Graphics& g) { Draw::sector(g, 0, 720); });
    for (int x : {-60, 60}) EXPECT_EQ(pixelOf(*disc, x, -20), 0xFFFF0000u);
}

TEST(DrawTest, RectPaintsPixelImagesOnlyInsideTheRectangleAndIgnoresNull) {
    auto image = make<platform::BitmapData>(20, 20, true, 0);
    // The rectangle covers pixels 5 to 8, so (9, 9) is the first one outside it. The colour is
    // given without alpha and is painted opaque.
    Draw::rect(platform::Value(image), 5, 5, 4, 4, 0x00FF00);
    EXPECT_EQ(image->getPixel32(6, 6), 0xFF00FF00u);
    EXPECT_EQ(image->getPixel32(4, 4), 0u);
    EXPECT_EQ(image->getPixel32(9, 9), 0u);
    // There is nothing to check afterwards: the call only has to return without failing.
    Draw::rect(platform::Value(nullptr));
}

TEST(DrawTest, GridLinesCoverTheCellsAndNeedASurface) {
    auto shape = make<platform::Shape>();
    shape->graphics()->lineStyle(1, 0);
    // Without sizes the grid measures 100 × 80. The result tells whether there was a surface to
    // draw on.
    EXPECT_TRUE(Draw::gridLines(shape->graphics().get()));
    auto bounds = shape->graphics()->bounds(false);
    EXPECT_EQ(bounds.width(), 100);
    EXPECT_EQ(bounds.height(), 80);
    EXPECT_FALSE(Draw::gridLines(nullptr));
}

TEST(DrawTest, BitmapIsPlacedAtScaledCoordinates) {
    // The scale applies to the position as well as to the picture: (10, 5) at scale 2 lands at
    // (20, 10).
    auto shown = Draw::bitmap(make<platform::BitmapData>(4, 4), 2, 10, 5);
    EXPECT_EQ(shown->x(), 20);
    EXPECT_EQ(shown->y(), 10);
    EXPECT_EQ(shown->scaleX(), 2);
    EXPECT_EQ(Draw::spriteBmp(make<platform::BitmapData>(4, 4))->numChildren(), 1);
}

}  // namespace
