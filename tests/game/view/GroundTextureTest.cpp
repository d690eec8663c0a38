/*
 * These tests build a ground tile from a fill colour and a fixed seed, then check its pixels
 * statistically rather than against a stored picture. Tile keeps the blotch layer, the finished
 * texture and a separately drawn noise image, all from the same seed, so one can be used to
 * explain another. The blotch layer tells the tests which pixels show grain alone and which lie
 * deep in a blotch. A single white tile is shared between the tests, and the spring test borrows
 * its blotch map for a green one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ViewFixture.hpp"
#include "game/view/GroundTexture.hpp"

namespace {

using view::GroundTexture;
using view_testing::channel;

constexpr int N = GroundTexture::SIZE;
constexpr int32_t SEED = 42;

// The three images can be compared pixel by pixel because they share one size and one seed.
// Changing the seed or the noise arguments in just one place breaks the threshold test, which
// expects a kept blotch pixel to equal the noise pixel exactly.
struct Tile {
    explicit Tile(uint32_t fill) : color(fill) {
        platform::BitmapData base(N, N, true, fill);
        blotch = GroundTexture::blotches(base, SEED)->getPixels(platform::Rectangle(0, 0, N, N));
        tile = GroundTexture::make(fill, SEED)->getPixels(platform::Rectangle(0, 0, N, N));
        noise = std::make_shared<platform::BitmapData>(N, N, true, fill);
        noise->perlinNoise(150, 150, 5, SEED, true, true, 7, true);
    }
    // Coordinates wrap around the tile, so a window centred near an edge reads the opposite side.
    // N is added before the remainder because % of a negative number is negative in C++: x = -14
    // becomes N - 14.
    uint32_t blotchAt(int x, int y) const { return blotch[static_cast<size_t>((y + N) % N) * N + (x + N) % N]; }
    uint32_t at(int x, int y) const { return tile[static_cast<size_t>(y) * N + x]; }
    // No blotch pixel within the blur's reach: the pixel shows the grain only.
    bool plain(int x, int y) const {
        // The window is 29 pixels wide and 17 high, and one blotch pixel anywhere in it
        // disqualifies the point. Pixels near a blotch are thus neither plain nor inside.
        for (int dy = -8; dy <= 8; ++dy)
            for (int dx = -14; dx <= 14; ++dx)
                if (blotchAt(x + dx, y + dy) != 0) return false;
        return true;
    }
    // Deep inside a blotch: the whole neighbourhood is blotch.
    bool inside(int x, int y) const {
        for (int dy = -8; dy <= 8; ++dy)
            for (int dx = -14; dx <= 14; ++dx)
                if (blotchAt(x + dx, y + dy) == 0) return false;
        return true;
    }

    uint32_t color;
    std::vector<uint32_t> blotch, tile;
    std::shared_ptr<platform::BitmapData> noise;
};

// Built on first use and then reused, since making a tile draws several full-size noise images.
// The tests get it as const and must not depend on which of them runs first.
const Tile& white() {
    static const Tile t(0xFFFFFFFF);
    return t;
}

TEST(GroundTextureTest, BlotchesOnlyWhereTheNoiseIsAboveTheThreshold) {
    const auto& t = white();
    int kept = 0;
    for (int y = 0; y < N; y += 3)
        for (int x = 0; x < N; x += 3) {
            uint32_t grey = t.noise->getPixel32(x, y);
            uint32_t b = t.blotchAt(x, y);
            // Whole ARGB values are compared as unsigned numbers. With equal alpha and equal
            // colour channels this gives the same order as comparing the greys, and a value equal
            // to the threshold counts as no blotch.
            if (grey <= GroundTexture::BLOTCH_THRESHOLD) {
                ASSERT_EQ(b, 0u) << x << ", " << y;
            } else {
                ASSERT_EQ(b, grey) << x << ", " << y;
                ++kept;
            }
        }
    // Both kinds occur, so the comparison above saw each side of the threshold.
    EXPECT_GT(kept, 200);
    EXPECT_LT(kept, 200 * 200 - 200);
}

TEST(GroundTextureTest, PlainSnowShowsAGreyGrainOfUpTo48) {
    const auto& t = white();
    int plain = 0, darkest = 0, lightest = 255;
    for (int y = 0; y < N; y += 2)
        for (int x = 0; x < N; x += 2) {
            if (!t.plain(x, y)) continue;
            uint32_t p = t.at(x, y);
            ASSERT_EQ(channel(p, 24), 255);
            ASSERT_EQ(channel(p, 16), channel(p, 8));
            ASSERT_EQ(channel(p, 8), channel(p, 0));
            // The fill is white, so whatever is missing from 255 is the grain's share: a channel
            // of 215 means a grain of 40.
            int grain = 255 - channel(p, 0);
            ASSERT_LE(grain, static_cast<int>(GroundTexture::GRAIN_HIGH)) << x << ", " << y;
            darkest = std::max(darkest, grain), lightest = std::min(lightest, grain);
            ++plain;
        }
    ASSERT_GT(plain, 500);
    // The upper limit alone would also pass for a tile without grain. These two bounds demand that
    // the grain uses nearly its whole range.
    EXPECT_LE(lightest, 3);
    EXPECT_GE(darkest, 45);
}

TEST(GroundTextureTest, BlotchesAreDarkerThanPlainSnow) {
    const auto& t = white();
    double plainSum = 0, insideSum = 0;
    int plainCount = 0, insideCount = 0;
    for (int y = 0; y < N; y += 4)
        for (int x = 0; x < N; x += 4) {
            int v = channel(t.at(x, y), 8);
            if (t.plain(x, y)) plainSum += v, ++plainCount;
            else if (t.inside(x, y)) insideSum += v, ++insideCount;
        }
    ASSERT_GT(plainCount, 50);
    ASSERT_GT(insideCount, 50);
    // Multiplying by greys of 145..255 at alpha 0.7 darkens by up to 30%.
    EXPECT_LT(insideSum / insideCount, plainSum / plainCount - 15);
}

TEST(GroundTextureTest, TheTileRepeatsWithoutASeam) {
    const auto& t = white();
    // The difference in the blue channel between two noise pixels, which stands for the grey
    // because the noise is drawn in greyscale.
    auto step = [&](int x0, int y0, int x1, int y1) {
        return std::abs(channel(t.noise->getPixel32(x0, y0), 0) - channel(t.noise->getPixel32(x1, y1), 0));
    };
    double seamX = 0, seamY = 0, inner = 0;
    for (int i = 0; i < N; ++i) {
        seamX += step(N - 1, i, 0, i);
        seamY += step(i, N - 1, i, 0);
        inner += step(N / 2, i, N / 2 + 1, i);
    }
    // The sums run over N pixel pairs, so the limit is twice the average inner step plus one
    // level. With an average inner step of 2, the seam may average just under 5.
    EXPECT_LT(seamX, 2 * inner + N);
    EXPECT_LT(seamY, 2 * inner + N);
    // The blotches continue across the edge: the edge columns agree about
    // where blotches are as much as neighbouring inner columns do.
    int disagreeEdge = 0, disagreeInner = 0;
    for (int y = 0; y < N; ++y) {
        disagreeEdge += (t.blotchAt(N - 1, y) == 0) != (t.blotchAt(0, y) == 0);
        disagreeInner += (t.blotchAt(300, y) == 0) != (t.blotchAt(301, y) == 0);
    }
    EXPECT_LE(disagreeEdge, disagreeInner + 12);
}

TEST(GroundTextureTest, SpringStartsFromGreen) {
    const Tile spring(0xFF9DE624);
    int plain = 0;
    for (int y = 0; y < N; y += 5)
        for (int x = 0; x < N; x += 5) {
            // The white tile's blotch map serves here because both tiles are made from the same
            // seed.
            if (!white().plain(x, y)) continue;
            uint32_t p = spring.at(x, y);
            ++plain;
            ASSERT_EQ(channel(p, 24), 255);
            // Green less the grain, each channel alike, never below 0.
            int grain = 0x9D - channel(p, 16);
            ASSERT_GE(grain, 0);
            ASSERT_LE(grain, 48);
            EXPECT_NEAR(channel(p, 8), 0xE6 - grain, 1);
            EXPECT_NEAR(channel(p, 0), std::max(0, 0x24 - grain), 1);
        }
    EXPECT_GT(plain, 100);
}

}  // namespace
