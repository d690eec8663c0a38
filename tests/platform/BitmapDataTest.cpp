// Pixel images: construction, pixel access, fills, copies, colour
// transforms, dispose and the class record.

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "Pixels.hpp"
#include "platform/pixels/BitmapData.hpp"
#include "platform/pixels/ColorTransform.hpp"

namespace {

using platform::BitmapData;
using platform::make;
using platform::Point;
using platform::Rectangle;

using test_support::channel;
using test_support::colorNear;

// `reads` is what getPixel32 must give for a constructor `fill`. The first and the last pixel, (0,
// 0) and (2, 1), are both read, so a fill that stopped short of the end would show.
TEST(BitmapData, NewImagesHoldTheirFill) {
    struct Case {
        bool transparent;
        uint32_t fill;
        uint32_t reads;
    } cases[] = {
        {true, 0xFFFFFFFF, 0xFFFFFFFF},  {true, 0x00000000, 0x00000000},
        {true, 0x80FF0000, 0x80FF0000},  {true, 0x00FFFFFF, 0x00000000},  // no colour without alpha
        {false, 0x00FFFFFF, 0xFFFFFFFF}, {false, 0x12345678, 0xFF345678},  // opaque ignores alpha
    };
    for (const Case& c : cases) {
        auto image = make<BitmapData>(3, 2, c.transparent, c.fill);
        EXPECT_EQ(image->width(), 3);
        EXPECT_EQ(image->height(), 2);
        EXPECT_EQ(image->transparent(), c.transparent);
        EXPECT_EQ(image->getPixel32(0, 0), c.reads) << std::hex << c.fill;
        EXPECT_EQ(image->getPixel32(2, 1), c.reads) << std::hex << c.fill;
        // getPixel must give the same colour without its alpha byte: the opaque image filled with
        // 0x12345678 reads 0xFF345678 through getPixel32 and 0x345678 here.
        EXPECT_EQ(image->getPixel(1, 1), c.reads & 0xFFFFFF);
    }
}

// A zero or negative side, a side one past MAX_SIDE, and 8192 × 8192 (67,108,864 pixels) must all
// throw from the constructor. MAX_SIDE × 1 is accepted, so the limit on a side is inclusive.
TEST(BitmapData, SizesOutsideTheLimitsAreRefused) {
    // Only the first pair names its type: the element type of the list is deduced from it, and the
    // bare braces that follow convert to it.
    for (auto [w, h] : {std::pair{0, 5}, {5, 0}, {-1, 5}, {BitmapData::MAX_SIDE + 1, 1}, {8192, 8192}})
        EXPECT_THROW(BitmapData(w, h), platform::ArgumentError) << w << " x " << h;
    EXPECT_NO_THROW(BitmapData(BitmapData::MAX_SIDE, 1));
}

TEST(BitmapData, Pixel32RoundTripKeepsColourUpToPremultiplicationLoss) {
    auto image = make<BitmapData>(1, 1, true, 0);
    for (uint32_t alpha : {255u, 254u, 200u, 128u, 64u, 10u, 1u}) {
        for (uint32_t rgb : {0xFF0000u, 0x00FF00u, 0x0000FFu, 0x123456u, 0xFEDCBAu, 0x808080u}) {
            const uint32_t argb = alpha << 24 | rgb;
            image->setPixel32(0, 0, argb);
            // Storage keeps colour·alpha/255, so it loses up to 255/(2·alpha).
            const uint32_t tolerance = alpha == 255 ? 0 : alpha >= 128 ? 1 : 255 / (2 * alpha) + 1;
            // The tolerance comes from integer division: 2 at alpha 64 (255 / 128 + 1), 13 at
            // alpha 10 and 128 at alpha 1, where hardly any colour survives. Alpha itself is not
            // scaled, so the next check wants it exact.
            EXPECT_TRUE(colorNear(image->getPixel32(0, 0), argb, tolerance)) << "alpha " << alpha;
            EXPECT_EQ(image->getPixel32(0, 0) >> 24, alpha);
        }
    }
    // Alpha 0 scales every channel to 0, so the colour cannot be recovered and the pixel reads as
    // plain 0 rather than 0x00ABCDEF.
    image->setPixel32(0, 0, 0x00ABCDEF);
    EXPECT_EQ(image->getPixel32(0, 0), 0u);
}

TEST(BitmapData, OpaqueImagesStayOpaque) {
    auto image = make<BitmapData>(2, 2, false, 0xFF000000);
    // The alpha of 0x10 must be dropped before the colour is stored. If the colour were scaled by
    // it first, red would shrink from 0xFF to 0x10 and the next check would fail.
    image->setPixel32(0, 0, 0x10FF8000);
    EXPECT_EQ(image->getPixel32(0, 0), 0xFFFF8000u);
    // A fully transparent fill turns an opaque image black; it does not make a hole in it.
    image->fillRect(Rectangle(0, 0, 2, 2), 0x00000000);
    EXPECT_EQ(image->getPixel32(1, 1), 0xFF000000u);
}

TEST(BitmapData, SetPixelKeepsTheAlpha) {
    auto image = make<BitmapData>(1, 1, true, 0x80000000);
    // setPixel takes no alpha, so the new green has to be scaled by the 0x80 already in the pixel.
    // That scaling is why the check allows an error of 1.
    image->setPixel(0, 0, 0x00FF00);
    EXPECT_TRUE(colorNear(image->getPixel32(0, 0), 0x8000FF00, 1));
}

TEST(BitmapData, PixelsOutsideReadZeroAndIgnoreWrites) {
    auto image = make<BitmapData>(2, 2, true, 0xFF112233);
    const uint64_t before = image->version();
    // Each point lies one step past a different edge: left, top, right and bottom.
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 2}}) {
        EXPECT_EQ(image->getPixel32(x, y), 0u);
        image->setPixel32(x, y, 0xFFFFFFFF);
        image->setPixel(x, y, 0xFFFFFF);
    }
    // An ignored write must not count as a change, or whoever compares versions would redo work
    // for the same pixels.
    EXPECT_EQ(image->version(), before);
    // Catches a write that wrapped round: with a bare index of x + y * width, (2, 0) would land on
    // (0, 1) in an image two pixels wide.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(image->getPixel32(x, y), 0xFF112233u);
}

