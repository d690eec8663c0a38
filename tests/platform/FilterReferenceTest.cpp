// The display filters' fast paths against plain reference versions of the
// same arithmetic, on an image with every kind of alpha.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/pixels/BitmapFilter.hpp"
#include "platform/pixels/CairoHandles.hpp"
#include "platform/display/Filters.hpp"

namespace {

using platform::DropShadowFilter;

// Adding 127 before the division rounds to the nearest step instead of down, and a factor of 255
// returns the other operand unchanged. For 128 × 128 it gives 16511 / 255 = 64.
uint32_t mul255(uint32_t a, uint32_t b) { return (a * b + 127) / 255; }
// Alpha goes in as it is and each colour channel is multiplied by it, so no channel of the result
// exceeds its alpha.
uint32_t premultiplied(uint32_t rgb, uint32_t a) {
    return a << 24 | mul255((rgb >> 16) & 0xFF, a) << 16 | mul255((rgb >> 8) & 0xFF, a) << 8 | mul255(rgb & 0xFF, a);
}
// Source-over for premultiplied pixels, where alpha follows the same formula as the colours. The
// cap at 255 stops a channel from carrying into its neighbour should a source colour exceed its
// alpha.
uint32_t over(uint32_t src, uint32_t dst) {
    uint32_t inv = 255 - (src >> 24), out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= std::min<uint32_t>(((src >> shift) & 0xFF) + mul255((dst >> shift) & 0xFF, inv), 255) << shift;
    return out;
}
// Scales alpha along with the colours, so the pixel stays premultiplied.
uint32_t scaled(uint32_t px, uint32_t k) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) out |= mul255((px >> shift) & 0xFF, k) << shift;
    return out;
}

// A 64 × 48 image: a soft disc, a hard square and scattered half-transparent pixels.
platform::SurfacePtr testImage() {
    platform::SurfacePtr image = platform::imageSurface(64, 48);
    auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(image.get()));
    // Cairo gives the stride in bytes; dividing by 4 turns it into pixels, and it may be larger
    // than the width.
    const int stride = cairo_image_surface_get_stride(image.get()) / 4;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            double d = std::hypot(x - 22.0, y - 24.0);
            // Opaque within 10 pixels of the centre, then falling linearly to nothing at 16: at d
            // = 13 the alpha is 255 × 3 / 6, cut to 127.
            uint32_t a = d < 10 ? 255 : d < 16 ? static_cast<uint32_t>(255 * (16 - d) / 6) : 0;
            if (x >= 40 && x < 52 && y >= 8 && y < 20) a = 255;
            // Comes last, so the scattered pixels also land inside the disc and the square.
            if ((x * 7 + y * 13) % 29 == 0) a = 128;
            // Adding x changes only the blue byte: 0xC0 + 63 is 0xFF, so it never carries into
            // green.
            data[y * stride + x] = premultiplied(0x3080C0 + uint32_t(x), a);
        }
    // The pixels were written behind Cairo's back, so it has to be told before it uses the surface
    // again.
    cairo_surface_mark_dirty(image.get());
    return image;
}

std::vector<uint32_t> pixelsOf(cairo_surface_t* s) {
    // Finishes any pending Cairo drawing before the memory is read directly.
    cairo_surface_flush(s);
    const auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s));
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s) / 4;
    std::vector<uint32_t> out;
    // Copies only the visible width of each row, so the result is indexed y * w + x without
    // padding.
    for (int y = 0; y < h; ++y) out.insert(out.end(), data + y * stride, data + y * stride + w);
    return out;
}

// The shadow as the four-byte blur and per-pixel arithmetic give it.
std::vector<uint32_t> referenceShadow(std::vector<uint32_t> px, int w, int h, const DropShadowFilter& f) {
    std::vector<uint32_t> shadow(px.size());
    // Only alpha matters here. An inner shadow is cast by what surrounds the shape, hence the
    // inverted alpha.
    for (size_t i = 0; i < px.size(); ++i) shadow[i] = (f.inner ? 255 - (px[i] >> 24) : px[i] >> 24) << 24;
    platform::boxBlur(shadow.data(), w, h, w, f.blurX, f.blurY, f.quality);
    // Strength can push k above 1, which is why the product is capped again per pixel: with k =
    // 1.5 an alpha of 200 becomes 255, not 300.
    const double k = std::clamp(f.alpha, 0.0, 1.0) * std::clamp(f.strength, 0.0, 255.0);
    const uint32_t rgb = f.color & 0xFFFFFF, outside = f.inner ? 255 : 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sx = x - f.offsetX(), sy = y - f.offsetY();
            // Beyond the image everything counts as empty, which is 0 for an outer shadow but 255
            // once inverted for an inner one.
            uint32_t sa = sx >= 0 && sy >= 0 && sx < w && sy < h ? shadow[size_t(sy) * w + sx] >> 24 : outside;
            sa = static_cast<uint32_t>(std::min(255.0, std::round(sa * k)));
            uint32_t& p = px[size_t(y) * w + x];
            const uint32_t oa = p >> 24;
            if (f.inner) {
                // Limiting the shadow by the object's own alpha keeps it inside the shape.
                uint32_t s = premultiplied(rgb, mul255(sa, oa));
                p = f.knockout || f.hideObject ? s : over(s, p);
            } else {
                uint32_t s = premultiplied(rgb, sa);
                // The outer shadow lies beneath the object, so the object is the source here, the
                // reverse of the inner case. Knockout is decided before hideObject and keeps the
                // shadow only where the object lets it through.
                p = f.knockout ? scaled(s, 255 - oa) : f.hideObject ? s : over(p, s);
            }
        }
    return px;
}

