// Pixel images: threshold and the blur filter.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/pixels/BitmapData.hpp"
#include "platform/pixels/BitmapFilter.hpp"

namespace {

using platform::BitmapData;
using platform::BlurFilter;
using platform::make;
using platform::Point;
using platform::Rectangle;

// A row of four opaque pixels with blue 0x10, 0x20, 0x30, 0x40.
std::shared_ptr<BitmapData> ramp() {
    auto image = make<BitmapData>(4, 1, true, 0);
    // The blue value rises by 0x10 per pixel while alpha stays full, so comparing whole 32-bit
    // values orders the pixels from left to right.
    for (int x = 0; x < 4; ++x) image->setPixel32(x, 0, 0xFF000000u | static_cast<uint32_t>(0x10 * (x + 1)));
    return image;
}

TEST(BitmapDataThreshold, EachOperationMarksThePixelsItHoldsFor) {
    // The flags follow x from 0 to 3. The threshold used below equals the pixel at x 1, so strict
    // and non-strict operators give different rows.
    struct Case {
        const char* op;
        std::vector<bool> held;
    } cases[] = {
        {"<", {true, false, false, false}},  {"<=", {true, true, false, false}}, {">", {false, false, true, true}},
        {">=", {false, true, true, true}},   {"==", {false, true, false, false}}, {"!=", {true, false, true, true}},
    };
    auto source = ramp();
    for (const Case& c : cases) {
        auto dest = make<BitmapData>(4, 1, true, 0xFF00FF00);
        // The source pixel is the left operand. Where the operation holds, the destination turns
        // red; elsewhere it keeps its green, because source copying is not requested. The result
        // counts only the pixels that held.
        uint32_t count = dest->threshold(*source, *source->rect(), Point(), c.op, 0xFF000020, 0xFFFF0000);
        EXPECT_EQ(count, static_cast<uint32_t>(std::count(c.held.begin(), c.held.end(), true))) << c.op;
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(dest->getPixel32(x, 0), c.held[static_cast<size_t>(x)] ? 0xFFFF0000u : 0xFF00FF00u)
                << c.op << " at " << x;
    }
}

TEST(BitmapDataThreshold, MaskSelectsTheComparedBits) {
    auto source = make<BitmapData>(2, 1, true, 0xFF000025);
    source->setPixel32(1, 0, 0xFF000035);
    // The threshold's bits outside the mask take no part either.
    for (uint32_t threshold : {0x00000020u, 0xFF000027u}) {
        auto dest = make<BitmapData>(2, 1, true, 0);
        // With mask 0xF0, 0x25 becomes 0x20 and 0x35 becomes 0x30. The threshold 0xFF000027 also
        // becomes 0x20; left unmasked, it could not equal a masked pixel.
        EXPECT_EQ(dest->threshold(*source, *source->rect(), Point(), "==", threshold, 0xFFFFFFFF, 0x000000F0), 1u)
            << std::hex << threshold;
        EXPECT_EQ(dest->getPixel32(0, 0), 0xFFFFFFFFu);
        EXPECT_EQ(dest->getPixel32(1, 0), 0u);
    }
}

TEST(BitmapDataThreshold, CopySourceFillsThePixelsThatFail) {
    auto source = ramp();
    auto dest = make<BitmapData>(4, 1, true, 0xFF00FF00);
    // Pixels above the threshold receive the given colour, here fully transparent. The others are
    // copied from the source, so no green remains anywhere.
    dest->threshold(*source, *source->rect(), Point(), ">", 0xFF000020, 0x00000000, 0xFFFFFFFF, true);
    EXPECT_EQ(dest->getPixel32(0, 0), 0xFF000010u);
    EXPECT_EQ(dest->getPixel32(1, 0), 0xFF000020u);
    EXPECT_EQ(dest->getPixel32(2, 0), 0u);
    EXPECT_EQ(dest->getPixel32(3, 0), 0u);
}

TEST(BitmapDataThreshold, ComparesUnpremultipliedValuesAndMovesToTheDestPoint) {
    // At alpha 0x80 a premultiplied red would be about 0x80, so the equality below holds only when
    // the colour is compared in unpremultiplied form.
    auto source = make<BitmapData>(2, 2, true, 0x80FF0000);
    auto dest = make<BitmapData>(3, 3, true, 0);
    // Only the source's right column, placed at (2, 2): its lower half runs off.
    uint32_t count = dest->threshold(*source, Rectangle(1, 0, 1, 2), Point(2, 2), "==", 0x80FF0000, 0xFF0000FF);
    // The source pixel that would land on row 3 of the three-row image is neither written nor
    // counted.
    EXPECT_EQ(count, 1u);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(dest->getPixel32(x, y), x == 2 && y == 2 ? 0xFF0000FFu : 0u);
}

TEST(BitmapDataThreshold, WithinOneImageReadsThePixelsAsTheyWere) {
    auto image = ramp();
    // Source pixels 0 to 2 land on x 1 to 3. 0x10 and 0x30 fail and are copied, while 0x20 matches
    // and turns x 2 red. If x 1 were overwritten before being read, the match would be lost. Pixel
    // 0 lies outside the target and stays.
    image->threshold(*image, Rectangle(0, 0, 3, 1), Point(1, 0), "==", 0xFF000020, 0xFFFF0000, 0xFFFFFFFF, true);
    EXPECT_EQ(image->getPixels(*image->rect()),
              (std::vector<uint32_t>{0xFF000010, 0xFF000010, 0xFFFF0000, 0xFF000030}));
}

TEST(BitmapDataThreshold, ClearsDarkGreyLikeTheGroundTexture) {
    // Opaque grey at or below 0x90 is at most 0xFF90FFFF.
    auto image = make<BitmapData>(3, 1, true, 0);
    image->setPixel32(0, 0, 0xFF8F8F8F);
    image->setPixel32(1, 0, 0xFF909090);
    image->setPixel32(2, 0, 0xFF919191);
    // Alpha is equal on both sides, so red decides first: 0x8F and 0x90 pass, the latter because
    // the lower bytes of the threshold are at their maximum, and 0x91 fails.
    EXPECT_EQ(image->threshold(*image, *image->rect(), Point(), "<=", 0xFF90FFFF, 0), 2u);
    EXPECT_EQ(image->getPixel32(0, 0), 0u);
    EXPECT_EQ(image->getPixel32(1, 0), 0u);
    EXPECT_EQ(image->getPixel32(2, 0), 0xFF919191u);
}

TEST(BitmapDataThreshold, UnknownOperationIsAnArgumentError) {
    auto image = ramp();
    // The characters are valid but in the wrong order; this must raise an error instead of being
    // taken for "<=".
    EXPECT_THROW(image->threshold(*image, *image->rect(), Point(), "=<", 0, 0), platform::ArgumentError);
}

// One opaque white pixel at (cx, cy) of an otherwise transparent image.
std::shared_ptr<BitmapData> dot(int w, int h, int cx, int cy) {
    // The only alpha is the dot's 255, so later sums and spreads can be traced back to this one
    // pixel.
    auto image = make<BitmapData>(w, h, true, 0);
    image->setPixel32(cx, cy, 0xFFFFFFFF);
    return image;
}

// Alpha along row y, from x = 0.
std::vector<uint32_t> alphaRow(const BitmapData& image, int y) {
    std::vector<uint32_t> row;
    for (int x = 0; x < image.width(); ++x) row.push_back(image.getPixel32(x, y) >> 24);
    return row;
}

// A dot sums to 255, and a blur that stays inside the image should keep that total apart from
// rounding.
uint32_t alphaSum(const BitmapData& image) {
    uint32_t sum = 0;
    for (uint32_t p : image.getPixels(*image.rect())) sum += p >> 24;
    return sum;
}

TEST(BitmapDataBlur, OnePassIsABoxOfTheBlurSize) {
    auto image = dot(9, 9, 4, 4);
    image->applyFilter(*image, *image->rect(), Point(), BlurFilter(5, 5, 1));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            bool inBox = std::abs(x - 4) <= 2 && std::abs(y - 4) <= 2;
            // The 25 pixels of the box share the dot's alpha evenly: 255 / 25 = 10.2, hence the
            // tolerance of 1. Pixels outside the box should be about 0.
            EXPECT_NEAR(static_cast<double>(image->getPixel32(x, y) >> 24), inBox ? 255.0 / 25 : 0, 1) << x << "," << y;
        }
    // A box 4 wide: three full taps and half taps at either end.
    auto even = dot(9, 1, 4, 0);
    // The weights are 1/8, 1/4, 1/4, 1/4, 1/8, so 255 gives 31.9, rounded to 32, at the ends and
    // 63.75, rounded to 64, between them. A vertical size of 0 leaves that axis unblurred.
    even->applyFilter(*even, *even->rect(), Point(), BlurFilter(4, 0, 1));
    EXPECT_EQ(alphaRow(*even, 0), (std::vector<uint32_t>{0, 0, 32, 64, 64, 64, 32, 0, 0}));
}