TEST(BitmapData, FillRectCoversOnlyTheRectangleInsideTheImage) {
    auto image = make<BitmapData>(4, 3, true, 0);
    // The rectangle spans x 2 to 11 and y -1 to 1. Cut to the 4 × 3 image it leaves columns 2 and
    // 3 of rows 0 and 1, which is the condition checked below.
    image->fillRect(Rectangle(2, -1, 10, 3), 0xFF00FF00);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(image->getPixel32(x, y), x >= 2 && y <= 1 ? 0xFF00FF00u : 0u) << x << "," << y;
    // Neither of the next two fills has a pixel to write, so the version has to stay exactly where
    // it is.
    const uint64_t v = image->version();
    image->fillRect(Rectangle(5, 5, 2, 2), 0xFFFFFFFF);  // wholly outside
    image->fillRect(Rectangle(1, 1, 0, 2), 0xFFFFFFFF);  // empty
    EXPECT_EQ(image->version(), v);
}

TEST(BitmapData, EveryPixelChangeCountsInTheVersion) {
    auto image = make<BitmapData>(4, 4);
    auto other = make<BitmapData>(4, 4, true, 0xFF0000FF);
    uint64_t last = image->version();
    // Compares with the version at the last call and then moves the mark, so each check covers
    // only the calls made since the check before it.
    auto changed = [&] {
        bool c = image->version() > last;
        last = image->version();
        return c;
    };
    // Reading and cloning leave the pixels alone, so three such calls in a row must not move the
    // version.
    image->getPixel32(0, 0);
    image->getPixels(Rectangle(0, 0, 4, 4));
    image->clone();
    EXPECT_FALSE(changed());
    // The value 1 has zero alpha, so it stores a clear pixel over the white that an image has by
    // default. The fill with 2 below is clear in the same way.
    image->setPixel32(0, 0, 1);
    EXPECT_TRUE(changed());
    image->fillRect(Rectangle(0, 0, 2, 2), 2);
    EXPECT_TRUE(changed());
    image->copyPixels(*other, Rectangle(0, 0, 2, 2), Point(1, 1));
    EXPECT_TRUE(changed());
    image->draw(*other);
    EXPECT_TRUE(changed());
    image->colorTransform(Rectangle(0, 0, 4, 4), platform::ColorTransform(0.5));
    EXPECT_TRUE(changed());
    // The version is read before unlock(), so a change made under the lock has to count at once
    // and not only when the lock ends.
    image->lock();
    image->noise(1);
    EXPECT_TRUE(changed());
    image->unlock();
    EXPECT_FALSE(image->locked());
}