TEST(FilterReference, DropShadowMatchesTheReferenceForEveryOption) {
    const DropShadowFilter cases[] = {
        DropShadowFilter(4, 45, 0x000000, 0.8, 5, 5),
        DropShadowFilter(6, 200, 0x204080, 1.0, 4.5, 2.25, 1.5, 2),  // blurs of fractional width, stronger
        DropShadowFilter(3, 90, 0xFF0000, 0.5, 8, 8, 1, 3, true),    // inner
        DropShadowFilter(5, 10, 0x00FF00, 1.0, 3, 3, 1, 1, false, true),   // knockout
        DropShadowFilter(5, 300, 0x0000FF, 0.7, 2, 6, 1, 2, false, false, true),  // shadow only
        DropShadowFilter(2, 135, 0x808080, 1.0, 0, 0, 1, 1, true, true),  // inner knockout, no blur
        DropShadowFilter(200, 0, 0, 1.0, 3, 3),                       // offset past the image
    };
    for (const auto& f : cases) {
        SCOPED_TRACE("distance " + std::to_string(f.distance) + ", angle " + std::to_string(f.angle));
        platform::SurfacePtr image = testImage();
        // Must be computed before apply(), which changes this same image in place.
        const std::vector<uint32_t> expected = referenceShadow(pixelsOf(image.get()), 64, 48, f);
        f.apply(image.get());
        const std::vector<uint32_t> actual = pixelsOf(image.get());
        size_t differing = 0;
        // Counts mismatches so that a broken filter gives one number per case, not up to 3072
        // messages.
        for (size_t i = 0; i < actual.size(); ++i) differing += actual[i] != expected[i];
        EXPECT_EQ(differing, 0u);
    }
}

TEST(FilterReference, ColourMatrixMatchesTheReferenceWithinOneStep) {
    // Four rows of five, for red, green, blue and alpha: four factors and then an offset on the 0
    // to 255 scale.
    const platform::ColorMatrixFilter::Values matrices[] = {
        {0.3, 0.59, 0.11, 0, 0, 0.3, 0.59, 0.11, 0, 0, 0.3, 0.59, 0.11, 0, 0, 0, 0, 0, 1, 0},  // grey
        {-1, 0, 0, 0, 255, 0, -1, 0, 0, 255, 0, 0, -1, 0, 255, 0, 0, 0, 1, 0},              // negative
        {1, 0, 0, 0, 20, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0.5, 40},                    // tint, fade, fill empty
    };
    for (const auto& m : matrices) {
        platform::SurfacePtr image = testImage();
        std::vector<uint32_t> before = pixelsOf(image.get());
        platform::ColorMatrixFilter(m).apply(image.get());
        std::vector<uint32_t> after = pixelsOf(image.get());
        for (size_t i = 0; i < before.size(); ++i) {
            const uint32_t px = before[i];
            const double a = px >> 24;
            // The matrix works on colours without premultiplication, so alpha is divided out
            // first; a fully transparent pixel counts as black.
            const double r = a ? ((px >> 16) & 0xFF) * 255.0 / a : 0, g = a ? ((px >> 8) & 0xFF) * 255.0 / a : 0,
                         b = a ? (px & 0xFF) * 255.0 / a : 0;
            auto row = [&](int k) {
                return std::clamp(m[5 * k] * r + m[5 * k + 1] * g + m[5 * k + 2] * b + m[5 * k + 3] * a + m[5 * k + 4], 0.0, 255.0);
            };
            const double na = row(3);
            // Premultiplied again with the new alpha but left unrounded, hence the tolerance of
            // one step. In the third matrix an empty pixel gets alpha 40 and red 20 × 40 / 255,
            // about 3.1.
            const double want[4] = {na, row(0) * na / 255, row(1) * na / 255, row(2) * na / 255};
            const uint32_t got[4] = {after[i] >> 24, (after[i] >> 16) & 0xFF, (after[i] >> 8) & 0xFF, after[i] & 0xFF};
            for (int c = 0; c < 4; ++c) ASSERT_NEAR(got[c], want[c], 1.0) << "pixel " << i << " channel " << c;
        }
    }
}

}  // namespace
