// The loop composites a frame only when something on the stage changed, the
// window was resized or a render pass was asked for.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "HeadlessStage.hpp"
#include "platform/display/Bitmap.hpp"
#include "platform/display/Shape.hpp"
#include "platform/display/Sprite.hpp"
#include "platform/pixels/BitmapData.hpp"

namespace {

using platform::make;

// Every test starts from the same scene, already shown once: a square, a bitmap and a shape filled
// from an image, all under one panel. The two images stay reachable as members so that a test can
// alter their pixels without touching the nodes that show them.
class DrawOnChangeTest : public display_testing::HeadlessStage {
protected:
    void SetUp() override {
        HeadlessStage::SetUp();
        panel = make<platform::Sprite>();
        square = make<platform::Shape>();
        square->graphics()->beginFill(0xFF0000);
        square->graphics()->drawRect(0, 0, 20, 20);
        panel->addChild(square);
        image = make<platform::BitmapData>(8, 8, true, 0xFF0000FF);
        picture = make<platform::Bitmap>(image);
        picture->setX(100);
        panel->addChild(picture);
        fillImage = make<platform::BitmapData>(4, 4, true, 0xFFFF0000);
        tiled = make<platform::Shape>();
        tiled->graphics()->beginBitmapFill(fillImage);
        tiled->graphics()->drawRect(150, 10, 10, 10);
        panel->addChild(tiled);
        stage().addChild(panel);
        // This frame composites the new scene, so each test begins with one composite, one frame
        // and nothing left to draw.
        loop().step(1);
    }
    // Composites over the next frames.
    uint64_t compositesOver(int frames) {
        // The loop's counter keeps running, so the difference to its value before the step is what
        // these frames added.
        const uint64_t before = loop().compositeCount();
        loop().step(frames);
        return loop().compositeCount() - before;
    }

    std::shared_ptr<platform::Sprite> panel;
    std::shared_ptr<platform::Shape> square;
    std::shared_ptr<platform::BitmapData> image;
    std::shared_ptr<platform::Bitmap> picture;
    std::shared_ptr<platform::BitmapData> fillImage;
    std::shared_ptr<platform::Shape> tiled;
};

TEST_F(DrawOnChangeTest, AnIdleStageIsNotComposited) {
    EXPECT_EQ(loop().compositeCount(), 1u);
    EXPECT_EQ(compositesOver(60), 0u);
    // One frame from SetUp plus the 60 stepped here: frames go on being counted while compositing
    // rests.
    EXPECT_EQ(loop().frameCount(), 61u);
    EXPECT_EQ(backend().presentedFrames(), 1u);
}

TEST_F(DrawOnChangeTest, EachKindOfChangeCompositesOnceAndShows) {
    // The rows run in order on one stage and build on each other. The square stays at x 40 after
    // the first row, so the rectangle drawn at 20 in the second lands at 60 and is probed at 61.
    // Hiding the square in the third turns the pixel at 45 from red to white.
    const struct {
        const char* what;
        std::function<void()> change;
        int x, y;
        uint32_t expected;
    } changes[] = {
        {"x of a deep node", [&] { square->setX(40); }, 45, 5, RED},
        {"drawing", [&] { square->graphics()->beginFill(0x00FF00); square->graphics()->drawRect(20, 0, 5, 5); }, 61, 1, GREEN},
        {"visibility", [&] { square->setVisible(false); }, 45, 5, WHITE},
        {"pixels of a shown image", [&] { image->fillRect(platform::Rectangle(0, 0, 8, 8), 0xFF000000); }, 101, 1, BLACK},
        {"pixels of a fill's image", [&] { fillImage->fillRect(platform::Rectangle(0, 0, 4, 4), 0xFF00FF00); }, 151, 11, GREEN},
        {"stage colour", [&] { stage().setColor(0x0000FF); }, 150, 100, BLUE},
        {"a new child", [&] { auto s = make<platform::Shape>(); s->graphics()->beginFill(0xFF0000); s->graphics()->drawRect(150, 120, 4, 4); stage().addChild(s); }, 151, 121, RED},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        c.change();
        // Exactly one over 60 frames proves both halves: the change was noticed, and it was not
        // drawn again on the frames after it.
        EXPECT_EQ(compositesOver(60), 1u);
        EXPECT_TRUE(display_testing::colorNear(pixel(c.x, c.y), c.expected));
    }
}

TEST_F(DrawOnChangeTest, ARenderRequestAndAResizeEachCompositeOnce) {
    // Nothing on the stage differs here, so the composite comes from the request alone.
    stage().invalidate();
    EXPECT_EQ(compositesOver(60), 1u);
    stage().setWindowSize(300, 100);
    EXPECT_EQ(compositesOver(60), 1u);
    EXPECT_EQ(cairo_image_surface_get_width(loop().frameSurface()), 300);
}

TEST_F(DrawOnChangeTest, AForcedFrameIsCompositedAnyway) {
    // Both calls composite an unchanged stage, which gives 3 together with the frame from SetUp.
    loop().runFrame();
    loop().runFrame();
    EXPECT_EQ(loop().compositeCount(), 3u);
}

}  // namespace