// A 4 × 4 source whose pixel (x, y) is 0xFF0000yx, copied into a
// transparent 4 × 4 image filled with 0xAA.
class BitmapDataCopyPixels : public ::testing::Test {
protected:
    // Full alpha loses nothing in storage, so tests can compare these pixels exactly with
    // sourcePixel().
    void SetUp() override {
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) source->setPixel32(x, y, sourcePixel(x, y));
    }
    // With x and y below 4 each has a hex digit of its own: (1, 2) gives 0xFF000021. The largest
    // blue is 0x33, so no source pixel can be mistaken for the 0xAA of the destination.
    static uint32_t sourcePixel(int x, int y) { return 0xFF000000u | static_cast<uint32_t>(y << 4 | x); }

    // Both images are built anew for each test, before SetUp() fills the source, so a test is free
    // to overwrite either.
    std::shared_ptr<BitmapData> source = make<BitmapData>(4, 4, true, 0);
    std::shared_ptr<BitmapData> dest = make<BitmapData>(4, 4, true, 0xFF0000AA);
};

TEST_F(BitmapDataCopyPixels, CopiesTheRectangleToThePointClippedOnBothSides) {
    struct Case {
        Rectangle rect;
        Point to;
        // This is `to` minus the corner of `rect`, and clipping must not change it. For
        // Rectangle(-1, -1, 3, 3) sent to (0, 0) it is (1, 1): source pixel (0, 0) lands on (1,
        // 1), not on the requested point.
        int dx, dy;  // destination pixel = source pixel + (dx, dy)
        // What is left of the target once it is cut to both images. Sending the whole source to
        // (-3, -1) targets x -3 to 0 and y -1 to 2, which leaves one column of three pixels: x 0,
        // y 0 to 2.
        int x0, y0, x1, y1;  // the destination region written (exclusive end)
    } cases[] = {
        {Rectangle(1, 1, 2, 2), Point(0, 0), -1, -1, 0, 0, 2, 2},
        {Rectangle(-1, -1, 3, 3), Point(0, 0), 1, 1, 1, 1, 3, 3},  // source starts outside
        {Rectangle(0, 0, 4, 4), Point(2, 3), 2, 3, 2, 3, 4, 4},    // runs off the destination
        {Rectangle(0, 0, 4, 4), Point(-3, -1), -3, -1, 0, 0, 1, 3},
    };
    for (const Case& c : cases) {
        // The cases share one destination, so pixels left by the case before would otherwise fail
        // the check outside the region.
        dest->fillRect(Rectangle(0, 0, 4, 4), 0xFF0000AA);
        dest->copyPixels(*source, c.rect, c.to);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                bool inside = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
                // Every pixel is checked, not just the region, so a copy that writes too much
                // fails as surely as one that writes too little.
                EXPECT_EQ(dest->getPixel32(x, y), inside ? sourcePixel(x - c.dx, y - c.dy) : 0xFF0000AAu)
                    << c.rect.toString() << " at " << x << "," << y;
            }
    }
}

TEST_F(BitmapDataCopyPixels, ReplacesAlphaUnlessMerging) {
    // fillRect overwrites instead of blending, so these two calls really leave a half-transparent
    // and a clear pixel in a source that was opaque.
    source->fillRect(Rectangle(0, 0, 1, 1), 0x80FF0000);
    source->fillRect(Rectangle(1, 0, 1, 1), 0x00000000);
    // Without merging the source pixel replaces the destination whole: the opaque destination
    // becomes half-transparent at (0, 0) and clear at (1, 0).
    dest->copyPixels(*source, Rectangle(0, 0, 2, 1), Point(0, 0));
    EXPECT_TRUE(colorNear(dest->getPixel32(0, 0), 0x80FF0000, 1));
    EXPECT_EQ(dest->getPixel32(1, 0), 0u);

    dest->fillRect(Rectangle(0, 0, 4, 4), 0xFF0000FF);
    // The last argument turns merging on, which blends source over destination. Red at alpha 0x80
    // adds 0x80 of red and leaves 127/255 of the blue, 0x7F, and the two alphas add up to 0xFF.
    dest->copyPixels(*source, Rectangle(0, 0, 2, 1), Point(0, 0), nullptr, nullptr, true);
    EXPECT_TRUE(colorNear(dest->getPixel32(0, 0), 0xFF80007F, 1));  // half red over blue
    EXPECT_EQ(dest->getPixel32(1, 0), 0xFF0000FFu);           // transparent leaves it
}