TEST(BitmapDataBlur, MorePassesSpreadFurtherAndKeepTheTotal) {
    auto once = dot(15, 1, 7, 0), thrice = dot(15, 1, 7, 0);
    once->applyFilter(*once, *once->rect(), Point(), BlurFilter(3, 0, 1));
    thrice->applyFilter(*thrice, *thrice->rect(), Point(), BlurFilter(3, 0, 3));
    // Three passes of a box 3 wide weigh the seven pixels 1, 3, 6, 7, 6, 3, 1 out of 27. That
    // gives alpha of about 9 at x 4, 28 at x 5, 57 at x 6 and a peak of about 66 at x 7.
    std::vector<uint32_t> a = alphaRow(*thrice, 0);
    EXPECT_EQ(alphaRow(*once, 0)[5], 0u);
    EXPECT_GT(a[4], 0u);  // three passes of radius 1 reach 3 pixels
    EXPECT_EQ(a[3], 0u);
    EXPECT_GT(a[7], a[6]);
    EXPECT_GT(a[6], a[5]);
    EXPECT_EQ(a[6], a[8]);
    EXPECT_NEAR(static_cast<double>(alphaSum(*thrice)), 255, 3);
    // Blurred premultiplied, the colour stays white wherever there is some.
    for (int x = 4; x <= 10; ++x) EXPECT_EQ(thrice->getPixel(x, 0), 0xFFFFFFu) << x;
}

