#pragma once
// PNG bytes of a picture drawn by a test, for loading as an embedded asset.

#include <cairo.h>

#include <functional>
#include <string>

namespace vornui_testing {

// A width × height ARGB picture painted by `paint`, as PNG.
inline std::string pngBytes(int width, int height, const std::function<void(cairo_t*)>& paint) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    paint(cr);
    cairo_destroy(cr);
    std::string bytes;
    cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, const unsigned char* data, unsigned int length) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes);
    cairo_surface_destroy(surface);
    return bytes;
}

// A picture of one colour (0xRRGGBB).
inline std::string solidPng(int width, int height, uint32_t rgb) {
    return pngBytes(width, height, [rgb](cairo_t* cr) {
        cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
        cairo_paint(cr);
    });
}

}  // namespace vornui_testing