TEST_F(BitmapDataCopyPixels, IntoAnOpaqueImageKeepsAlphaFull) {
    auto opaque = make<BitmapData>(2, 1, false, 0xFF0000FF);
    source->fillRect(Rectangle(0, 0, 1, 1), 0x80FF0000);
    opaque->copyPixels(*source, Rectangle(0, 0, 2, 1), Point(0, 0));
    // The half-transparent red must arrive as full red. Storage holds it scaled to about 0x80, so
    // copying the stored channels and merely forcing the alpha would give the dark 0xFF800000.
    EXPECT_TRUE(colorNear(opaque->getPixel32(0, 0), 0xFFFF0000, 1));
    EXPECT_EQ(opaque->getPixel32(1, 0), sourcePixel(1, 0));
}

TEST_F(BitmapDataCopyPixels, AlphaBitmapMasksTheSource) {
    // Only the top row of the mask gets any alpha: full at x 0, half at x 1. The bottom row stays
    // clear and would hide whatever it was matched with.
    auto mask = make<BitmapData>(2, 2, true, 0);
    mask->setPixel32(0, 0, 0xFF000000);
    mask->setPixel32(1, 0, 0x80000000);
    // The mask is matched from its own (0, 0) to the corner of the rectangle, not to source
    // coordinates. Source (1, 1) therefore meets alpha 0xFF; matched by its own position it would
    // meet the clear mask pixel (1, 1) and not be copied.
    dest->copyPixels(*source, Rectangle(1, 1, 3, 1), Point(0, 0), mask.get(), nullptr, true);
    EXPECT_EQ(dest->getPixel32(0, 0), sourcePixel(1, 1));
    // Half of source blue 0x12 over half of destination blue 0xAA: (18 + 170) / 2 = 94, or 0x5E.
    EXPECT_TRUE(colorNear(dest->getPixel32(1, 0), 0xFF000000 | ((0x12 + 0xAA) / 2), 1));
    EXPECT_EQ(dest->getPixel32(2, 0), 0xFF0000AAu);  // beyond the mask: nothing copied

    dest->fillRect(Rectangle(0, 0, 4, 4), 0xFF0000AA);
    // The mask point that goes with the corner of the rectangle. With -1 the first pixel looks
    // left of the mask and is not copied, while the second meets mask pixel (0, 0) and is copied
    // in full.
    Point maskAt(-1, 0);
    dest->copyPixels(*source, Rectangle(0, 0, 2, 1), Point(0, 0), mask.get(), &maskAt, true);
    EXPECT_EQ(dest->getPixel32(0, 0), 0xFF0000AAu);
    EXPECT_EQ(dest->getPixel32(1, 0), sourcePixel(1, 0));
}

TEST_F(BitmapDataCopyPixels, WithinOneImageOverlappingRegionsCopyAsIfFromASnapshot) {
    // Each row shifts right by one within the same image. Copied in place from left to right,
    // column 0 would go to 1, then from there to 2 and 3, and the whole row would end up as column
    // 0.
    source->copyPixels(*source, Rectangle(0, 0, 3, 4), Point(1, 0));
    for (int y = 0; y < 4; ++y) {
        // Column 0 is read but lies outside the region written, so it keeps its own value.
        EXPECT_EQ(source->getPixel32(0, y), sourcePixel(0, y));
        for (int x = 1; x < 4; ++x) EXPECT_EQ(source->getPixel32(x, y), sourcePixel(x - 1, y));
    }
}

TEST(BitmapData, CloneIsAnIndependentCopy) {
    auto image = make<BitmapData>(3, 3, false, 0xFF102030);
    // Changed after construction, so a clone that only repeated the size and the fill would not
    // match.
    image->setPixel32(1, 1, 0xFFABCDEF);
    auto copy = image->clone();
    EXPECT_FALSE(copy->transparent());
    EXPECT_EQ(copy->getPixels(*copy->rect()), image->getPixels(*image->rect()));
    // Writing to the copy must not reach the original, which it would if the two shared one
    // surface.
    copy->setPixel32(1, 1, 0);
    EXPECT_EQ(image->getPixel32(1, 1), 0xFFABCDEFu);
}

TEST(BitmapData, ColorTransformChangesTheRectangleOnly) {
    auto image = make<BitmapData>(2, 1, true, 0xFF804020);
    // Four multipliers, then four offsets, in the order red, green, blue, alpha. Red 0x80 × 2 is
    // cut to 0xFF, green 0x40 × 0.5 is 0x20, blue 0x20 + 100 is 0x84, and alpha 255 × 0.5 is about
    // 0x7F.
    image->colorTransform(Rectangle(0, 0, 1, 1), platform::ColorTransform(2, 0.5, 1, 0.5, 0, 0, 100, 0));
    EXPECT_TRUE(colorNear(image->getPixel32(0, 0), 0x7FFF2084, 1));
    EXPECT_EQ(image->getPixel32(1, 0), 0xFF804020u);

    auto opaque = make<BitmapData>(1, 1, false, 0xFF804020);
    // A zero alpha multiplier would clear a transparent image. An opaque one keeps full alpha, and
    // the colour must survive too instead of being scaled to black.
    opaque->colorTransform(*opaque->rect(), platform::ColorTransform(1, 1, 1, 0));
    EXPECT_EQ(opaque->getPixel32(0, 0), 0xFF804020u);
}

