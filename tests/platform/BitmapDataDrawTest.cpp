// Pixel images: draw() with transforms, clipping, smoothing, colour
// transforms and the normal, multiply and subtract blends.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "Pixels.hpp"
#include "platform/pixels/BitmapData.hpp"
#include "platform/pixels/ColorTransform.hpp"
#include "platform/pixels/Matrix.hpp"

namespace {

using platform::BitmapData;
using platform::BlendMode;
using platform::make;
using platform::Matrix;
using platform::Rectangle;

using test_support::channel;

::testing::AssertionResult near(uint32_t actual, uint32_t expected) { return test_support::colorNear(actual, expected, 1); }

// A display-object stand-in: a solid rectangle that sets its own operator,
// as a node compositing itself would.
class SolidRect : public platform::BitmapDrawable {
public:
    // Takes the colour as unpremultiplied ARGB, the same layout as the pixel values the tests
    // compare.
    SolidRect(double w, double h, uint32_t argb) : w_(w), h_(h), argb_(argb) {}
    void paintInto(cairo_t* cr, const platform::ColorTransform*, bool) const override {
        // Paired with the restore below, so that the operator and source colour set here do not
        // leak into the caller's later drawing.
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        // Cairo expects unpremultiplied components from 0 to 1, hence each byte is divided by 255
        // and alpha is passed separately.
        cairo_set_source_rgba(cr, channel(argb_, 16) / 255.0, channel(argb_, 8) / 255.0, channel(argb_, 0) / 255.0,
                              channel(argb_, 24) / 255.0);
        cairo_rectangle(cr, 0, 0, w_, h_);
        cairo_fill(cr);
        cairo_restore(cr);
    }

private:
    double w_, h_;
    uint32_t argb_;
};

// 2 × 2 source: red, green / blue, white.
std::shared_ptr<BitmapData> quad() {
    // Four different colours make a flipped, swapped or shifted pixel show up in the comparison.
    auto q = make<BitmapData>(2, 2, true, 0);
    q->setPixel32(0, 0, 0xFFFF0000);
    q->setPixel32(1, 0, 0xFF00FF00);
    q->setPixel32(0, 1, 0xFF0000FF);
    q->setPixel32(1, 1, 0xFFFFFFFF);
    return q;
}

TEST(BitmapDataDraw, ScaledWithoutSmoothingRepeatsSourcePixelsExactly) {
    auto source = quad();
    auto dest = make<BitmapData>(10, 10, true, 0);
    // Scale 3 in both directions, then move by (1, 2). The two source pixels per axis cover x 1 to
    // 6 and y 2 to 7.
    Matrix m(3, 0, 0, 3, 1, 2);
    dest->draw(*source, &m);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            bool inside = x >= 1 && x < 7 && y >= 2 && y < 8;
            // Undoes the matrix with integer division: destination (6, 7) gives (5 / 3, 5 / 3) =
            // (1, 1), the white pixel. The bounds test comes first, since coordinates left of or
            // above the image would give a wrong source index.
            uint32_t expected = inside ? source->getPixel32((x - 1) / 3, (y - 2) / 3) : 0;
            EXPECT_EQ(dest->getPixel32(x, y), expected) << x << "," << y;
        }
}

TEST(BitmapDataDraw, SmoothingBlendsInsideButKeepsTheEdgesSolid) {
    auto source = make<BitmapData>(2, 1, true, 0xFF000000);
    source->setPixel32(1, 0, 0xFFFFFFFF);
    auto dest = make<BitmapData>(8, 1, true, 0);
    // Each source pixel becomes four wide, so their centres fall at x 2 and 6.
    Matrix m(4, 0, 0, 1, 0, 0);
    dest->draw(*source, &m, nullptr, BlendMode::Normal, nullptr, true);
    // The outermost pixels lie beyond those centres. They must take the full edge colour and not
    // fade into the transparency around the source.
    EXPECT_EQ(dest->getPixel32(0, 0), 0xFF000000u);
    EXPECT_EQ(dest->getPixel32(7, 0), 0xFFFFFFFFu);
    // These two pixels straddle the border between black and white, so their colour must lie
    // strictly between the two while alpha stays full. The exact grey is left open.
    for (int x : {3, 4}) {
        uint32_t grey = channel(dest->getPixel32(x, 0), 16);
        EXPECT_GT(grey, 0u) << x;
        EXPECT_LT(grey, 255u) << x;
        EXPECT_EQ(dest->getPixel32(x, 0) >> 24, 255u);
    }
    // The source is opaque, so this draw replaces the smoothed pixels and the image needs no
    // clearing first.
    dest->draw(*source, &m);  // without smoothing, the same pixels are hard
    EXPECT_EQ(dest->getPixel32(3, 0), 0xFF000000u);
    EXPECT_EQ(dest->getPixel32(4, 0), 0xFFFFFFFFu);
}