TEST(BitmapDataBlur, ARegionBlursAsIfCutFromAWiderImage) {
    // The dot sits on the region's edge; the later passes must see what
    // the first pushed past that edge.
    auto wide = dot(20, 1, 10, 0);
    // Serves as the reference: the same blur over the whole row, with nothing cut off near the
    // dot.
    wide->applyFilter(*wide, *wide->rect(), Point(), BlurFilter(3, 0, 3));
    auto region = make<BitmapData>(20, 1, true, 0xFF00FF00);
    auto src = dot(20, 1, 10, 0);
    // Source x 10 to 13 goes to destination x 3 to 6, so destination x matches reference x + 7.
    // After one pass x 9, 10 and 11 each hold 85. The second pass at x 10 then gives 85, but only
    // about 57 if the value at x 9 were dropped.
    region->applyFilter(*src, Rectangle(10, 0, 4, 1), Point(3, 0), BlurFilter(3, 0, 3));
    std::vector<uint32_t> expected = alphaRow(*wide, 0);
    for (int x = 0; x < 20; ++x) {
        if (x >= 3 && x < 7)
            EXPECT_EQ(region->getPixel32(x, 0) >> 24, expected[static_cast<size_t>(x + 7)]) << x;
        else
            EXPECT_EQ(region->getPixel32(x, 0), 0xFF00FF00u) << x;  // outside the written rectangle
    }
}

TEST(BitmapDataBlur, IntoAnOpaqueImageKeepsAlphaFull) {
    auto dest = make<BitmapData>(5, 5, false, 0xFF000000);
    // Blurring the dot gives translucent pixels, but this image has no alpha channel, so each
    // pixel must still read as opaque. The last check makes sure the blur painted something and
    // did not merely leave black.
    dest->applyFilter(*dot(5, 5, 2, 2), Rectangle(0, 0, 5, 5), Point(), BlurFilter(3, 3, 2));
    for (uint32_t p : dest->getPixels(*dest->rect())) EXPECT_EQ(p >> 24, 255u);
    EXPECT_GT(dest->getPixel32(2, 2) & 0xFF, 0u);
}

TEST(BitmapDataBlur, QualityZeroAndSizesBelowOneLeaveTheImage) {
    struct Settings {
        double x, y;
        int quality;
    };
    // The first setting has real sizes but no passes; the second has passes but sizes below one
    // pixel on both axes.
    for (Settings s : {Settings{5, 5, 0}, Settings{0.5, 0, 3}}) {
        auto image = dot(5, 5, 2, 2);
        image->applyFilter(*image, *image->rect(), Point(), BlurFilter(s.x, s.y, s.quality));
        // A total of 255 together with a fully opaque centre means that no other pixel gained
        // alpha.
        EXPECT_EQ(alphaSum(*image), 255u);
        EXPECT_EQ(image->getPixel32(2, 2), 0xFFFFFFFFu);
    }
}

}  // namespace
