// Pixel images: random noise and fractal Perlin noise.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "Pixels.hpp"
#include "platform/pixels/BitmapData.hpp"
#include "platform/core/Random.hpp"

namespace {

using platform::BitmapData;
using platform::make;
using platform::Point;

using test_support::channel;

std::vector<uint32_t> pixelsOf(const BitmapData& image) { return image.getPixels(*image.rect()); }

TEST(BitmapDataNoise, DependsOnlyOnTheSeed) {
    auto a = make<BitmapData>(32, 32), b = make<BitmapData>(32, 32), c = make<BitmapData>(32, 32);
    platform::seedRandom(1);
    a->noise(42);
    platform::seedRandom(2);  // the runtime's random source plays no part
    b->noise(42);
    c->noise(43);
    EXPECT_EQ(pixelsOf(*a), pixelsOf(*b));
    EXPECT_NE(pixelsOf(*a), pixelsOf(*c));
}

TEST(BitmapDataNoise, FillsTheChosenChannelsWithinTheLevels) {
    auto image = make<BitmapData>(64, 64, true, 0x12345678);
    image->noise(7, 10, 20, BitmapData::RED | BitmapData::BLUE);
    int lowest = 255, highest = 0;
    for (uint32_t p : pixelsOf(*image)) {
        EXPECT_EQ(channel(p, 24), 255);  // alpha not chosen: opaque
        EXPECT_EQ(channel(p, 8), 0);     // green not chosen: 0
        for (int shift : {16, 0}) {
            lowest = std::min(lowest, channel(p, shift));
            highest = std::max(highest, channel(p, shift));
        }
    }
    EXPECT_EQ(lowest, 10);
    EXPECT_EQ(highest, 20);
}

TEST(BitmapDataNoise, GreyScaleAndAlpha) {
    auto grey = make<BitmapData>(16, 16);
    grey->noise(123, 0, 48, 7, true);
    bool varied = false;
    const uint32_t first = grey->getPixel32(0, 0);
    for (uint32_t p : pixelsOf(*grey)) {
        EXPECT_EQ(channel(p, 16), channel(p, 0));
        EXPECT_EQ(channel(p, 8), channel(p, 0));
        EXPECT_LE(channel(p, 0), 48);
        varied = varied || p != first;
    }
    EXPECT_TRUE(varied);

    auto withAlpha = make<BitmapData>(16, 16, true);
    withAlpha->noise(5, 0, 255, 15);
    auto opaque = make<BitmapData>(16, 16, false);
    opaque->noise(5, 0, 255, 15);
    uint32_t translucent = 0;
    for (uint32_t p : pixelsOf(*withAlpha)) translucent += channel(p, 24) < 255;
    EXPECT_GT(translucent, 200u);
    for (uint32_t p : pixelsOf(*opaque)) EXPECT_EQ(channel(p, 24), 255);
}

// The largest difference of red between the image and the image shifted
// cyclically by (dx, dy): the shifted image's pixel (x, y) against the
// original's ((x + dx) mod w, (y + dy) mod h).
uint32_t cyclicMismatch(const BitmapData& image, const BitmapData& shifted, int dx, int dy) {
    const int w = image.width(), h = image.height();
    uint32_t largest = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int a = static_cast<int>(shifted.getPixel(x, y) >> 16);
            int b = static_cast<int>(image.getPixel((x + dx) % w, (y + dy) % h) >> 16);
            largest = std::max(largest, static_cast<uint32_t>(std::abs(a - b)));
        }
    return largest;
}

TEST(BitmapDataPerlinNoise, StitchedImagesTileSeamlessly) {
    // Base sizes that do not divide the image: stitching must round them.
    // Shifting every octave by half the image moves the seams into the
    // middle; a tiling image then shows there exactly the noise that
    // continues its right edge into its left and its bottom into its top.
    const int w = 90, h = 70;
    std::vector<std::shared_ptr<Point>> half(4, make<Point>(w / 2, h / 2));
    for (bool stitch : {true, false}) {
        auto image = make<BitmapData>(w, h), shifted = make<BitmapData>(w, h);
        image->perlinNoise(26, 19, 4, 11, stitch, true, 7, true);
        shifted->perlinNoise(26, 19, 4, 11, stitch, true, 7, true, half);
        if (stitch)
            EXPECT_LE(cyclicMismatch(*image, *shifted, w / 2, h / 2), 1u);  // rounding only
        else
            EXPECT_GT(cyclicMismatch(*image, *shifted, w / 2, h / 2), 40u);
    }
}

