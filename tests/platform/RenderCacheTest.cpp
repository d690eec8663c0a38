// The renderer's caches: frames drawn through them match a fresh renderer
// pixel for pixel after every kind of change, and everything kept stays
// within one byte budget, least recently used first out.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "HeadlessStage.hpp"
#include "platform/display/Bitmap.hpp"
#include "platform/pixels/CairoHandles.hpp"
#include "platform/pixels/ColorTransform.hpp"
#include "platform/display/Filters.hpp"
#include "platform/pixels/Matrix.hpp"
#include "platform/display/RenderCache.hpp"
#include "platform/display/Renderer.hpp"
#include "platform/display/ScaledImage.hpp"
#include "platform/display/Shape.hpp"
#include "platform/display/Sprite.hpp"
#include "platform/pixels/BitmapData.hpp"
#include "platform/text/TextField.hpp"

namespace {

using display_testing::checker;
using display_testing::differences;
using display_testing::rect;
using platform::Bitmap;
using platform::BitmapData;
using platform::make;
using platform::RenderCache;
using platform::Shape;
using platform::Sprite;

// Builds one crowded stage and compares what the loop draws through its caches with what a new
// renderer draws from the same nodes. SetUp lays out a clipped bitmap fill, a filtered button with
// nested children, tinted and scaled items and overlapping panels, then settles so that tests
// start with drawings already kept. A test changes a node, runs the loop and calls againstFresh,
// which gives an empty string when the two pictures agree. The nodes are members so that the
// changes can reach them.
class CachedAgainstFresh : public display_testing::HeadlessStage {
protected:
    void SetUp() override {
        HeadlessStage::SetUp();
        // The "background removed" entry of the change table takes out child 0, so this goes in
        // before the other nodes.
        stage().addChild(rect(0x336699, 0, 0, 200, 150));  // hides the stage colour
        // A bitmap fill resting at fractions of a pixel inside a clip whose edges fall between pixels.
        clip = make<Sprite>();
        clip->setX(20.5), clip->setY(10.25);
        clip->setScrollRect(make<platform::Rectangle>(10.3, 5.6, 70.4, 50.2));
        ground = make<Shape>();
        platform::Matrix enlarge(3, 0, 0, 3, 0, 0);
        ground->graphics()->beginBitmapFill(groundImage, &enlarge, true, false);
        ground->graphics()->drawRect(0, 0, 120, 90);
        ground->setX(0.4), ground->setY(0.7);
        clip->addChild(ground);
        stage().addChild(clip);
        // A button with a shadow: a face and a picture inside.
        button = make<Sprite>();
        face = make<Shape>();
        face->graphics()->lineStyle(1, 0);
        face->graphics()->beginFill(0xFFFFFF);
        face->graphics()->drawRoundRect(0, 0, 50, 24, 8);
        button->addChild(face);
        picture = make<Bitmap>(art);
        picture->setScaleX(2), picture->setScaleY(2);
        picture->setX(4), picture->setY(4);
        button->addChild(picture);
        // Deeper in the button: a shape, a bitmap fill and a text.
        inner = make<Sprite>();
        inner->setX(20), inner->setY(2);
        dot = rect(0x0080FF, 0, 0, 6, 6);
        inner->addChild(dot);
        tile = make<Shape>();
        tile->graphics()->beginBitmapFill(tileImage);
        tile->graphics()->drawRect(8, 0, 8, 8);
        inner->addChild(tile);
        caption = make<platform::TextField>();
        caption->setText("火");
        caption->setY(8), caption->setWidth(28), caption->setHeight(16);
        inner->addChild(caption);
        button->addChild(inner);
        // The filter sits on the button, so a change to the face, the picture or anything in inner
        // has to reach the button's filtered drawing, even from two levels down.
        button->setFilters({make<platform::DropShadowFilter>(3, 45, 0, 0.7, 4, 4)});
        button->setX(100), button->setY(100);
        stage().addChild(button);
        tinted = rect(0xFF8000, 150, 10, 30, 30);
        tinted->setColorTransform(platform::ColorTransform(0.5, 1, 1, 1, 0, 40, 0, 0));
        stage().addChild(tinted);
        // These three and the picture inside the button show the same image, so repainting one
        // pixel of art must reach them all. They also share the scale 3 until the table gives
        // sprites[1] another.
        for (int i = 0; i < 3; ++i) {
            auto b = make<Bitmap>(art);
            b->setScaleX(3), b->setScaleY(3);
            b->setX(10 + 30 * i), b->setY(110);
            stage().addChild(b);
            sprites.push_back(b);
        }
        // Starts at x 120 to 190 and y 50 to 95, just above the button at y 100. The table later
        // moves it to 85, 95, where it reaches 155, 140 and covers the 50 × 24 face, by then at
        // 90.4, 100.
        panel = rect(0x202020, 120, 50, 70, 45);
        stage().addChild(panel);
        // A translucent strip over the top 40 rows, crossing the tinted square and part of the
        // clip, until the table sets its alpha to 1 and it hides them there.
        veil = rect(0, 0, 0, 200, 40, 0.3);
        stage().addChild(veil);
        settle();
    }
    // Whole frames, so that kept drawings are kept.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            // Has to come before every runFrame: one call makes just the next frame a whole one.
            loop().forgetFrame();
            loop().runFrame();
        }
    }
    // The reference picture comes from a renderer with its own empty cache, so a stale drawing
    // kept by the loop cannot appear in both pictures. The surface takes the window's present
    // size, which keeps the comparison valid after a resize. The text returned describes the
    // differences and is empty when there are none.
    std::string againstFresh() {
        RenderCache cache;
        platform::Renderer fresh(cache);
        platform::SurfacePtr surface = platform::imageSurface(stage().windowWidth(), stage().windowHeight());
        fresh.renderStage(stage(), surface.get());
        return differences(loop().frameSurface(), surface.get());
    }

    std::shared_ptr<BitmapData> groundImage = checker(0xFF40A040, 0xFF206020);
    // The second colour has zero alpha, so whatever lies beneath shows through half of the
    // checker.
    std::shared_ptr<BitmapData> art = checker(0xFFE0C090, 0x00000000);
    std::shared_ptr<BitmapData> tileImage = checker(0xFF804020, 0xFFFFE000);
    std::shared_ptr<Sprite> clip, button, inner;
    std::shared_ptr<Shape> ground, face, tinted, panel, veil, dot, tile;
    std::shared_ptr<platform::TextField> caption;
    std::shared_ptr<Bitmap> picture;
    std::vector<std::shared_ptr<Bitmap>> sprites;
};

