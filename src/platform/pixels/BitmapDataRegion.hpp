#pragma once
// Regions of pixel images: rounding rectangles to whole pixels, clipping a
// copy against both images, reading premultiplied pixels out, and colour
// transforms through per-channel tables.

#include <cstdint>
#include <vector>

#include "platform/pixels/BitmapData.hpp"

namespace platform {
class ColorTransform;
}

namespace platform::region {

// Rounded to the nearest whole pixel; NaN is 0 and huge values are bounded.
int toPixel(double v);
// The pixels whose centres lie inside the rectangle's rounded edges.
PixelRect fromRectangle(const Rectangle& r);
PixelRect intersect(const PixelRect& a, const PixelRect& b);

// A copy of `source` (a region of an image sourceWidth × sourceHeight) to
// (destX, destY) of an image destWidth × destHeight, clipped against both.
struct Copy {
    PixelRect source;
    int destX = 0;
    int destY = 0;
};
Copy clipCopy(PixelRect source, int destX, int destY, int sourceWidth, int sourceHeight, int destWidth,
              int destHeight);

// The premultiplied pixels of a region inside the image, row by row.
std::vector<uint32_t> read(const BitmapData& image, const PixelRect& area);
// The same for a region that may reach beyond the image (0 there).
std::vector<uint32_t> readPadded(const BitmapData& image, const PixelRect& area);

// A scratch ARGB32 image surface owned for the length of one operation.
class Surface {
public:
    Surface(int width, int height);
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    ~Surface() { cairo_surface_destroy(s_); }
    cairo_surface_t* get() const { return s_; }
    int width() const { return cairo_image_surface_get_width(s_); }
    int height() const { return cairo_image_surface_get_height(s_); }
    uint32_t* row(int y) const {
        return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s_) +
                                           static_cast<size_t>(y) * static_cast<size_t>(cairo_image_surface_get_stride(s_)));
    }

private:
    cairo_surface_t* s_;
};

// A colour transform as four 256-entry tables, applied to premultiplied
// pixels (unpremultiplied for the transform, premultiplied again after).
class ColorTables {
public:
    ColorTables(const ColorTransform& transform, bool forceOpaque);
    void apply(const uint32_t* in, uint32_t* out, int count) const;

private:
    uint32_t convert(uint32_t premultiplied, const uint8_t* un, const uint8_t* pre) const;

    uint8_t alpha_[256];
    uint8_t red_[256];
    uint8_t green_[256];
    uint8_t blue_[256];
    // Results already converted, by a hash of the pixel; filled on first use.
    static constexpr int RECENT_BITS = 12;
    struct Slot {
        uint32_t in, out;
    };
    mutable std::vector<Slot> recent_;
};

}  // namespace platform::region
