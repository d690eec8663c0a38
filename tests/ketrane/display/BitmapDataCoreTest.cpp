// Pixel image helpers: nine-slice scaling, tiles, grey, and rows of values.

#include <gtest/gtest.h>

#include "ketrane/display/BitmapDataCore.hpp"
#include "platform/display/Shape.hpp"

namespace {

using ketrane::display::BitmapDataCore;
using platform::BitmapData;
using platform::make;
using platform::Rectangle;

TEST(BitmapDataCoreTest, NineSliceToTheSameSizeIsTheSourceAndBelowTheBordersAStretchedCopy) {
    auto src = make<BitmapData>(30, 30, true, 0xFF112233);
    // This compares pointers: at an unchanged size the caller gets the source itself, not a copy,
    // so drawing on the result would change the source.
    EXPECT_EQ(BitmapDataCore::scale9Bmd(src, Rectangle(10, 10, 10, 10), 30, 30), src);
    // The inner rectangle leaves borders of 10 on each side, so nine slices need at least 20 × 20.
    // The size asked for is far below that, and a zero or negative side is raised to 1.
    auto tiny = BitmapDataCore::scale9Bmd(src, Rectangle(10, 10, 10, 10), 0, -3);
    ASSERT_NE(tiny, src);
    EXPECT_EQ(tiny->width(), 1);
    EXPECT_EQ(tiny->height(), 1);
    EXPECT_EQ(tiny->getPixel32(0, 0), 0xFF112233u);
}

TEST(BitmapDataCoreTest, NineSliceKeepsTheCornersAndStretchesTheCentre) {
    // A 30 × 30 picture: corners red, edges green, centre blue.
    auto src = make<BitmapData>(30, 30, true, 0xFF00FF00);
    for (int cx : {0, 20})
        for (int cy : {0, 20}) src->fillRect(Rectangle(cx, cy, 10, 10), 0xFFFF0000);
    src->fillRect(Rectangle(10, 10, 10, 10), 0xFF0000FF);
    // The borders keep their 10 pixels and the centre takes the rest: 50 - 20 = 30 wide and 40 -
    // 20 = 20 high. It covers x 10 to 39 and y 10 to 29.
    auto out = BitmapDataCore::scale9Bmd(src, Rectangle(10, 10, 10, 10), 50, 40);
    ASSERT_EQ(out->width(), 50);
    ASSERT_EQ(out->height(), 40);
    struct Probe {
        int x, y;
        uint32_t color;
    };
    // (9, 9) is the last pixel of the top left corner and (40, 30) the first of the bottom right
    // one. The centre's probes stay two pixels inside its edges, (12, 12) and (37, 27).
    for (const Probe& p : {Probe{0, 0, 0xFFFF0000}, Probe{9, 9, 0xFFFF0000}, Probe{40, 30, 0xFFFF0000},
                           Probe{49, 39, 0xFFFF0000}, Probe{25, 2, 0xFF00FF00}, Probe{2, 20, 0xFF00FF00},
                           Probe{25, 20, 0xFF0000FF}, Probe{12, 12, 0xFF0000FF}, Probe{37, 27, 0xFF0000FF}})
        EXPECT_EQ(out->getPixel32(p.x, p.y), p.color) << p.x << "," << p.y;
}

// Tile sizes are cut to whole pixels: 100 / 3 gives 33 and 50 / 2 gives 25, so column 99 belongs
// to no tile. A tile's index is row × 3 + column, which makes the tile starting at (0, 25) number
// 3.
TEST(BitmapDataCoreTest, ClipsAreWholeTilesRowByRow) {
    auto src = make<BitmapData>(100, 50, true, 0);
    src->setPixel32(0, 25, 0xFF000001);   // first tile of the second row
    src->setPixel32(34, 0, 0xFF000002);   // second tile of the first row, at x 1
    src->setPixel32(99, 0, 0xFF000003);   // beyond the last whole tile
    auto tiles = BitmapDataCore::createClips(src, 3, 2);
    ASSERT_TRUE(tiles);
    ASSERT_EQ(tiles->size(), 6u);
    for (const auto& t : *tiles) {
        EXPECT_EQ(t->width(), 33);
        EXPECT_EQ(t->height(), 25);
    }
    EXPECT_EQ((*tiles)[3]->getPixel32(0, 0), 0xFF000001u);
    EXPECT_EQ((*tiles)[1]->getPixel32(1, 0), 0xFF000002u);
    for (const auto& t : *tiles) EXPECT_NE(t->getPixel32(32, 0), 0xFF000003u);
    // A null source gives an empty pointer rather than an empty list.
    EXPECT_FALSE(BitmapDataCore::createClips(nullptr, 3, 2));
}

TEST(BitmapDataCoreTest, GreyCutsTheWeightedSumAndIsOpaque) {
    auto src = make<BitmapData>(2, 1, true, 0x00000000);
    // Alpha takes no part in the sum: half-transparent red still counts as 255, and the fully
    // transparent pixel beside it becomes opaque black.
    src->setPixel32(0, 0, 0x80FF0000);
    auto grey = BitmapDataCore::toGray(src);
    EXPECT_EQ(grey->getPixel32(0, 0), 0xFF4C4C4Cu) << "30 × 255 / 100 = 76.5, cut to 76";
    EXPECT_EQ(grey->getPixel32(1, 0), 0xFF000000u);
}

TEST(BitmapDataCoreTest, RowsOfValuesRoundTripWithZeroLeftTransparent) {
    // The outer index is y and the inner one x, the reverse of getPixel32(x, y): back[1][2] is the
    // pixel at (2, 1).
    BitmapDataCore::Rows rows = {{0, 0xFF00FF00, 0}, {0x80123456, 0, 0xFFFFFFFF}};
    auto image = BitmapDataCore::arrToBmd(rows);
    ASSERT_EQ(image->width(), 3);
    ASSERT_EQ(image->height(), 2);
    EXPECT_EQ(image->getPixel32(0, 0), 0u);
    auto back = BitmapDataCore::bmdToArr(image);
    EXPECT_EQ(back[0][1], 0xFF00FF00u);
    EXPECT_EQ(back[1][2], 0xFFFFFFFFu);
    EXPECT_EQ(back[1][1], 0u);
    // The second argument is the side of the square each value fills, so 3 × 2 values become 6 × 4
    // pixels.
    auto doubled = BitmapDataCore::arrToBmd(rows, 2);
    EXPECT_EQ(doubled->width(), 6);
    EXPECT_EQ(doubled->height(), 4);
}

TEST(BitmapDataCoreTest, ResizingStretchesAndScalingRoundsTheSize) {
    auto src = make<BitmapData>(10, 4, true, 0xFF00FF00);
    // With no size given the result is 8 wide. The source has only 4 rows, so a filled pixel at
    // (7, 7) shows it was stretched in height too.
    auto resized = BitmapDataCore::drawResizeBmd(src);
    EXPECT_EQ(resized->width(), 8);
    EXPECT_EQ(resized->getPixel32(7, 7), 0xFF00FF00u);
    auto scaled = BitmapDataCore::drawScaleBmd(src, 1.25, 0.5);
    // 10 × 1.25 = 12.5 rounds up to 13, where cutting would give 12.
    EXPECT_EQ(scaled->width(), 13);
    EXPECT_EQ(scaled->height(), 2);
}

}  // namespace

