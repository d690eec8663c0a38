// The vector drawing surface and bitmaps, checked on the pixels of the
// headless backend's frames.

#include <gtest/gtest.h>

#include "HeadlessStage.hpp"
#include "platform/display/Bitmap.hpp"
#include "platform/pixels/BitmapData.hpp"
#include "platform/pixels/Matrix.hpp"
#include "platform/display/Shape.hpp"
#include "platform/display/Sprite.hpp"

namespace {

using display_testing::colorNear;
using platform::Bitmap;
using platform::BitmapData;
using platform::make;
using platform::Shape;

// Tests build a tree on the fixture's stage, run a frame and then read pixels back; nothing drawn
// can be seen in pixel() before that frame.
class GraphicsRender : public display_testing::HeadlessStage {
protected:
    // The shape joins the stage while still empty, and callers draw into it afterwards through the
    // returned pointer.
    std::shared_ptr<Shape> addShape(double x = 0, double y = 0) {
        auto s = make<Shape>();
        s->setX(x), s->setY(y);
        stage().addChild(s);
        return s;
    }
};

TEST_F(GraphicsRender, RoundedRectangleHasRoundCornersAndStraightEdges) {
    auto s = addShape(10, 10);
    s->graphics()->beginFill(0xFF0000);
    s->graphics()->drawRoundRect(0, 0, 100, 60, 20);  // corner radius 10
    s->graphics()->endFill();
    auto square = addShape(120, 10);
    // This fill is never ended, yet the frame is expected to show it.
    square->graphics()->beginFill(0xFF0000);
    square->graphics()->drawRect(0, 0, 40, 40);
    loop().runFrame();
    // Pixel centres 1.5 px in from a corner lie outside the arc.
    EXPECT_TRUE(colorNear(pixel(11, 11), WHITE));
    EXPECT_TRUE(colorNear(pixel(108, 11), WHITE));
    EXPECT_TRUE(colorNear(pixel(11, 68), WHITE));
    EXPECT_TRUE(colorNear(pixel(108, 68), WHITE));
    // The arc's centre is (20, 20). The pixel centre (15.5, 15.5) is about 6.4 away, within the
    // radius of 10, while (11.5, 11.5) is about 12 away.
    EXPECT_TRUE(colorNear(pixel(15, 15), RED));  // inside the arc
    EXPECT_TRUE(colorNear(pixel(60, 10), RED));  // the straight top edge
    EXPECT_TRUE(colorNear(pixel(10, 40), RED));  // the straight left edge
    EXPECT_TRUE(colorNear(pixel(121, 11), RED));  // a square corner, for contrast
}

TEST_F(GraphicsRender, FillsCloseBackToTheirFirstPointAndCutHoles) {
    auto s = addShape();
    auto g = s->graphics();
    g->beginFill(0x0000FF);
    g->moveTo(10, 10);
    g->lineTo(90, 10);
    g->lineTo(10, 90);  // open: the fill closes it
    g->endFill();
    g->beginFill(0x00FF00);
    g->drawRect(100, 10, 60, 60);
    g->drawRect(115, 25, 30, 30);  // inside the first, same fill: a hole
    g->endFill();
    loop().runFrame();
    // The slanted edge is the line x + y = 100, so (25, 25) lies inside the triangle and (80, 80)
    // beyond it.
    EXPECT_TRUE(colorNear(pixel(25, 25), BLUE));
    EXPECT_TRUE(colorNear(pixel(80, 80), WHITE));
    EXPECT_TRUE(colorNear(pixel(105, 15), GREEN));
    EXPECT_TRUE(colorNear(pixel(130, 40), WHITE));
}

TEST_F(GraphicsRender, FillAlphaLineWidthsAndHairlines) {
    auto s = addShape();
    auto g = s->graphics();
    g->beginFill(0x000000, 0.5);
    g->drawRect(0, 0, 20, 20);
    g->endFill();
    // A line is centred on its path: 6 pixels around y = 50 cover rows 47 to 52.
    g->lineStyle(6, 0xFF0000);
    g->moveTo(30, 50);
    g->lineTo(150, 50);
    // A hairline stays one pixel wide on a node scaled 4 times.
    auto thin = addShape(0, 100);
    thin->setScaleX(4), thin->setScaleY(4);
    thin->graphics()->lineStyle(0, 0x0000FF);
    // On the stage this is 100 + 2.125 × 4 = 108.5, the centre of row 108. The hairline then fills
    // that row alone; on a row boundary it would be spread over two.
    thin->graphics()->moveTo(0, 2.125);
    thin->graphics()->lineTo(30, 2.125);
    loop().runFrame();
    // Half-transparent black over the white stage gives mid grey.
    EXPECT_TRUE(colorNear(pixel(10, 10), 0xFF808080));
    EXPECT_TRUE(colorNear(pixel(60, 47), RED));
    EXPECT_TRUE(colorNear(pixel(60, 52), RED));
    EXPECT_TRUE(colorNear(pixel(60, 44), WHITE));
    EXPECT_TRUE(colorNear(pixel(60, 108), BLUE));
    EXPECT_TRUE(colorNear(pixel(60, 107), WHITE));
    EXPECT_TRUE(colorNear(pixel(60, 109), WHITE));
}

TEST_F(GraphicsRender, NineSliceSkinKeepsItsBorderWhenStretched) {
    // A 100 × 100 skin: a 4-pixel black frame around white.
    auto makeSkin = [this](bool grid, double y) {
        auto skin = addShape(10, y);
        skin->graphics()->beginFill(0x000000);
        skin->graphics()->drawRect(0, 0, 100, 100);
        // Starting a new fill paints the white over the black. Under the same fill the inner
        // rectangle would cut a hole instead.
        skin->graphics()->beginFill(0xFFFFFF);
        skin->graphics()->drawRect(4, 4, 92, 92);
        skin->graphics()->endFill();
        // The grid marks the stretchable middle and leaves 4 pixels on each side that keep their
        // size.
        if (grid) skin->setScale9Grid(make<platform::Rectangle>(4, 4, 92, 92));
        skin->setWidth(300);
        skin->setHeight(60);
        return skin;
    };
    // The skins reach x = 310, past the fixture's 200 pixels, so a larger stage is opened before
    // they are added.
    open(400, 200);
    auto sliced = makeSkin(true, 10);
    auto plain = makeSkin(false, 100);
    loop().runFrame();
    EXPECT_DOUBLE_EQ(sliced->width(), 300);
    // Left and right borders: x 10..13 and 306..309; top and bottom: y 10..13 and 66..69.
    for (int x : {10, 13, 306, 309}) EXPECT_TRUE(colorNear(pixel(x, 40), BLACK)) << "x " << x;
    for (int x : {14, 305, 160}) EXPECT_TRUE(colorNear(pixel(x, 40), WHITE)) << "x " << x;
    for (int y : {10, 13, 66, 69}) EXPECT_TRUE(colorNear(pixel(160, y), BLACK)) << "y " << y;
    for (int y : {14, 65}) EXPECT_TRUE(colorNear(pixel(160, y), WHITE)) << "y " << y;
    EXPECT_TRUE(colorNear(pixel(310, 40), WHITE));
    // Without the grid the frame stretches with the rest: 12 pixels wide at the sides.
    EXPECT_TRUE(colorNear(pixel(20, 130), BLACK));
    // The height shrinks from 100 to 60, so the plain skin's top border is 4 × 0.6 = 2.4 pixels:
    // row 101 is still black and row 103 already white.
    EXPECT_TRUE(colorNear(pixel(160, 101), BLACK));
    EXPECT_TRUE(colorNear(pixel(160, 103), WHITE));
}

std::shared_ptr<BitmapData> checker() {
    // red green / blue black
    auto bmd = make<BitmapData>(2, 2, false, 0xFF000000);
    // Only three pixels are set; (1, 1) keeps the black the image was created with.
    bmd->setPixel32(0, 0, 0xFFFF0000);
    bmd->setPixel32(1, 0, 0xFF00FF00);
    bmd->setPixel32(0, 1, 0xFF0000FF);
    return bmd;
}

TEST_F(GraphicsRender, BitmapFillRepeatsEnlargedFiveTimesWithoutSmoothing) {
    auto s = addShape();
    // Each image pixel covers 5 × 5 on the stage, so the 2 × 2 pattern repeats every 10 pixels.
    platform::Matrix m(5, 0, 0, 5, 0, 0);
    s->graphics()->beginBitmapFill(checker(), &m, true, false);
    s->graphics()->drawRect(0, 0, 40, 40);
    s->graphics()->endFill();
    loop().runFrame();
    // The probes sit on both sides of the colour borders and of the repeat. For (15, 10), 15 / 5 =
    // 3 and 10 / 5 = 2 wrap to image pixel (1, 0), which is green; (40, 39) is just outside the
    // rectangle. They are compared with tolerance 0, so any blending shows up.
    struct Probe {
        int x, y;
        uint32_t color;
    } probes[] = {{0, 0, RED},   {4, 4, RED},   {5, 4, GREEN},  {9, 0, GREEN},  {4, 5, BLUE},
                  {9, 9, BLACK}, {10, 0, RED},  {14, 14, RED},  {15, 10, GREEN}, {39, 39, BLACK},
                  {40, 39, WHITE}};
    for (const auto& p : probes)
        EXPECT_TRUE(colorNear(pixel(p.x, p.y), p.color, 0)) << "at " << p.x << "," << p.y;
}

TEST_F(GraphicsRender, BitmapFillWithoutRepeatExtendsItsEdges) {
    auto s = addShape();
    platform::Matrix m(5, 0, 0, 5, 0, 0);
    s->graphics()->beginBitmapFill(checker(), &m, false, false);
    s->graphics()->drawRect(0, 0, 30, 30);
    loop().runFrame();
    // x = 25 would be column 5 of a two-column image, so the last column carries on: green in the
    // top row. In the same way the bottom row continues downwards as blue.
    EXPECT_TRUE(colorNear(pixel(25, 2), GREEN, 0));
    EXPECT_TRUE(colorNear(pixel(2, 25), BLUE, 0));
}

TEST_F(GraphicsRender, ScaledBitmapIsCrispWithoutSmoothingAndBlendedWith) {
    auto crisp = make<Bitmap>(checker());
    crisp->setScaleX(3), crisp->setScaleY(3);
    auto smooth = make<Bitmap>(checker(), "auto", true);
    // At scale 20 from x = 50 the red and green pixels meet at x = 70, where the blend is probed
    // below.
    smooth->setX(50), smooth->setScaleX(20), smooth->setScaleY(20);
    stage().addChild(crisp);
    stage().addChild(smooth);
    loop().runFrame();
    EXPECT_TRUE(colorNear(pixel(2, 2), RED, 0));
    EXPECT_TRUE(colorNear(pixel(3, 2), GREEN, 0));
    EXPECT_TRUE(colorNear(pixel(2, 3), BLUE, 0));
    // Halfway between the red and the green texel the colours mix.
    uint32_t mid = pixel(70, 5);
    // Unblended red or green would have 0 in one of these channels. The limit is loose because the
    // exact mix depends on the resampling.
    EXPECT_GT((mid >> 16) & 0xFF, 40u);
    EXPECT_GT((mid >> 8) & 0xFF, 40u);
}

TEST_F(GraphicsRender, BitmapShowsNewPixelsAfterItsImageChanges) {
    auto bmd = checker();
    auto pic = make<Bitmap>(bmd);
    pic->setScaleX(4), pic->setScaleY(4);
    stage().addChild(pic);
    EXPECT_TRUE(colorNear(pixelAfterFrame(1, 1), RED, 0));
    // Only the image is touched, not the node showing it, so the change has to reach the next
    // frame through the image.
    bmd->setPixel32(0, 0, 0xFFFFFF00);
    EXPECT_TRUE(colorNear(pixelAfterFrame(1, 1), 0xFFFFFF00, 0));
    // Turned a quarter clockwise about its origin, then moved back into view:
    // drawn through the general path, still unsmoothed.
    pic->setRotation(90);
    // The quarter turn takes (x, y) to (-y, x), which puts the 8 × 8 picture at x from -8 to 0;
    // adding 8 brings it back. The first image pixel is then at the top right, the green one below
    // it and the blue one at the top left.
    pic->setX(8);
    loop().runFrame();
    EXPECT_TRUE(colorNear(pixel(6, 1), 0xFFFFFF00, 0));
    EXPECT_TRUE(colorNear(pixel(6, 5), GREEN, 0));
    EXPECT_TRUE(colorNear(pixel(1, 1), BLUE, 0));
}

TEST_F(GraphicsRender, InvisibleTransparentAndRemovedNodesAreNotDrawn) {
    // The shapes stand 50 apart, so each has its own probe at 10, 60 and 110, and one wrongly
    // drawn is named by its x.
    auto a = addShape(), b = addShape(50), c = addShape(100);
    for (const auto& s : {a, b, c}) {
        s->graphics()->beginFill(0xFF0000);
        s->graphics()->drawRect(0, 0, 40, 40);
    }
    a->setVisible(false);
    b->setAlpha(0);
    // c still holds the shape, so this tests leaving the tree, not destruction.
    stage().removeChild(c);
    loop().runFrame();
    for (int x : {10, 60, 110}) EXPECT_TRUE(colorNear(pixel(x, 10), WHITE)) << "x " << x;
}

TEST_F(GraphicsRender, ClearEmptiesTheDrawing) {
    auto s = addShape();
    s->graphics()->beginFill(0xFF0000);
    s->graphics()->drawRect(0, 0, 40, 40);
    // Shows the drawing in one frame first, so the last check proves that clear() also removes
    // what was already on screen.
    EXPECT_TRUE(colorNear(pixelAfterFrame(10, 10), RED));
    s->graphics()->clear();
    EXPECT_TRUE(s->graphics()->empty());
    // The bounds must collapse with the drawing, measured in the shape's own coordinates.
    EXPECT_TRUE(s->getBounds(s.get())->width == 0);
    EXPECT_TRUE(colorNear(pixelAfterFrame(10, 10), WHITE));
}

TEST_F(GraphicsRender, DrawingADisplayObjectIntoAPixelImage) {
    auto sprite = make<platform::Sprite>();
    sprite->setX(500);  // its own placement does not count
    sprite->graphics()->beginFill(0x00FF00);
    sprite->graphics()->drawRect(0, 0, 4, 4);
    auto target = make<BitmapData>(10, 10, true, 0);
    // Moves the 4 × 4 square to pixels 3 to 6, so (4, 4) is covered and (1, 1) stays transparent.
    platform::Matrix shift(1, 0, 0, 1, 3, 3);
    target->draw(*sprite, &shift);
    EXPECT_EQ(target->getPixel32(4, 4), 0xFF00FF00u);
    EXPECT_EQ(target->getPixel32(1, 1), 0u);
    // Factors of 0 drop the sprite's own colours, alpha keeps its factor of 1, and the offset of
    // 255 supplies full red.
    platform::ColorTransform toRed(0, 0, 0, 1, 255, 0, 0, 0);
    // Without a matrix the square lands at the image's origin despite the sprite's x of 500, so
    // (1, 1) is now covered.
    target->draw(*sprite, nullptr, &toRed);
    EXPECT_EQ(target->getPixel32(1, 1), 0xFFFF0000u);
}

}  // namespace
