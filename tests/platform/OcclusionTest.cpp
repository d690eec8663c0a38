// What an opaque, axis-aligned node covers wholly is left out of the frame;
// whatever else shows is drawn as before.

#include <gtest/gtest.h>

#include "HeadlessStage.hpp"
#include "platform/display/Bitmap.hpp"
#include "platform/display/Shape.hpp"
#include "platform/display/Sprite.hpp"
#include "platform/pixels/BitmapData.hpp"

namespace {

using display_testing::colorNear;
using display_testing::rect;
using platform::make;
using platform::Shape;
using platform::Sprite;

// Each test lays a cover over the same small scene and checks two things: how many nodes the
// renderer left out, and the colour that a chosen pixel ends up with.
class Occlusion : public display_testing::HeadlessStage {
protected:
    // A game layer of three nodes under a cover made by `cover`.
    void build(const std::shared_ptr<platform::DisplayObject>& cover) {
        auto game = make<Sprite>();
        // This field fills the whole 200 × 150 stage, so green shows wherever the cover leaves a
        // gap. The red square spans 20 to 49 both ways, the blue one 150 to 179 across and 100 to
        // 129 down.
        game->addChild(rect(0x00FF00, 0, 0, 200, 150));
        game->addChild(rect(0xFF0000, 20, 20, 30, 30));
        game->addChild(rect(0x0000FF, 150, 100, 30, 30));
        stage().addChild(game);
        // Added after the game layer, hence drawn above it.
        stage().addChild(cover);
        loop().runFrame();
    }
    // The count is that of the latest frame. A hidden container counts once, without its children,
    // so the whole game layer makes 1. The cast is needed because loop() cannot be called on a
    // const fixture.
    uint64_t covered() const { return const_cast<Occlusion*>(this)->loop().renderer().coveredNodes(); }
};

TEST_F(Occlusion, AFullStagePanelHidesEverythingUnderIt) {
    auto panel = make<Sprite>();
    panel->graphics()->beginFill(0x202020);
    panel->graphics()->drawRect(0, 0, 200, 150);
    panel->addChild(rect(0xFFFFFF, 10, 10, 5, 5));
    build(panel);
    EXPECT_EQ(covered(), 1u) << "the game layer";
    EXPECT_TRUE(colorNear(pixel(100, 75), 0xFF202020));
    EXPECT_TRUE(colorNear(pixel(12, 12), WHITE)) << "the panel's own children still show";
    // Moved by a fraction, its edge column is no longer wholly covered.
    panel->setX(0.5);
    loop().runFrame();
    EXPECT_EQ(covered(), 0u);
    // Half of 0x20 is 0x10 for red and blue; green is the mean of 0x20 and 0xFF, about 0x8F. The
    // tolerance of 3 absorbs rounding in the blend.
    EXPECT_TRUE(colorNear(pixel(0, 75), 0xFF108F10, 3)) << "half panel, half green field";
}

TEST_F(Occlusion, OnlyOpaqueAxisAlignedCoversHide) {
    struct Case {
        const char* what;
        // A function rather than a finished node, so that each cover is built only after its case
        // has opened its stage.
        std::function<std::shared_ptr<platform::DisplayObject>()> cover;
        int x, y;
        // Half black over the red square gives 0x800000. The rotated cover paints its pixel fully
        // black and still must hide nothing, as its edges are off the axes. The narrow one ends at
        // x = 100, so the blue square shows at 160.
        uint32_t expected;
    } cases[] = {
        {"half transparent", [] { return rect(0x000000, 0, 0, 200, 150, 0.5); }, 30, 30, 0xFF800000},
        {"faded node", [] { auto r = rect(0x000000, 0, 0, 200, 150); r->setAlpha(0.5); return r; }, 30, 30, 0xFF800000},
        {"rotated", [] { auto r = rect(0x000000, -100, -100, 400, 400); r->setRotation(1); return r; }, 30, 30, BLACK},
        {"smaller than the stage", [] { return rect(0x000000, 0, 0, 100, 150); }, 160, 110, BLUE},
        {"a transparent image", [] { return make<platform::Bitmap>(make<platform::BitmapData>(200, 150, true, 0x80000000)); }, 30, 30, 0xFF800000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // build() only adds to the stage, so every case needs a new one.
        open(200, 150);
        build(c.cover());
        EXPECT_EQ(covered(), 0u);
        EXPECT_TRUE(colorNear(pixel(c.x, c.y), c.expected));
    }
}

TEST_F(Occlusion, AnOpaqueImageAndANestedCoverHideTheStageAndWhatIsBelow) {
    open(200, 150);
    // A colour found nowhere else in the scene, so any of it showing through the picture would be
    // noticed.
    stage().setColor(0xFF00FF);
    auto picture = make<platform::Bitmap>(make<platform::BitmapData>(200, 150, false, 0xFF336699));
    auto holder = make<Sprite>();
    holder->addChild(picture);
    build(holder);
    EXPECT_EQ(covered(), 1u);
    EXPECT_TRUE(colorNear(pixel(30, 30), 0xFF336699));
    // The picture moved off a corner: the stage colour shows there again.
    picture->setX(10);
    loop().runFrame();
    EXPECT_EQ(covered(), 0u);
    // Columns 0 to 9 are bare now, and what lies there is the game layer's green field, drawn
    // above the stage colour.
    EXPECT_TRUE(colorNear(pixel(5, 5), GREEN));
}

}  // namespace

namespace {

TEST_F(Occlusion, ACoverIsFoundAtAnyDepth) {
    // The game's ground lies three containers down; deeper ones hide as well.
    for (int depth : {1, 3, 6}) {
        SCOPED_TRACE(depth);
        open(200, 150);
        auto ground = rect(0x336699, 0, 0, 200, 150);
        std::shared_ptr<platform::DisplayObject> cover = ground;
        // Each round wraps the result of the last in one more container, so the ground ends up
        // `depth` levels down, with a small white square beside it or its holder at every level.
        for (int i = 0; i < depth; ++i) {
            auto holder = make<Sprite>();
            holder->addChild(cover);
            holder->addChild(rect(0xFFFFFF, 10, 10, 5, 5));  // small: no cover by itself
            cover = holder;
        }
        build(cover);
        // Still 1 at every depth: the holders and the white squares above the ground must not be
        // counted as hidden.
        EXPECT_EQ(covered(), 1u) << "the game layer";
        EXPECT_TRUE(colorNear(pixel(30, 30), 0xFF336699));
    }
}

}  // namespace

namespace {

// Covers are kept on the nodes from one frame to the next; a kept one must
// be given up when what it was worked out under changes, at any depth.
TEST_F(Occlusion, ACoverKeptFromTheLastFrameFollowsWhatChangedAboveAndBesideIt) {
    struct Case {
        const char* what;
        // Runs between two frames, on nodes that have already been drawn once.
        std::function<void(Sprite& outer, Sprite& holder, platform::DisplayObject& ground)> change;
        uint64_t covered;
        int x, y;
        // The moves bare a strip of 10 pixels, seen at (5, 5); the ground at half width ends at x
        // = 100, left of 150. Fading mixes 0x336699 evenly with the red square: (0x33 + 0xFF) / 2
        // = 0x99, 0x66 / 2 = 0x33, 0x99 / 2 = 0x4C.
        uint32_t expected;
    } cases[] = {
        {"the holder moved", [](Sprite&, Sprite& holder, platform::DisplayObject&) { holder.setX(10); }, 0, 5, 5, GREEN},
        {"the outer holder moved", [](Sprite& outer, Sprite&, platform::DisplayObject&) { outer.setY(10); }, 0, 5, 5,
         GREEN},
        {"the outer holder faded", [](Sprite& outer, Sprite&, platform::DisplayObject&) { outer.setAlpha(0.5); }, 0,
         30, 30, 0xFF99334C},  // over the red square
        {"the ground shrank", [](Sprite&, Sprite&, platform::DisplayObject& ground) { ground.setScaleX(0.5); }, 0,
         150, 30, GREEN},
        {"a sibling grew to cover the stage",
         [](Sprite&, Sprite& holder, platform::DisplayObject& ground) {
             // With the ground hidden, only the sibling can be the cover.
             ground.setVisible(false);
             // Child 1 is the white square, added after the ground. Its 5 × 5 pixels become 5 · 40
             // = 200 by 5 · 30 = 150, and at position 0, 0 that is exactly the stage.
             holder.getChildAt(1)->setScaleX(40);
             holder.getChildAt(1)->setScaleY(30);
             holder.getChildAt(1)->setX(0);
             holder.getChildAt(1)->setY(0);
         },
         1, 100, 75, WHITE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open(200, 150);
        auto ground = rect(0x336699, 0, 0, 200, 150);
        auto holder = make<Sprite>();
        holder->addChild(ground);
        holder->addChild(rect(0xFFFFFF, 10, 10, 5, 5));
        auto outer = make<Sprite>();
        outer->addChild(holder);
        build(outer);
        // The first frame must have found the cover; otherwise there is nothing kept for the
        // change to overturn.
        ASSERT_EQ(covered(), 1u);
        c.change(*outer, *holder, *ground);
        loop().runFrame();
        EXPECT_EQ(covered(), c.covered);
        EXPECT_TRUE(colorNear(pixel(c.x, c.y), c.expected)) << std::hex << pixel(c.x, c.y);
    }
}

}  // namespace