TEST(BitmapDataDraw, ClipRectLimitsThePaintedPixels) {
    auto dest = make<BitmapData>(4, 4, true, 0);
    // Position then size: columns and rows 1 and 2 are kept, and the outer ring must stay
    // transparent although the rectangle covers the whole image.
    Rectangle clip(1, 1, 2, 2);
    dest->draw(SolidRect(4, 4, 0xFF00FF00), nullptr, nullptr, BlendMode::Normal, &clip);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(dest->getPixel32(x, y), x >= 1 && x < 3 && y >= 1 && y < 3 ? 0xFF00FF00u : 0u) << x << "," << y;
}

TEST(BitmapDataDraw, NormalCompositesTranslucentSourcesOver) {
    auto dest = make<BitmapData>(1, 1, true, 0xFF0000FF);
    dest->draw(SolidRect(1, 1, 0x80FF0000));
    // Alpha 0x80 is 128 of 255: red becomes 128 (0x80), and blue keeps 255 · 127 / 255 = 127
    // (0x7F). One step of rounding is allowed.
    EXPECT_TRUE(near(dest->getPixel32(0, 0), 0xFF80007F));
}

// One row of the blend table, with colours as unpremultiplied ARGB. The name becomes part of the
// test's name, so it must be unique and made of letters and digits.
struct BlendCase {
    const char* name;
    BlendMode mode;
    uint32_t dest;
    uint32_t source;
    uint32_t expected;
};

class BlendModes : public ::testing::TestWithParam<BlendCase> {};

TEST_P(BlendModes, CombineKnownColours) {
    const BlendCase& c = GetParam();
    // The source covers the left half only; the right half must stay.
    auto dest = make<BitmapData>(2, 1, true, c.dest);
    // Half as wide as the destination, so a blend that also touched uncovered pixels would change
    // the right one and be caught.
    auto source = make<BitmapData>(1, 1, true, c.source);
    dest->draw(*source, nullptr, nullptr, c.mode);
    EXPECT_TRUE(near(dest->getPixel32(0, 0), c.expected));
    EXPECT_EQ(dest->getPixel32(1, 0), c.dest);
    // A display object as the source blends the same, whatever operator it sets itself.
    auto viaNode = make<BitmapData>(2, 1, true, c.dest);
    // SolidRect switches the context to the OVER operator while painting. An operator set on that
    // context beforehand would be lost, so the blend has to hold regardless of what the object
    // does.
    viaNode->draw(SolidRect(1, 1, c.source), nullptr, nullptr, c.mode);
    EXPECT_TRUE(near(viaNode->getPixel32(0, 0), c.expected));
    EXPECT_EQ(viaNode->getPixel32(1, 0), c.dest);
}