namespace {

// A frame: a filled rectangle in the given colour.
std::shared_ptr<platform::Shape> box(double x, double y, double w, double h, uint32_t rgb) {
    auto shape = make<platform::Shape>();
    shape->graphics()->beginFill(rgb);
    shape->graphics()->drawRect(x, y, w, h);
    return shape;
}

TEST(BitmapDataCoreTest, EachFrameOfAClipBecomesAnImageOfItsSizePlusTheOffsets) {
    auto clip = make<platform::FrameClip>();
    clip->addFrame(box(0, 0, 10, 6, 0xFF0000));
    clip->addFrame(box(0, 0, 4, 8, 0x00FF00));
    // Started here so that the last check means something: the conversion itself must stop the
    // clip.
    clip->play();
    // The offsets 2 and 3 are added to each frame's own size, not to the largest: 10 × 6 gives 12
    // × 9 and 4 × 8 gives 6 × 11.
    const auto frames = BitmapDataCore::mcToBmdV(clip, false, 2, 3);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0]->width(), 12);
    EXPECT_EQ(frames[0]->height(), 9);
    EXPECT_EQ(frames[1]->width(), 6);
    EXPECT_EQ(frames[1]->height(), 11);
    EXPECT_EQ(frames[0]->getPixel32(9, 5), 0xFFFF0000u);
    EXPECT_EQ(frames[0]->getPixel32(11, 8), 0u) << "the offset is transparent";
    EXPECT_EQ(frames[1]->getPixel32(0, 0), 0xFF00FF00u);
    // Frames count from 1, so 2 is the last of the two.
    EXPECT_EQ(clip->currentFrame(), 2);
    EXPECT_FALSE(clip->isPlaying()) << "stopped on the last frame";
}

TEST(BitmapDataCoreTest, CentredFramesPutTheClipsOriginAtTheImagesCentre) {
    auto clip = make<platform::FrameClip>();
    // The square runs from -5 to 5 around the origin. Centring moves the origin to (5, 5), so the
    // square fills pixels 0 to 9; without it only 0 to 4 are covered.
    clip->addFrame(box(-5, -5, 10, 10, 0x0000FF));
    const auto centred = BitmapDataCore::mcToBmdV(clip, true, 0, 0);
    ASSERT_EQ(centred.size(), 1u);
    EXPECT_EQ(centred[0]->getPixel32(0, 0), 0xFF0000FFu);
    EXPECT_EQ(centred[0]->getPixel32(9, 9), 0xFF0000FFu);
    const auto plain = BitmapDataCore::mcToBmdV(clip);
    EXPECT_EQ(plain[0]->getPixel32(2, 2), 0xFF0000FFu);
    EXPECT_EQ(plain[0]->getPixel32(7, 7), 0u) << "without centring only the quarter right of and below the origin shows";
    EXPECT_TRUE(BitmapDataCore::mcToBmdV(nullptr).empty());
}

}  // namespace
