// The loop composites a frame only when something on the stage changed where
// it can be seen, or the window was resized; a render pass asked for sends
// its event, and what its listeners change is composited.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "HeadlessStage.hpp"
#include "platform/core/Callback.hpp"
#include "platform/core/Event.hpp"
#include "platform/display/Bitmap.hpp"
#include "platform/display/Shape.hpp"
#include "platform/display/Sprite.hpp"
#include "platform/pixels/BitmapData.hpp"

namespace {

using platform::make;

// Compares how often the loop composites with how often it steps. SetUp builds a panel with a
// drawn square, a bitmap and an image-filled shape, then steps one frame so that the first
// composite is already spent. A test changes something, steps on through compositesOver and reads
// pixels, so that a counted frame is also seen to show the change. The change has to come before
// the call that counts.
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
        // The fill is the only way from the stage to fillImage, so a repaint of that image has to
        // be noticed through this drawing.
        tiled->graphics()->beginBitmapFill(fillImage);
        tiled->graphics()->drawRect(150, 10, 10, 10);
        panel->addChild(tiled);
        stage().addChild(panel);
        loop().step(1);
    }
    // Composites over the next frames.
    uint64_t compositesOver(int frames) {
        // Taken as a difference, so a test need not know how many composites came before.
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

// SetUp stepped one frame, so 60 more make 61 frames, while the composite and presented counts
// both stay at 1.
TEST_F(DrawOnChangeTest, AnIdleStageIsNotComposited) {
    EXPECT_EQ(loop().compositeCount(), 1u);
    EXPECT_EQ(compositesOver(60), 0u);
    EXPECT_EQ(loop().frameCount(), 61u);
    EXPECT_EQ(backend().presentedFrames(), 1u);
}

// The rows share one stage and build on each other. The first moves the square to x 40, so the
// drawing row's rectangle at local x 20 lands on 60 to 65, where pixel 61 finds it, and the
// visibility row looks at pixel 45 again. In another order the expected colours would not hold.
TEST_F(DrawOnChangeTest, EachKindOfChangeCompositesOnceAndShows) {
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
        // One frame composites the change; the other 59 show that it is not taken for a new one
        // again.
        EXPECT_EQ(compositesOver(60), 1u);
        EXPECT_TRUE(display_testing::colorNear(pixel(c.x, c.y), c.expected));
    }
}

TEST_F(DrawOnChangeTest, ARenderPassCompositesWhatItsListenersChangeAndAResizeCompositesOnce) {
    bool move = true;
    // One event moves the square from columns 0 to 20 to columns 5 to 25, so pixel 22 turns red.
    // Were the event sent again on later frames, the square would go on moving and the count would
    // pass 1.
    square->addEventListener(platform::Event::RENDER, platform::Callback::lambda([&] {
                                 if (move) square->setX(square->x() + 5);
                             }));
    stage().invalidate();
    EXPECT_EQ(compositesOver(60), 1u);
    EXPECT_TRUE(display_testing::colorNear(pixel(22, 5), RED));
    move = false;
    stage().invalidate();
    EXPECT_EQ(compositesOver(60), 0u) << "nothing changed";
    stage().setWindowSize(300, 100);
    EXPECT_EQ(compositesOver(60), 1u);
    EXPECT_EQ(cairo_image_surface_get_width(loop().frameSurface()), 300);
}

TEST_F(DrawOnChangeTest, AChangeWhollyUnderAnOpaqueCoverIsNotComposited) {
    // A story panel over the whole stage, its face three containers down.
    auto cover = make<platform::Sprite>();
    std::shared_ptr<platform::Sprite> inner = cover;
    for (int i = 0; i < 2; ++i) {
        auto deeper = make<platform::Sprite>();
        inner->addChild(deeper);
        inner = deeper;
    }
    inner->addChild(display_testing::rect(0x202020, 0, 0, 200, 150));
    stage().addChild(cover);
    EXPECT_EQ(compositesOver(1), 1u);
    const uint64_t presented = backend().presentedFrames();
    const struct {
        const char* what;
        std::function<void()> change;
    } hidden[] = {
        {"a node bobbing", [&] { square->setY(square->y() + 1); }},
        {"an image repainted", [&] { image->fillRect(platform::Rectangle(0, 0, 8, 8), 0xFF000000); }},
        {"a node removed", [&] { panel->removeChild(tiled); }},
        {"a node added", [&] { panel->addChild(display_testing::rect(0x00FF00, 30, 30, 9, 9)); }},
    };
    for (const auto& c : hidden) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_EQ(compositesOver(5), 0u);
        EXPECT_EQ(backend().presentedFrames(), presented) << "nothing sent";
    }
    // The cover moved aside, what changed under it shows; then a change
    // that reaches past its edge by a pixel is drawn.
    square->setY(140);
    EXPECT_EQ(compositesOver(5), 0u) << "still under the cover where it is inside the window";
    // Columns 0 to 49 are now in the open. The square's move to y 140 was never composited, and
    // pixel (10, 145) shows that it was not lost.
    cover->setX(50);
    EXPECT_EQ(compositesOver(5), 1u);
    EXPECT_TRUE(display_testing::colorNear(pixel(10, 145), RED));
    // The square now spans columns 31 to 51 and the cover starts at 50, so pixel 49 is the last
    // column where the square can be seen.
    square->setX(31);
    EXPECT_EQ(compositesOver(5), 1u);
    EXPECT_TRUE(display_testing::colorNear(pixel(49, 145), RED));
}

TEST_F(DrawOnChangeTest, AForcedFrameIsCompositedAnyway) {
    // SetUp's composite and these two make 3: runFrame composites with nothing changed, where step
    // does not.
    loop().runFrame();
    loop().runFrame();
    EXPECT_EQ(loop().compositeCount(), 3u);
}

}  // namespace
