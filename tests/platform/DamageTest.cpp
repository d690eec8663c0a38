// Frames drawn only where they changed: the damaged rectangles of a frame
// hold every pixel that differs from the frame before, and the frame is,
// pixel for pixel, what a fresh renderer draws of the whole stage.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "HeadlessStage.hpp"
#include "platform/display/Bitmap.hpp"
#include "platform/pixels/CairoHandles.hpp"
#include "platform/display/Damage.hpp"
#include "platform/display/Filters.hpp"
#include "platform/pixels/Matrix.hpp"
#include "platform/display/RenderCache.hpp"
#include "platform/display/Renderer.hpp"
#include "platform/display/Sprite.hpp"
#include "platform/pixels/BitmapData.hpp"
#include "platform/pixels/ColorTransform.hpp"
#include "platform/text/TextField.hpp"

namespace {

using display_testing::checker;
using display_testing::differences;
using display_testing::rect;
using platform::Bitmap;
using platform::BitmapData;
using platform::Box;
using platform::DamageRegion;
using platform::make;
using platform::PixelRect;
using platform::Sprite;

// Plain lists of x, y, width and height, which the test framework can compare and print without
// knowing PixelRect.
std::vector<std::vector<int>> asLists(const std::vector<PixelRect>& rects) {
    std::vector<std::vector<int>> lists;
    for (const PixelRect& r : rects) lists.push_back({r.x, r.y, r.width, r.height});
    return lists;
}

TEST(DamageRegionTest, BoxesBecomeWholePixelRectanglesThatDoNotOverlap) {
    // A Box is written as left, top, right, bottom, empty, and the results as x, y, width, height.
    // In the first case 1.5 to 3.1 rounds out to 1 to 4, width 3. In the case with a third box,
    // the long box joins the first into 0 to 25, which now overlaps the one starting at 20, so all
    // three become 0 to 30.
    const struct {
        const char* what;
        std::vector<Box> added;
        std::vector<std::vector<int>> rects;
    } cases[] = {
        {"rounded out", {Box{1.5, 2.2, 3.1, 4.9, false}}, {{1, 2, 3, 3}}},
        {"cut to the frame", {Box{-5, -5, 10, 10, false}}, {{0, 0, 10, 10}}},
        {"inside one already there", {Box{0, 0, 20, 20, false}, Box{5, 5, 10, 10, false}}, {{0, 0, 20, 20}}},
        {"overlapping ones joined", {Box{0, 0, 10, 10, false}, Box{5, 5, 15, 15, false}}, {{0, 0, 15, 15}}},
        {"touching ones kept apart", {Box{0, 0, 10, 10, false}, Box{10, 0, 20, 10, false}}, {{0, 0, 10, 10}, {10, 0, 10, 10}}},
        {"a join that reaches a third",
         {Box{0, 0, 10, 10, false}, Box{20, 0, 30, 10, false}, Box{5, 5, 25, 8, false}},
         {{0, 0, 30, 10}}},
        {"empty, outside, or not a number", {Box{}, Box{200, 200, 210, 210, false}, Box{NAN, 0, 5, 5, false}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DamageRegion region;
        // Sets the size of the frame that boxes are cut to, and has to come before the first
        // add().
        region.reset(100, 100);
        for (const Box& b : c.added) region.add(b);
        EXPECT_EQ(asLists(region.rects()), c.rects);
    }
}

TEST(DamageRegionTest, ManySmallChangesStayAFewRectanglesThatHoldThemAll) {
    DamageRegion region;
    region.reset(1000, 800);
    // A fixed seed, so a failure comes back on the next run.
    std::mt19937 random(3);
    std::uniform_real_distribution<double> place(0, 980), size(1, 20);
    std::vector<Box> added;
    for (int i = 0; i < 200; ++i) {
        const double x = place(random), y = place(random) * 0.8;
        added.push_back(Box{x, y, x + size(random), y + size(random), false});
        region.add(added.back());
    }
    const auto& rects = region.rects();
    EXPECT_LE(rects.size(), DamageRegion::MAX_RECTS);
    for (size_t a = 0; a < rects.size(); ++a)
        for (size_t b = a + 1; b < rects.size(); ++b) {
            const PixelRect &p = rects[a], &q = rects[b];
            // The comparisons are strict, so rectangles that share only an edge do not count as
            // overlapping.
            EXPECT_FALSE(p.x < q.x + q.width && q.x < p.x + p.width && p.y < q.y + q.height && q.y < p.y + p.height)
                << a << " overlaps " << b;
        }
    for (const Box& b : added) {
        // A box counts as held only if one rectangle contains all of it, rounded out to whole
        // pixels. A box split between two rectangles would fail here even if every pixel were
        // covered.
        const bool held = std::any_of(rects.begin(), rects.end(), [&](const PixelRect& r) {
            return r.x <= std::floor(b.left) && r.y <= std::floor(b.top) && r.x + r.width >= std::ceil(b.right) &&
                   r.y + r.height >= std::ceil(b.bottom);
        });
        EXPECT_TRUE(held) << b.left << ", " << b.top;
    }
}

// A field like the game's: the ground three containers down, members that
// bob over each other with their name tags, a shadowed group whose children
// move, and a clip whose child moves across its edge.
class DamagedFrames : public display_testing::HeadlessStage {
protected:
    void SetUp() override {
        // The base class sets up the stage and loop used below, so it goes first.
        HeadlessStage::SetUp();
        auto screen = make<Sprite>(), field = make<Sprite>(), holder = make<Sprite>();
        auto ground = make<platform::Shape>();
        platform::Matrix enlarge(4, 0, 0, 4, 0, 0);
        ground->graphics()->beginBitmapFill(checker(0xFF40A040, 0xFF206020), &enlarge, true, false);
        ground->graphics()->drawRect(0, 0, 200, 150);
        holder->addChild(ground);
        field->addChild(holder);
        for (int i = 0; i < 4; ++i) {
            auto member = make<Bitmap>(checker(0xFFE0C090, 0x00000000));
            member->setScaleX(3), member->setScaleY(3);
            field->addChild(member);
            members.push_back(member);
            auto tag = make<platform::TextField>();
            tag->setAutoSize("left");
            tag->setText(i % 2 ? "火" : "猎");
            field->addChild(tag);
            tags.push_back(tag);
        }
        screen->addChild(field);
        // The shadow falls outside the shapes that cast it, so when `sliding` moves, pixels beyond
        // its own old and new place change as well.
        shadowed = make<Sprite>();
        sliding = rect(0xE0E040, 0, 0, 14, 10);
        shadowed->addChild(sliding);
        shadowed->addChild(rect(0x4040E0, 30, 0, 10, 10, 0.5));
        shadowed->setFilters({make<platform::DropShadowFilter>(5, 45, 0, 0.8, 4, 4, 1, 2)});
        shadowed->setX(100), shadowed->setY(20);
        screen->addChild(shadowed);
        clip = make<Sprite>();
        // The fractions put the clip's edges inside pixels, at x 20.8 and y 100.85, so damage that
        // was not rounded outwards would miss the partly covered ones.
        clip->setX(20.5), clip->setY(100.25);
        clip->setScrollRect(make<platform::Rectangle>(0.3, 0.6, 60.4, 30.2));
        crossing = rect(0xC04080, 0, 5, 12, 12);
        clip->addChild(crossing);
        screen->addChild(clip);
        stage().addChild(screen);
        // Positions are set before the first frame, so each test starts from a stage that has
        // already been drawn once.
        place(0);
        loop().runFrame();
    }
    // Moves the scene to a numbered frame. Members stand 25 apart and swing by up to 10 with
    // different phases, so the gaps between neighbours keep changing, and each tag follows its
    // member.
    void place(int frame) {
        for (size_t i = 0; i < members.size(); ++i) {
            const double x = 30 + 25.0 * double(i) + 10 * std::sin(frame * 0.3 + double(i));
            const double y = 40 + 3 * std::sin(frame * 0.7 + 2.0 * double(i));
            members[i]->setX(x), members[i]->setY(y);
            tags[i]->setX(x - 2), tags[i]->setY(y - 14);
        }
        sliding->setX(frame % 40);
        // Runs from -15 to 72 in steps of 3 and starts over after 30 frames. The 12-pixel shape
        // thus begins wholly left of the clip, crosses it and leaves on the right.
        crossing->setX(-15 + (frame * 3) % 90);
        // Every tenth frame the whole group moves, not just a child. The step adds to the current
        // position, so calling place() twice with the same number does not give the same picture.
        if (frame % 10 == 5) shadowed->setX(shadowed->x() + 1);
    }
    // Draws the stage with a new renderer and an empty cache on a blank surface, so nothing kept
    // from earlier frames can hide a mistake. An empty string means that the two pictures agree.
    std::string againstFresh() {
        platform::RenderCache cache;
        platform::Renderer fresh(cache);
        platform::SurfacePtr surface = platform::imageSurface(stage().windowWidth(), stage().windowHeight());
        fresh.renderStage(stage(), surface.get());
        return differences(loop().frameSurface(), surface.get());
    }
    // A copy of the frame as it is now.
    platform::SurfacePtr copy() {
        platform::SurfacePtr surface = platform::imageSurface(stage().windowWidth(), stage().windowHeight());
        platform::CairoPtr cr(cairo_create(surface.get()));
        cairo_set_source_surface(cr.get(), loop().frameSurface(), 0, 0);
        // SOURCE writes the pixels as they are, alpha included, instead of blending them over the
        // new surface.
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr.get());
        // The context is released before the flush, and the flush comes before pixels are read
        // directly from memory.
        cr.reset();
        cairo_surface_flush(surface.get());
        return surface;
    }
    // Pixels that changed outside the rectangles sent.
    int changedOutside(cairo_surface_t* before, const std::vector<PixelRect>& sent) {
        int count = 0;
        for (int y = 0; y < stage().windowHeight(); ++y)
            for (int x = 0; x < stage().windowWidth(); ++x) {
                if (platform::surfacePixel(before, x, y) == platform::surfacePixel(loop().frameSurface(), x, y))
                    continue;
                const bool inside = std::any_of(sent.begin(), sent.end(), [&](const PixelRect& r) {
                    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
                });
                count += !inside;
            }
        return count;
    }

    std::vector<std::shared_ptr<Bitmap>> members;
    std::vector<std::shared_ptr<platform::TextField>> tags;
    std::shared_ptr<Sprite> shadowed, clip;
    std::shared_ptr<platform::Shape> sliding, crossing;
};

TEST_F(DamagedFrames, EachFrameDrawsAndSendsOnlyWhatChangedAndShowsAllOfIt) {
    const long long whole = 200 * 150;
    for (int frame = 1; frame <= 45; ++frame) {
        SCOPED_TRACE(frame);
        // Has to be taken before runFrame(), since afterwards the earlier picture can no longer be
        // had from the loop.
        platform::SurfacePtr before = copy();
        place(frame);
        loop().runFrame();
        const std::vector<PixelRect>& sent = backend().lastChanged();
        // The first check finds pixels drawn wrongly or left stale, the second finds pixels that
        // changed without being sent. Either could pass while the other fails.
        EXPECT_EQ(againstFresh(), "");
        EXPECT_EQ(changedOutside(before.get(), sent), 0);
        // Only used to measure: the region joins overlapping rectangles, so no pixel is counted
        // twice. The area must stay below half of the 30,000 pixels, or redrawing everything would
        // pass too.
        DamageRegion region;
        region.reset(200, 150);
        for (const PixelRect& r : sent) region.add(Box::of(r.x, r.y, r.width, r.height));
        EXPECT_LT(region.area() * 2, whole) << "a part of the frame";
    }
}

// A panel over the field, its opaque card three containers down, while the
// members bob under it: each change to the card or its holders, and each
// change while it covers, leaves the frame equal to a fresh render, so no
// cover is kept past what made it.
TEST_F(DamagedFrames, ACoverThatComesAndGoesAtDepthLeavesNothingStale) {
    auto panel = make<Sprite>(), frame = make<Sprite>(), card = make<Sprite>();
    auto face = rect(0x303030, 0, 0, 200, 150);
    // Made together and never changed, so their stamps may well be equal.
    auto red = rect(0xE04040, 10, 10, 40, 40), blue = rect(0x4040E0, 30, 30, 40, 40);
    // The face goes in first and lies underneath, covering the whole 200 × 150 stage. Red and blue
    // follow at 1 and 2 and overlap between 30 and 50 both ways.
    card->addChild(face);
    card->addChild(red);
    card->addChild(blue);
    frame->addChild(card);
    panel->addChild(frame);
    stage().addChild(panel);
    // The order matters: the changes act on one scene, and most are undone by the next entry.
    // Swapping the pair puts blue below red without moving or altering either, so only the order
    // of the children shows that their shared square has changed.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"nothing", [] {}},
        {"card fades", [&] { card->setAlpha(0.5); }},
        {"card opaque again", [&] { card->setAlpha(1); }},
        {"face moves aside", [&] { face->setX(30); }},
        {"face back", [&] { face->setX(0); }},
        {"frame shrinks", [&] { frame->setScaleX(0.5); }},
        {"frame whole", [&] { frame->setScaleX(1); }},
        {"face hidden", [&] { face->setVisible(false); }},
        {"face shown", [&] { face->setVisible(true); }},
        {"face taken out", [&] { card->removeChild(face); }},
        {"face put back", [&] { card->addChildAt(face, 0); }},
        {"the overlapping pair swaps", [&] { card->setChildIndex(blue, 1); }},
        {"panel under the field", [&] { stage().setChildIndex(panel, 0); }},
        {"panel over it", [&] { stage().setChildIndex(panel, 1); }},
        {"face tinted", [&] { face->setColorTransform(platform::ColorTransform(1, 0.5, 1)); }},
        {"face plain", [&] { face->setColorTransform(platform::ColorTransform()); }},
    };
    int step = 0;
    for (const auto& [name, change] : changes) {
        // Three frames for each change: the first applies it, and in the next two only the field
        // moves, so a cover wrongly kept or wrongly dropped has time to leave a mark.
        for (int bob = 0; bob < 3; ++bob) {
            SCOPED_TRACE(name);
            if (bob == 0) change();
            // The step never starts over, so the field moves in every frame, also under the
            // covering panel.
            place(++step);
            loop().runFrame();
            EXPECT_EQ(againstFresh(), "");
        }
    }
}

// A picture drawn at whole pixels that bobs by less than one paints the
// same pixels: nothing is drawn or sent until it reaches the next one. Not
// snapped, each step is drawn.
TEST_F(DamagedFrames, APictureBobbingWithinAWholePixelSendsNothing) {
    for (const char* snapping : {"auto", "never"}) {
        SCOPED_TRACE(snapping);
        auto& member = *members[1];
        member.setPixelSnapping(snapping);
        // Draws the member once at a whole pixel with this snapping, so the steps below are
        // measured from a settled frame.
        member.setY(40);
        loop().runFrame();
        int sends = 0, steps = 0;
        // Twenty steps, from 40.1 to 42.0. The limit of 42.05 keeps the last one in despite the
        // rounding error that repeated adding of 0.1 builds up.
        for (double y = 40.1; y < 42.05; y += 0.1, ++steps) {
            // Has to be worked out before setY(), as it compares the new position with the one
            // still set.
            const bool nextPixel = std::lround(y) != std::lround(member.y());
            member.setY(y);
            loop().runFrame();
            const bool sent = !backend().lastChanged().empty();
            sends += sent;
            if (std::string(snapping) == "auto") {
                EXPECT_EQ(sent, nextPixel) << "at y " << y;
            }
            EXPECT_EQ(againstFresh(), "") << "at y " << y;
        }
        // Snapped, the picture moves only where the rounded y goes from 40 to 41 and from 41 to
        // 42, so two frames are sent. Unsnapped, all twenty are.
        EXPECT_EQ(sends, std::string(snapping) == "auto" ? 2 : steps);
    }
}

TEST_F(DamagedFrames, NothingChangedSendsNothingEvenWhenForced) {
    loop().runFrame();
    EXPECT_TRUE(backend().lastChanged().empty());
    // Drops what is known of the last frame, so the next one reports a single rectangle of the
    // full 200 × 150 although nothing on the stage has moved.
    loop().forgetFrame();
    loop().runFrame();
    EXPECT_EQ(asLists(backend().lastChanged()), (std::vector<std::vector<int>>{{0, 0, 200, 150}}))
        << "a new surface gets the whole frame";
}

}  // namespace