TEST(BitmapDataPerlinNoise, DependsOnlyOnItsSettingsAndSeed) {
    auto a = make<BitmapData>(40, 30), b = make<BitmapData>(40, 30), c = make<BitmapData>(40, 30);
    a->perlinNoise(15, 15, 3, 5, true, true);
    platform::seedRandom(99);
    b->perlinNoise(15, 15, 3, 5, true, true);
    c->perlinNoise(15, 15, 3, 6, true, true);
    EXPECT_EQ(pixelsOf(*a), pixelsOf(*b));
    EXPECT_NE(pixelsOf(*a), pixelsOf(*c));
}

TEST(BitmapDataPerlinNoise, ChannelsAndGreyScale) {
    auto grey = make<BitmapData>(30, 30);
    grey->perlinNoise(10, 10, 2, 1, false, true, 7, true);
    for (uint32_t p : pixelsOf(*grey)) {
        EXPECT_EQ(channel(p, 24), 255);
        EXPECT_EQ(channel(p, 16), channel(p, 8));
        EXPECT_EQ(channel(p, 8), channel(p, 0));
    }

    auto blueOnly = make<BitmapData>(30, 30);
    blueOnly->perlinNoise(10, 10, 2, 1, false, true, BitmapData::BLUE);
    int lowest = 255, highest = 0;
    for (uint32_t p : pixelsOf(*blueOnly)) {
        EXPECT_EQ(p & 0xFFFFFF00u, 0xFF000000u);
        lowest = std::min(lowest, channel(p, 0));
        highest = std::max(highest, channel(p, 0));
    }
    EXPECT_GT(highest - lowest, 60);

    // Colour channels are independent noises.
    auto colour = make<BitmapData>(30, 30);
    colour->perlinNoise(10, 10, 2, 1, false, true, 7);
    uint32_t unequal = 0;
    for (uint32_t p : pixelsOf(*colour)) unequal += channel(p, 16) != channel(p, 8);
    EXPECT_GT(unequal, 600u);
}

TEST(BitmapDataPerlinNoise, TurbulenceIsTheMagnitudeOfFractalNoise) {
    // With one octave, fractal noise is (n + 1)·127.5 and turbulence |n|·255
    // of the same n.
    auto fractal = make<BitmapData>(50, 50), turbulence = make<BitmapData>(50, 50);
    fractal->perlinNoise(20, 20, 1, 3, true, true, 7, true);
    turbulence->perlinNoise(20, 20, 1, 3, true, false, 7, true);
    double sum = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x) {
            int f = static_cast<int>(fractal->getPixel(x, y) & 0xFF);
            int t = static_cast<int>(turbulence->getPixel(x, y) & 0xFF);
            ASSERT_NEAR(t, std::abs(2 * f - 255), 2) << x << "," << y;
            sum += f;
        }
    EXPECT_NEAR(sum / 2500, 127.5, 20);
}

TEST(BitmapDataPerlinNoise, AnOctaveOffsetShiftsThatOctave) {
    auto plain = make<BitmapData>(40, 20), shifted = make<BitmapData>(40, 20);
    plain->perlinNoise(12, 12, 1, 4, false, true, 7, true);
    std::vector<std::shared_ptr<Point>> offsets = {make<Point>(8, 3)};
    shifted->perlinNoise(12, 12, 1, 4, false, true, 7, true, offsets);
    for (int y = 0; y + 3 < 20; ++y)
        for (int x = 0; x + 8 < 40; ++x) ASSERT_EQ(shifted->getPixel(x, y), plain->getPixel(x + 8, y + 3)) << x << "," << y;
}

}  // namespace