TEST_F(CachedAgainstFresh, EveryKindOfChangeShowsAsAFreshRendererDrawsIt) {
    EXPECT_EQ(againstFresh(), "") << "before any change";
    // The changes add up: none is undone before the next, so the order of the entries matters. The
    // button, for example, is faded while it rests at 90.4, and its filter is removed only after
    // the entries that need one. A new entry must allow for the state left by those above it.
    const struct {
        const char* what;
        std::function<void()> change;
        bool settles;  // the first frames may differ while a layer moves
    } changes[] = {
        {"kept fill moved by a fraction", [&] { ground->setX(1.15); }, false},
        {"kept fill moved by whole pixels", [&] { ground->setY(-3.3); }, false},
        {"clip moved by a fraction", [&] { clip->setX(21.7); }, false},
        {"clip scrolled", [&] { clip->setScrollRect(make<platform::Rectangle>(14.1, 2.2, 60.5, 55.5)); }, false},
        {"fill image repainted", [&] { groundImage->fillRect(platform::Rectangle(0, 0, 1, 4), 0xFFA0A040); }, false},
        {"kept fill half transparent", [&] { ground->setAlpha(0.5); }, false},
        {"kept fill scaled", [&] { ground->setScaleX(1.25); }, false},
        {"filtered button moved by whole pixels", [&] { button->setX(90); }, false},
        {"filtered button moved by a fraction", [&] { button->setX(90.4); }, true},
        {"filtered button faded", [&] { button->setAlpha(0.6); }, false},
        {"child inside the filter changed", [&] { picture->setX(20); }, false},
        {"shape deep inside the filter redrawn", [&] { dot->graphics()->beginFill(0xFF0000); dot->graphics()->drawRect(2, 2, 3, 3); }, false},
        {"shape deep inside the filter moved", [&] { dot->setY(3); }, false},
        {"fill image deep inside the filter repainted", [&] { tileImage->fillRect(platform::Rectangle(0, 0, 4, 2), 0xFF00A0A0); }, false},
        {"text deep inside the filter changed", [&] { caption->setText("猎场"); }, false},
        {"filter changed", [&] { button->setFilters({make<platform::BlurFilter>(3, 3, 2)}); }, false},
        {"filter removed", [&] { button->setFilters({}); }, false},
        {"tint changed", [&] { tinted->setColorTransform(platform::ColorTransform(1, 0, 0, 1, 0, 0, 90, 0)); }, false},
        {"shared image repainted", [&] { art->setPixel32(0, 0, 0xFF0000FF); }, false},
        {"one sprite scaled otherwise", [&] { sprites[1]->setScaleX(2); }, false},
        {"panel moved over the button", [&] { panel->setX(85), panel->setY(95); }, false},
        {"panel hidden", [&] { panel->setVisible(false); }, false},
        {"veil made opaque over the top", [&] { veil->setAlpha(1); }, false},
        {"background removed", [&] { stage().removeChildAt(0); }, false},
        {"stage colour", [&] { stage().setColor(0x00FF00); }, false},
        {"children reordered", [&] { stage().setChildIndex(clip, stage().numChildren() - 1); }, false},
        {"clip rotated", [&] { clip->setRotation(10); }, false},
        {"window resized", [&] { stage().setWindowSize(180, 140); }, false},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        c.change();
        for (int frame = 0; frame < 3; ++frame) {
            // No forgetFrame here, unlike in settle: the frame right after a change has to be
            // right without being forced to redraw whole.
            loop().runFrame();
            // An entry that settles is compared on its third frame alone; the others must match
            // from the first.
            if (!c.settles || frame == 2) {
                EXPECT_EQ(againstFresh(), "") << "frame " << frame << " after the change";
            }
        }
    }
}