// Worked values: multiply gives 0x40 · 0x80 / 255 = 32 (0x20). Subtract gives 0x80 − 0x20 = 0x60,
// while 0x40 − 0xFF stops at 0. With a translucent source the blended colour is mixed with the old
// one by alpha: subtracting white at 128 of 255 leaves 128 · 127 / 255, about 64 (0x40).
INSTANTIATE_TEST_SUITE_P(
    BitmapDataDraw, BlendModes,
    ::testing::Values(
        // each channel s·d/255
        BlendCase{"MultiplyOpaque", BlendMode::Multiply, 0xFF808080, 0xFF4080FF, 0xFF204080},
        BlendCase{"MultiplyByWhiteKeeps", BlendMode::Multiply, 0xFF123456, 0xFFFFFFFF, 0xFF123456},
        // half-transparent black darkens by half
        BlendCase{"MultiplyTranslucent", BlendMode::Multiply, 0xFF808080, 0x80000000, 0xFF404040},
        // each channel max(0, d − s)
        BlendCase{"SubtractOpaque", BlendMode::Subtract, 0xFF8040C0, 0xFF20FF40, 0xFF600080},
        BlendCase{"SubtractBlackKeeps", BlendMode::Subtract, 0xFF8040C0, 0xFF000000, 0xFF8040C0},
        // half-transparent white takes away half
        BlendCase{"SubtractTranslucent", BlendMode::Subtract, 0xFF8040C0, 0x80FFFFFF, 0xFF402060},
        // where the image is empty the source shows, as with multiply
        BlendCase{"SubtractOntoEmpty", BlendMode::Subtract, 0x00000000, 0xFF20FF40, 0xFF20FF40},
        BlendCase{"MultiplyOntoEmpty", BlendMode::Multiply, 0x00000000, 0xFF20FF40, 0xFF20FF40}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(BitmapDataDraw, SubtractHonoursMatrixAndClip) {
    auto dest = make<BitmapData>(4, 1, false, 0xFF808080);
    auto source = make<BitmapData>(1, 1, true, 0xFF101010);
    Matrix m(2, 0, 0, 1, 1, 0);  // covers x 1 and 2
    Rectangle clip(2, 0, 2, 1);  // keeps x 2 and 3
    // Only x 2 lies in both the scaled source and the clip, so it alone drops from 0x80 to 0x70.
    // Pixel 1 would change if the clip were ignored, and pixel 3 if the clip were filled instead
    // of intersected.
    dest->draw(*source, &m, nullptr, BlendMode::Subtract, &clip);
    EXPECT_EQ(dest->getPixel32(0, 0), 0xFF808080u);
    EXPECT_EQ(dest->getPixel32(1, 0), 0xFF808080u);
    EXPECT_EQ(dest->getPixel32(2, 0), 0xFF707070u);
    EXPECT_EQ(dest->getPixel32(3, 0), 0xFF808080u);
}

TEST(BitmapDataDraw, ColorTransformAppliesToTheSourcePixels) {
    auto dest = make<BitmapData>(1, 1, true, 0);
    auto source = make<BitmapData>(1, 1, true, 0xFF808080);
    // Multipliers come first, then offsets, in the order red, green, blue, alpha. Red 0x80 · 0
    // gives 0, green stays 0x80, and blue becomes 0x80 + 16 = 0x90.
    platform::ColorTransform noRed(0, 1, 1, 1, 0, 0, 16, 0);
    dest->draw(*source, nullptr, &noRed);
    EXPECT_EQ(dest->getPixel32(0, 0), 0xFF008090u);
    // The transform must act on what is painted, not on the source image itself.
    EXPECT_EQ(source->getPixel32(0, 0), 0xFF808080u);
}

TEST(BitmapDataDraw, AnImageDrawnOntoItselfPaintsItsFormerPixels) {
    auto image = make<BitmapData>(3, 1, true, 0);
    image->setPixel32(0, 0, 0xFFFF0000);
    image->setPixel32(1, 0, 0xFF00FF00);
    Matrix shift(1, 0, 0, 1, 1, 0);
    // Moves the image one pixel right over itself. Reading pixels already overwritten would carry
    // red on into x 2, where the former green is expected. Pixel 0 is not covered and keeps its
    // red.
    image->draw(*image, &shift);
    EXPECT_EQ(image->getPixel32(0, 0), 0xFFFF0000u);
    EXPECT_EQ(image->getPixel32(1, 0), 0xFFFF0000u);
    EXPECT_EQ(image->getPixel32(2, 0), 0xFF00FF00u);
}

TEST(BitmapDataDraw, OpaqueImagesStayOpaqueUnderRotatedSmoothedDraws) {
    auto dest = make<BitmapData>(12, 12, false, 0xFF000000);
    auto source = make<BitmapData>(6, 6, true, 0x80FFFFFF);
    Matrix m;
    // Rotation comes before the move, so the square turns about its own corner and the move then
    // brings it inside the 12 × 12 image. The slanted edges give partly covered pixels, where
    // alpha is most likely to slip below full.
    m.rotate(M_PI / 5);
    m.translate(6, 1);
    for (BlendMode mode : {BlendMode::Normal, BlendMode::Multiply, BlendMode::Subtract}) {
        // The image is not reset between modes, so each blend works on the result of the one
        // before.
        dest->draw(*source, &m, nullptr, mode, nullptr, true);
        for (uint32_t p : dest->getPixels(*dest->rect())) ASSERT_EQ(p >> 24, 255u);
    }
}

TEST(BitmapDataDraw, ASingularMatrixDrawsNothing) {
    auto dest = make<BitmapData>(2, 2, true, 0);
    // The zero x scale flattens the source to no width and leaves the matrix without an inverse.
    // Such a draw must leave the image untouched.
    Matrix flat(0, 0, 0, 1, 0, 0);
    // The temporary source lives until the end of this statement, so it outlasts the draw.
    dest->draw(*quad(), &flat);
    for (uint32_t p : dest->getPixels(*dest->rect())) EXPECT_EQ(p, 0u);
}

}  // namespace
