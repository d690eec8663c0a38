/*
 * Turns fractional rectangles into whole-pixel regions, clips copies against both images, and
 * moves premultiplied pixels between cairo surfaces and plain arrays. The array readers flush the
 * surface before touching its memory, since cairo may still hold pending drawing. ColorTables
 * evaluates a transform once per channel value and then recolours pixels by lookup, remembering
 * recent results between calls.
 */
#include "platform/pixels/BitmapDataRegion.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/pixels/BitmapDataPixels.hpp"
#include "platform/pixels/ColorTransform.hpp"

namespace platform::region {

namespace {
// Far beyond any image side, small enough that sums of two never overflow.
constexpr double PIXEL_BOUND = 1 << 28;

// Cairo gives the stride in bytes and may pad rows, so rows are stepped by stride / 4 pixels
// rather than by the width.
const uint32_t* rowOf(const BitmapData& image, int y) {
    cairo_surface_t* s = image.surface();
    const auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s));
    return data + static_cast<size_t>(y) * static_cast<size_t>(cairo_image_surface_get_stride(s) / 4);
}
}  // namespace

int toPixel(double v) {
    // NaN has to go first: clamp would pass it through, and converting it to int is undefined.
    if (std::isnan(v)) return 0;
    // Halves round upwards: 2.5 becomes 3 and -2.5 becomes -2. Clamping comes before the cast so
    // that the value fits an int.
    return static_cast<int>(std::floor(std::clamp(v, -PIXEL_BOUND, PIXEL_BOUND) + 0.5));
}

// Rounds the edges, not the size, so rectangles sharing an edge neither overlap nor leave a gap.
// With x = 0.4 and width = 1.2 the edges are 0 and 2, giving width 2. A negative size ends as 0.
PixelRect fromRectangle(const Rectangle& r) {
    int x0 = toPixel(r.x), y0 = toPixel(r.y);
    int x1 = toPixel(r.x + r.width), y1 = toPixel(r.y + r.height);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

PixelRect intersect(const PixelRect& a, const PixelRect& b) {
    int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    // Regions that merely touch share no pixel; the result then has both sides 0, never negative.
    if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

Copy clipCopy(PixelRect source, int destX, int destY, int sourceWidth, int sourceHeight, int destWidth,
              int destHeight) {
    // Clip in source space, moving the destination along, then the reverse.
    PixelRect inSource = intersect(source, {0, 0, sourceWidth, sourceHeight});
    // What was cut from the source's left or top shifts the destination equally. Copying x = -2,
    // width 10 from an image 8 wide to destX 5 reads from 0 and lands at 7; a destination 10 wide
    // then leaves 3 columns.
    destX += inSource.x - source.x;
    destY += inSource.y - source.y;
    PixelRect inDest = intersect({destX, destY, inSource.width, inSource.height}, {0, 0, destWidth, destHeight});
    Copy c;
    c.source = {inSource.x + (inDest.x - destX), inSource.y + (inDest.y - destY), inDest.width, inDest.height};
    c.destX = inDest.x;
    c.destY = inDest.y;
    if (inSource.empty()) c.source.width = c.source.height = 0;
    return c;
}

// The area must already lie inside the image, as nothing is clipped here. An empty area or
// disposed image gives an empty vector.
std::vector<uint32_t> read(const BitmapData& image, const PixelRect& area) {
    std::vector<uint32_t> out;
    if (area.empty() || image.disposed()) return out;
    cairo_surface_flush(image.surface());
    out.resize(static_cast<size_t>(area.width) * static_cast<size_t>(area.height));
    for (int y = 0; y < area.height; ++y)
        std::memcpy(out.data() + static_cast<size_t>(y) * area.width, rowOf(image, area.y + y) + area.x,
                    static_cast<size_t>(area.width) * 4);
    return out;
}

std::vector<uint32_t> readPadded(const BitmapData& image, const PixelRect& area) {
    // Sized for the whole area before any early return, so callers can index it by area even when
    // nothing was read.
    std::vector<uint32_t> out(static_cast<size_t>(std::max(0, area.width)) * static_cast<size_t>(std::max(0, area.height)), 0);
    if (area.empty() || image.disposed()) return out;
    const PixelRect inside = intersect(area, {0, 0, image.width(), image.height()});
    if (inside.empty()) return out;
    cairo_surface_flush(image.surface());
    for (int y = inside.y; y < inside.y + inside.height; ++y)
        std::memcpy(out.data() + static_cast<size_t>(y - area.y) * area.width + (inside.x - area.x),
                    rowOf(image, y) + inside.x, static_cast<size_t>(inside.width) * 4);
    return out;
}

Surface::Surface(int width, int height) : s_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)) {
    if (cairo_surface_status(s_) != CAIRO_STATUS_SUCCESS) {
        // A destructor does not run when its constructor throws, so the failed surface is released
        // here.
        cairo_surface_destroy(s_);
        throw Error("cannot allocate a drawing surface of " + std::to_string(width) + " x " + std::to_string(height));
    }
}

ColorTables::ColorTables(const ColorTransform& transform, bool forceOpaque) {
    for (uint32_t v = 0; v < 256; ++v) {
        // The product repeats v in all four bytes, so one call yields the entries of all four
        // channels.
        uint32_t t = transform.apply(v * 0x01010101u);
        alpha_[v] = forceOpaque ? 255 : static_cast<uint8_t>(t >> 24);
        red_[v] = static_cast<uint8_t>(t >> 16);
        green_[v] = static_cast<uint8_t>(t >> 8);
        blue_[v] = static_cast<uint8_t>(t);
    }
}

void ColorTables::apply(const uint32_t* in, uint32_t* out, int count) const {
    const uint8_t* un = pixels::unpremultiplyTable();
    const uint8_t* pre = pixels::premultiplyTable();
    // Images are full of runs of one value (cleared areas, fills) and of a
    // few values over and over (blurred greys): recent results are kept in
    // a small table by value, across rows, every slot starting as the
    // result for 0.
    const uint32_t zero = convert(0, un, pre);
    if (recent_.empty()) recent_.assign(size_t{1} << RECENT_BITS, Slot{0, zero});
    uint32_t lastIn = 0, lastOut = zero;
    for (int i = 0; i < count; ++i) {
        const uint32_t p = in[i];
        if (p != lastIn) {
            // The top RECENT_BITS bits of the product pick one of 4096 slots. Pixels that collide
            // replace each other, which costs a conversion but never a wrong result, because the
            // slot's key is compared.
            Slot& slot = recent_[(p * 0x9E3779B1u) >> (32 - RECENT_BITS)];
            if (slot.in != p) slot = {p, convert(p, un, pre)};
            lastIn = p;
            lastOut = slot.out;
        }
        out[i] = lastOut;
    }
}

uint32_t ColorTables::convert(uint32_t premultiplied, const uint8_t* un, const uint8_t* pre) const {
    const uint32_t p = pixels::unpremultiplyFast(premultiplied, un);
    // Widening to uint32_t before shifting keeps an alpha of 128 or more out of the sign bit of an
    // int.
    const uint32_t q = uint32_t{alpha_[p >> 24]} << 24 | uint32_t{red_[(p >> 16) & 0xFF]} << 16 |
                       uint32_t{green_[(p >> 8) & 0xFF]} << 8 | blue_[p & 0xFF];
    return pixels::premultiplyFast(q, pre);
}

}  // namespace platform::region