TEST_F(CachedAgainstFresh, AChangeOfSomeChildrenRefiltersOnlyAroundThem) {
    // A shadowed panel with a badge and a picture: moving the badge
    // re-filters around it; a change of the panel's own drawing, all of it.
    auto card = make<Sprite>();
    card->graphics()->beginFill(0xC0A080);
    card->graphics()->drawRect(0, 0, 150, 100);
    auto badge = rect(0x800000, 10, 10, 12, 12);
    card->addChild(badge);
    card->addChild(make<Bitmap>(art));
    card->setFilters({make<platform::DropShadowFilter>(4, 60, 0, 0.8, 3, 3, 1, 2)});
    card->setX(20.25), card->setY(15);
    stage().addChild(card);
    settle();
    const auto& renderer = loop().renderer();
    // Read after settle, so that the first drawing of the card is not counted.
    const uint64_t whole = renderer.layerRenders(), parts = renderer.layerPartRenders();
    // The badge is 12 wide and goes from 10 to 30, so both 10 to 22, which it leaves, and 30 to
    // 42, which it enters, need filtering again. That still counts as one partial render.
    badge->setX(30);
    loop().runFrame();
    EXPECT_EQ(renderer.layerPartRenders(), parts + 1);
    EXPECT_EQ(againstFresh(), "");
    badge->setVisible(false);
    loop().runFrame();
    EXPECT_EQ(renderer.layerPartRenders(), parts + 2);
    EXPECT_EQ(againstFresh(), "");
    card->graphics()->beginFill(0x2040A0);
    card->graphics()->drawRect(100, 60, 40, 30);
    loop().runFrame();
    EXPECT_EQ(renderer.layerPartRenders(), parts + 2);
    // Partial renders count here too: two for the badge and one whole render for the card's own
    // drawing make three, while the partial count stays at two.
    EXPECT_EQ(renderer.layerRenders(), whole + 3);
    EXPECT_EQ(againstFresh(), "");
}

