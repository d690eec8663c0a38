// Compositing effects on the pixels: drop shadows, colour matrices, colour
// transforms, alpha, clip rectangles, the filtered-layer cache and kept
// bitmap-filled drawings.

#include <gtest/gtest.h>

#include "HeadlessStage.hpp"
#include "platform/pixels/BitmapData.hpp"
#include "platform/display/Filters.hpp"
#include "platform/pixels/Geometry.hpp"
#include "platform/pixels/Matrix.hpp"
#include "platform/display/Shape.hpp"
#include "platform/display/Sprite.hpp"

namespace {

using display_testing::colorNear;
using platform::BitmapData;
using platform::ColorMatrixFilter;
using platform::DropShadowFilter;
using platform::make;
using platform::Shape;
using platform::Sprite;

std::shared_ptr<Shape> square(uint32_t rgb, double x, double y, double size = 20) {
    auto s = make<Shape>();
    s->graphics()->beginFill(rgb);
    s->graphics()->drawRect(0, 0, size, size);
    s->setX(x), s->setY(y);
    return s;
}

class DisplayEffects : public display_testing::HeadlessStage {};

TEST_F(DisplayEffects, DropShadowFallsAtItsDistanceAndAngle) {
    struct Case {
        double angle;
        int shadowX, shadowY;  // a pixel in the shadow only
        int clearX, clearY;    // a pixel beside the square on the other side
    } cases[] = {{0, 45, 30, 15, 30}, {90, 30, 45, 30, 15}, {180, 15, 30, 45, 30}, {45, 46, 46, 15, 15}};
    for (const auto& c : cases) {
        open(100, 100);
        auto s = square(0xFF0000, 20, 20);
        s->setFilters({make<DropShadowFilter>(10, c.angle, 0x0000FF, 1.0, 0, 0)});
        stage().addChild(s);
        loop().runFrame();
        EXPECT_TRUE(colorNear(pixel(c.shadowX, c.shadowY), BLUE)) << "angle " << c.angle;
        EXPECT_TRUE(colorNear(pixel(c.clearX, c.clearY), WHITE)) << "angle " << c.angle;
        EXPECT_TRUE(colorNear(pixel(30, 30), RED)) << "the square stays over its shadow";
    }
}

TEST_F(DisplayEffects, DropShadowBlurAlphaAndOptions) {
    auto soft = square(0xFF0000, 20, 20);
    soft->setFilters({make<DropShadowFilter>(4, 45, 0x000000, 0.8, 5, 5)});
    auto hidden = square(0xFF0000, 100, 20);
    hidden->setFilters({make<DropShadowFilter>(10, 0, 0x000000, 1.0, 0, 0, 1, 1, false, false, true)});
    stage().addChild(soft);
    stage().addChild(hidden);
    loop().runFrame();
    // Blurred and 80 % opaque: grey, darker towards the square.
    uint32_t near = pixel(41, 30) & 0xFF, far = pixel(44, 30) & 0xFF;
    EXPECT_LT(near, far);
    EXPECT_GT(near, 0x33u);  // never darker than 20 % white
    EXPECT_LT(far, 0xFFu);
    // hideObject: only the shadow.
    EXPECT_TRUE(colorNear(pixel(105, 30), WHITE));
    EXPECT_TRUE(colorNear(pixel(115, 30), BLACK));
}

TEST_F(DisplayEffects, ColorMatrixTurnsANodeGrey) {
    auto group = make<Sprite>();
    group->addChild(square(0xFF0000, 0, 0));
    group->addChild(square(0x00FF00, 30, 0));
    group->addChild(square(0x808080, 60, 0));
    ColorMatrixFilter::Values grey = {0.33, 0.33, 0.33, 0, 0, 0.33, 0.33, 0.33, 0, 0,
                                      0.33, 0.33, 0.33, 0, 0, 0,    0,    0,    1, 0};
    group->setFilters({make<ColorMatrixFilter>(grey)});
    stage().addChild(group);
    loop().runFrame();
    EXPECT_TRUE(colorNear(pixel(10, 10), 0xFF545454));  // 0.33 × 255 = 84
    EXPECT_TRUE(colorNear(pixel(40, 10), 0xFF545454));
    EXPECT_TRUE(colorNear(pixel(70, 10), 0xFF7F7F7F));
    EXPECT_TRUE(colorNear(pixel(100, 10), WHITE));
    // An empty filter list restores the colours.
    group->setFilters({});
    EXPECT_TRUE(colorNear(pixelAfterFrame(10, 10), RED));
}

TEST_F(DisplayEffects, ColorTransformAndAlphaApplyToChildren) {
    auto group = make<Sprite>();
    group->addChild(square(0xFF0000, 0, 0));
    group->addChild(square(0x0000FF, 30, 0));
    group->setColorTransform(platform::ColorTransform(0, 0, 0, 1, 0, 255, 0, 0));  // solid green
    auto faded = square(0x000000, 0, 50);
    auto holder = make<Sprite>();
    holder->setAlpha(0.5);
    holder->addChild(faded);
    stage().addChild(group);
    stage().addChild(holder);
    loop().runFrame();
    EXPECT_TRUE(colorNear(pixel(10, 10), GREEN));
    EXPECT_TRUE(colorNear(pixel(40, 10), GREEN));
    EXPECT_TRUE(colorNear(pixel(10, 60), 0xFF808080));
    faded->setAlpha(0.5);  // alphas multiply down the tree
    EXPECT_TRUE(colorNear(pixelAfterFrame(10, 60), 0xFFBFBFBF));
}

TEST_F(DisplayEffects, ClipRectangleShowsOnlyItsWindow) {
    auto content = make<Shape>();
    content->graphics()->beginFill(0x0000FF);
    content->graphics()->drawRect(0, 0, 100, 10);
    content->graphics()->beginFill(0xFF0000);
    content->graphics()->drawRect(0, 10, 100, 90);
    auto view = make<Sprite>();
    view->addChild(content);
    view->setX(50), view->setY(50);
    view->setScrollRect(make<platform::Rectangle>(10, 10, 30, 30));
    stage().addChild(view);
    loop().runFrame();
    EXPECT_TRUE(colorNear(pixel(50, 50), RED));  // content (10, 10): below the blue band
    EXPECT_TRUE(colorNear(pixel(79, 79), RED));
    EXPECT_TRUE(colorNear(pixel(80, 70), WHITE));
    EXPECT_TRUE(colorNear(pixel(70, 80), WHITE));
    EXPECT_TRUE(colorNear(pixel(49, 60), WHITE));
    EXPECT_TRUE(colorNear(pixel(60, 49), WHITE));
    // Scrolling up brings the band into the window.
    view->setScrollRect(make<platform::Rectangle>(10, 0, 30, 30));
    EXPECT_TRUE(colorNear(pixelAfterFrame(60, 52), BLUE));
}

TEST_F(DisplayEffects, FilteredLayerIsKeptUntilItsContentChanges) {
    auto button = make<Sprite>();
    auto face = square(0xFF0000, 0, 0);
    button->addChild(face);
    button->setFilters({make<DropShadowFilter>(4, 45, 0, 1.0, 2, 2)});
    stage().addChild(button);
    loop().runFrame();
    const auto& renderer = loop().renderer();
    uint64_t drawn = renderer.layerRenders();
    // Moving and fading keep the layer.
    button->setX(40);
    button->setAlpha(0.999);
    loop().runFrame();
    EXPECT_EQ(renderer.layerRenders(), drawn);
    EXPECT_TRUE(colorNear(pixel(50, 10), RED));
    EXPECT_TRUE(colorNear(pixel(10, 10), WHITE));
    // A change inside redraws it, and the frame shows the change.
    face->graphics()->clear();
    face->graphics()->beginFill(0x00FF00);
    face->graphics()->drawRect(0, 0, 20, 20);
    loop().runFrame();
    EXPECT_EQ(renderer.layerRenders(), drawn + 1);
    EXPECT_TRUE(colorNear(pixel(50, 10), GREEN));
    // A child hidden or moved inside the layer is gone, or shows at its new place.
    face->setVisible(false);
    EXPECT_TRUE(colorNear(pixelAfterFrame(50, 10), WHITE));
    face->setVisible(true);
    face->setX(30);
    EXPECT_TRUE(colorNear(pixelAfterFrame(80, 10), GREEN));
    EXPECT_TRUE(colorNear(pixel(50, 10), WHITE));
    // A hidden node's layer is let go.
    button->setVisible(false);
    loop().runFrame();
    EXPECT_EQ(renderer.cachedLayers(), 0u);
}

TEST_F(DisplayEffects, KeptBitmapFillFollowsPixelsPlacementAndAlpha) {
    // A 2 × 2 image, red left and blue right, enlarged 10 times and repeated.
    auto image = make<BitmapData>(2, 2, false, 0xFFFF0000);
    image->fillRect(platform::Rectangle(1, 0, 1, 2), 0xFF0000FF);
    auto ground = make<Shape>();
    platform::Matrix enlarge(10, 0, 0, 10, 0, 0);
    ground->graphics()->beginBitmapFill(image, &enlarge, true, false);
    ground->graphics()->drawRect(0, 0, 40, 40);
    ground->setX(10), ground->setY(10);
    stage().addChild(ground);
    const auto& renderer = loop().renderer();
    // Whole frames: the fill is kept once two passes drew it alike.
    auto settle = [&] {
        for (int i = 0; i < 3; ++i) {
            loop().forgetFrame();
            loop().runFrame();
        }
    };
    settle();
    ASSERT_EQ(renderer.cachedLayers(), 1u);
    EXPECT_TRUE(colorNear(pixel(15, 15), RED));
    EXPECT_TRUE(colorNear(pixel(25, 15), BLUE));
    EXPECT_TRUE(colorNear(pixel(35, 45), RED));

    // (a) New pixels in the image show at once, and are kept again.
    image->fillRect(platform::Rectangle(0, 0, 1, 2), 0xFF00FF00);
    EXPECT_TRUE(colorNear(pixelAfterFrame(15, 15), GREEN));
    settle();
    EXPECT_EQ(renderer.cachedLayers(), 1u);
    EXPECT_TRUE(colorNear(pixel(15, 15), GREEN));
    EXPECT_TRUE(colorNear(pixel(25, 15), BLUE));

    // (b) Moved, it is drawn at its new place only.
    ground->setX(100);
    EXPECT_TRUE(colorNear(pixelAfterFrame(15, 15), WHITE));
    EXPECT_TRUE(colorNear(pixel(105, 15), GREEN));
    settle();
    EXPECT_TRUE(colorNear(pixel(15, 15), WHITE));
    EXPECT_TRUE(colorNear(pixel(115, 15), BLUE));

    // (c) Half transparent, the stage shows through.
    ground->setAlpha(0.5);
    EXPECT_TRUE(colorNear(pixelAfterFrame(105, 15), 0xFF80FF80));
    settle();
    EXPECT_EQ(renderer.cachedLayers(), 1u);
    EXPECT_TRUE(colorNear(pixel(105, 15), 0xFF80FF80));
    EXPECT_TRUE(colorNear(pixel(115, 15), 0xFF8080FF));

    // Removed, its pixels are let go.
    stage().removeChild(ground);
    EXPECT_TRUE(colorNear(pixelAfterFrame(105, 15), WHITE));
    EXPECT_EQ(renderer.cachedLayers(), 0u);
}

TEST(DisplayFilters, FiltersAreCopiedInAndOut) {
    auto s = make<Shape>();
    auto shadow = make<DropShadowFilter>();
    s->setFilters({shadow});
    shadow->distance = 50;  // the node keeps its own copy
    auto copies = s->filters();
    ASSERT_EQ(copies.size(), 1u);
    auto* kept = dynamic_cast<DropShadowFilter*>(copies[0].get());
    ASSERT_NE(kept, nullptr);
    EXPECT_DOUBLE_EQ(kept->distance, 4);
}

TEST(DisplayFilters, ShadowMarginCoversBlurAndOffset) {
    DropShadowFilter f(10, 0, 0, 1, 0, 0);
    auto m = f.margin();
    EXPECT_EQ(m.right, 10);
    EXPECT_EQ(m.left, 0);
    DropShadowFilter blurred(0, 0, 0, 1, 8, 8, 1, 1);
    EXPECT_GT(blurred.margin().left, 0);
    EXPECT_EQ(blurred.margin().left, blurred.margin().right);
}

}  // namespace
