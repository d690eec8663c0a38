#pragma once
// Pixel helpers for the text tests: an image surface to draw into and the
// box of its ink (pixels whose alpha passes a threshold).

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace textink {

struct Ink {
    int left = -1, top = -1, right = -1, bottom = -1;  // inclusive; -1 when blank
    bool blank() const { return left < 0; }
    int width() const { return blank() ? 0 : right - left + 1; }
    int height() const { return blank() ? 0 : bottom - top + 1; }
};

class Canvas {
public:
    Canvas(int width, int height)
        : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), cairo_surface_destroy) {}

    void paint(const std::function<void(cairo_t*)>& draw) {
        cairo_t* cr = cairo_create(surface_.get());
        draw(cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface_.get());
    }

    int width() const { return cairo_image_surface_get_width(surface_.get()); }
    int height() const { return cairo_image_surface_get_height(surface_.get()); }

    // Premultiplied 0xAARRGGBB.
    uint32_t pixel(int x, int y) const {
        auto* data = cairo_image_surface_get_data(surface_.get());
        int stride = cairo_image_surface_get_stride(surface_.get());
        return reinterpret_cast<const uint32_t*>(data + y * stride)[x];
    }
    int alpha(int x, int y) const { return static_cast<int>(pixel(x, y) >> 24); }

    // The box of the pixels whose alpha is at least `threshold`, in the
    // rows [fromY, toY) (all rows by default).
    Ink ink(int threshold = 96, int fromY = 0, int toY = -1) const {
        Ink box;
        if (toY < 0) toY = height();
        for (int y = fromY; y < toY; ++y)
            for (int x = 0; x < width(); ++x) {
                if (alpha(x, y) < threshold) continue;
                if (box.blank()) box = {x, y, x, y};
                if (x < box.left) box.left = x;
                if (x > box.right) box.right = x;
                if (y < box.top) box.top = y;
                if (y > box.bottom) box.bottom = y;
            }
        return box;
    }

private:
    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface_;
};

}  // namespace textink