TEST_F(CachedAgainstFresh, AChildChangedUnderALongShadowRefiltersAllTheShadowItMoves) {
    // Nothing opaque under the children: the shadow has their shape, and
    // reaches 12 px down and right of them (distance 8, blur 4 twice).
    auto group = make<Sprite>();
    auto square = rect(0xE0E040, 10, 10, 20, 20);
    auto other = rect(0x40E0E0, 60, 10, 16, 16);
    auto label = make<platform::TextField>();
    // With autosizing, new text also changes the size of the field, so the area to filter again
    // must cover the old extent as well as the new one.
    label->setAutoSize("left");
    label->setText("火");
    label->setX(10), label->setY(50);
    group->addChild(square);
    group->addChild(other);
    group->addChild(label);
    group->setFilters({make<platform::DropShadowFilter>(8, 45, 0, 1, 4, 4, 1, 2)});
    group->setX(15), group->setY(10);
    stage().addChild(group);
    settle();
    // These changes add up as well. The square, 20 wide, goes from 10 to 40 and then ends at 60,
    // where the other one begins, so its shadow reaches into the neighbour's area.
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"moved by 30 px", [&] { square->setX(40); }},
        {"moved by 1 px", [&] { square->setY(11); }},
        {"hidden", [&] { other->setVisible(false); }},
        {"autosized text changed", [&] { label->setText("火焰"); }},
    };
    const auto& renderer = loop().renderer();
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        // Read anew for each change, since exactly one more partial render is expected every time.
        const uint64_t parts = renderer.layerPartRenders();
        c.change();
        loop().runFrame();
        EXPECT_EQ(renderer.layerPartRenders(), parts + 1) << "re-filtered in part";
        EXPECT_EQ(againstFresh(), "");
    }
}

TEST(RenderCacheBudget, LeastRecentlyUsedGoFirstAndOversizedAreNotKept) {
    // One surface is 400 × 100 pixels of 4 bytes, 160,000 bytes, so the budget is 480,000.
    RenderCache cache(3 * 400 * 100 * 4);  // three 400 × 100 surfaces
    auto surface = [] { return platform::sharedSurface(platform::imageSurface(400, 100)); };
    auto a = surface(), b = surface(), c = surface(), d = surface();
    // The locals go on owning their surfaces, so a handle that fails later shows that the cache
    // dropped its entry, not that the surface died.
    auto ha = cache.keep(a), hb = cache.keep(b), hc = cache.keep(c);
    EXPECT_TRUE(cache.use(ha));  // a is now the most recent
    // After the use of a, the order from oldest to newest is b, c, a. A fourth surface needs
    // 160,000 bytes more, and dropping b alone makes the room.
    auto hd = cache.keep(d);
    EXPECT_FALSE(cache.use(hb)) << "the least recently used goes";
    EXPECT_TRUE(cache.use(ha));
    EXPECT_TRUE(cache.use(hc));
    EXPECT_TRUE(cache.use(hd));
    // Filling the budget exactly is allowed; only going beyond it costs an entry.
    EXPECT_EQ(cache.bytes(), cache.budget());
    EXPECT_EQ(cache.evictions(), 1u);
    auto huge = platform::sharedSurface(platform::imageSurface(800, 400));
    // At 1,280,000 bytes it could never fit, so it is turned away at once with a dead handle,
    // instead of emptying the cache first.
    EXPECT_TRUE(cache.keep(huge).expired());
    EXPECT_TRUE(cache.use(ha)) << "a surface larger than the budget pushes nothing out";
    // Lowering the budget evicts straight away. The checks above last used c, d and then a, so
    // with room for one surface a is the one that stays.
    cache.setBudget(400 * 100 * 4);
    EXPECT_EQ(cache.surfaces(), 1u);
    EXPECT_TRUE(cache.use(ha));
}

TEST(RenderCacheBudget, TheSettingIsReadInMegabytes) {
    std::string warning;
    // A null setting counts as not set and gives the default; the shift by 20 turns megabytes into
    // bytes.
    EXPECT_EQ(platform::renderCacheBudget(nullptr), RenderCache::DEFAULT_BUDGET_MB << 20);
    EXPECT_EQ(platform::renderCacheBudget("64", &warning), size_t(64) << 20);
    EXPECT_EQ(warning, "");
    // Zero is a valid setting and does not fall back to the default. The warning argument may be
    // left out.
    EXPECT_EQ(platform::renderCacheBudget("0"), 0u);
    // A bad value is refused as a whole: "12MB" is not read as 12, and a negative or huge number
    // is not clamped.
    for (const char* bad : {"lots", "12MB", "-5", "99999999999"}) {
        // Cleared every time, or the warning from the previous value would satisfy the check
        // below.
        warning.clear();
        EXPECT_EQ(platform::renderCacheBudget(bad, &warning), RenderCache::DEFAULT_BUDGET_MB << 20) << bad;
        EXPECT_NE(warning, "") << bad;
    }
}