TEST(BitmapData, PixelVectorsGoRowByRow) {
    auto image = make<BitmapData>(3, 2, true, 0);
    const std::vector<uint32_t> values = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004};
    // The first two values fill x 1 and 2 of row 0 and the next two the same columns of row 1,
    // leaving column 0 clear in both rows.
    image->setPixels(Rectangle(1, 0, 2, 2), values);
    EXPECT_EQ(image->getPixels(Rectangle(0, 0, 3, 2)),
              (std::vector<uint32_t>{0, 0xFF000001, 0xFF000002, 0, 0xFF000003, 0xFF000004}));
    image->setPixels(Rectangle(0, 0, 3, 1), std::vector<uint32_t>{0xFFFFFFFF});  // too few: the rest stays
    EXPECT_EQ(image->getPixels(Rectangle(0, 0, 3, 1)), (std::vector<uint32_t>{0xFFFFFFFF, 0xFF000001, 0xFF000002}));
}

TEST(BitmapData, DisposedImagesRefuseEveryUse) {
    auto image = make<BitmapData>(2, 2);
    auto other = make<BitmapData>(2, 2);
    // Taken before dispose(), which has to count as a change so that anything watching the version
    // notices that the pixels are gone.
    const uint64_t v = image->version();
    image->dispose();
    EXPECT_TRUE(image->disposed());
    // surface(), version() and disposed() still answer after dispose(), unlike the calls below,
    // which throw.
    EXPECT_EQ(image->surface(), nullptr);
    EXPECT_GT(image->version(), v);
    EXPECT_THROW(image->width(), platform::Error);
    EXPECT_THROW(image->getPixel32(0, 0), platform::Error);
    EXPECT_THROW(image->setPixel32(0, 0, 0), platform::Error);
    EXPECT_THROW(image->fillRect(Rectangle(0, 0, 1, 1), 0), platform::Error);
    EXPECT_THROW(image->clone(), platform::Error);
    EXPECT_THROW(image->draw(*other), platform::Error);
    // A disposed image is refused as a source as well, even when the image being written to is
    // alive.
    EXPECT_THROW(other->copyPixels(*image, Rectangle(0, 0, 1, 1), Point()), platform::Error);
    EXPECT_THROW(other->threshold(*image, Rectangle(0, 0, 1, 1), Point(), "==", 0, 0), platform::Error);
    EXPECT_THROW(other->draw(*image), platform::Error);
    EXPECT_NO_THROW(image->dispose());
    // Painted by the renderer it shows nothing rather than failing a render pass.
    cairo_t* cr = cairo_create(other->surface());
    // `other` must still be white afterwards. That also shows that the three refused calls on it
    // above threw before they wrote anything.
    image->paintInto(cr, nullptr, false);
    cairo_destroy(cr);
    EXPECT_EQ(other->getPixel32(0, 0), 0xFFFFFFFFu);
}

TEST(BitmapData, ReflectedClassConstructsAndReadsProperties) {
    const platform::ClassRecord* record = platform::classByName("platform::BitmapData");
    ASSERT_NE(record, nullptr);
    // The arguments follow the constructor's order: width, height, transparent, fill.
    std::vector<platform::Value> args = {platform::Value(5), platform::Value(4), platform::Value(false),
                                         platform::Value(0xFF00FF00u)};
    platform::Value image = record->construct(args);
    EXPECT_EQ(platform::getProperty(image, "width").toNumber(), 5);
    EXPECT_EQ(platform::getProperty(image, "transparent").toBoolean(), false);
    // (4, 3) is the last pixel of the 5 × 4 image, so swapping width and height would put it
    // outside and read 0.
    std::vector<platform::Value> at = {platform::Value(4), platform::Value(3)};
    EXPECT_EQ(platform::callMethod(image, "getPixel32", at).toUInt32(), 0xFF00FF00u);
    // The rectangle comes back as a value whose own properties can be read by name in turn.
    EXPECT_EQ(platform::getProperty(platform::getProperty(image, "rect"), "height").toNumber(), 4);
}

}  // namespace
