#pragma once
// Owning handles for cairo objects, so that every early return and error
// path releases them.

#include <algorithm>
#include <cairo.h>

#include <memory>

namespace platform {

struct CairoDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
    void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};

using CairoPtr = std::unique_ptr<cairo_t, CairoDeleter>;
using SurfacePtr = std::unique_ptr<cairo_surface_t, CairoDeleter>;
using PatternPtr = std::unique_ptr<cairo_pattern_t, CairoDeleter>;
// A surface that a cache and its users hold together.
using SharedSurface = std::shared_ptr<cairo_surface_t>;

inline SurfacePtr imageSurface(int width, int height) {
    return SurfacePtr(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
}

inline SharedSurface sharedSurface(SurfacePtr surface) { return SharedSurface(surface.release(), CairoDeleter{}); }

// Bytes of pixels an image surface holds.
inline size_t surfaceBytes(cairo_surface_t* s) {
    return size_t(cairo_image_surface_get_stride(s)) * size_t(std::max(0, cairo_image_surface_get_height(s)));
}

}  // namespace platform