// Works on the cache that RenderCache::instance() gives, the one the loop draws through. SetUp
// empties it and sets the default budget, so the counts and sizes in these tests start from zero
// and do not depend on a budget set elsewhere.
class CacheUnderLoad : public display_testing::HeadlessStage {
protected:
    void SetUp() override {
        HeadlessStage::SetUp();
        saved = cache().budget();
        cache().clear();
        cache().setBudget(RenderCache::DEFAULT_BUDGET_MB << 20);
    }
    void TearDown() override {
        HeadlessStage::TearDown();
        cache().clear();
        cache().setBudget(saved);
    }
    static RenderCache& cache() { return RenderCache::instance(); }
    size_t saved = 0;
};

TEST_F(CacheUnderLoad, FourHundredMegabytesOfLayersAndCopiesStayWithinTheBudget) {
    // 30 tinted 1600 × 1000 panels (6.4 MB of layer each) and 30 images of
    // 1000 × 1000 shown at twice their size (16 MB of scaled copy each):
    // close to 700 MB if everything were kept.
    std::vector<std::shared_ptr<BitmapData>> images;
    for (int i = 0; i < 30; ++i) {
        auto panel = rect(0x102030 + i, 0, 0, 1600, 1000, 0.5);
        panel->setColorTransform(platform::ColorTransform(1, 1, 1, 1, 10, 0, 0, 0));
        stage().addChild(panel);
        // A separate image for each picture, because bitmaps of one image at one scale would share
        // a single copy and the load would vanish. The alpha of 0x40, like the panels' 0.5, lets
        // the layers beneath show in the final frame.
        images.push_back(make<BitmapData>(1000, 1000, true, 0x40FF0000 + uint32_t(i)));
        auto picture = make<Bitmap>(images.back());
        picture->setScaleX(2), picture->setScaleY(2);
        stage().addChild(picture);
    }
    // The second frame meets a cache that has already had to let things go.
    for (int i = 0; i < 2; ++i) loop().runFrame();
    EXPECT_LE(cache().bytes(), cache().budget());
    // The upper limit alone would also pass for a cache that kept nothing.
    EXPECT_GT(cache().bytes(), cache().budget() / 2) << "the budget is used";
    EXPECT_GT(cache().evictions(), 20u);
    // What was let go is drawn anew: the frame is still right.
    RenderCache spare(0);
    platform::Renderer fresh(spare);
    platform::SurfacePtr surface = platform::imageSurface(stage().windowWidth(), stage().windowHeight());
    fresh.renderStage(stage(), surface.get());
    EXPECT_EQ(differences(loop().frameSurface(), surface.get()), "");
}

TEST_F(CacheUnderLoad, BitmapsShowingOneImageAtOneScaleShareOneCopy) {
    auto image = make<BitmapData>(500, 500, true, 0xFF00FF00);
    for (int i = 0; i < 40; ++i) {
        auto b = make<Bitmap>(image);
        b->setScaleX(2), b->setScaleY(2);
        b->setX(i), b->setY(i);
        stage().addChild(b);
    }
    loop().runFrame();
    EXPECT_EQ(cache().surfaces(), 1u);
    // One 500 × 500 image at twice its size is 1000 × 1000 × 4 bytes, 4,000,000 in all, however
    // many of the 40 bitmaps show it.
    EXPECT_EQ(cache().bytes(), size_t(1000) * 1000 * 4);
    // New pixels give a new copy in place of the old one.
    image->setPixel32(0, 0, 0xFFFF0000);
    loop().runFrame();
    // Still one surface: the copy with the old pixels must go, not wait for the budget to push it
    // out.
    EXPECT_EQ(cache().surfaces(), 1u);
    // The topmost bitmap here is the second, placed at 1, 1. Its first image pixel, now red, is
    // doubled and so covers pixels 1 and 2 both ways.
    EXPECT_TRUE(display_testing::colorNear(pixel(1, 1), RED));
}

}  // namespace
