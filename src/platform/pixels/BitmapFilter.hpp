#pragma once
// Filters of pixel images and display nodes. A filter works in place on a
// premultiplied ARGB32 cairo image surface; pixels beyond the surface count
// as transparent, so whoever filters content that spreads (a blur, a shadow)
// gives the surface room of margin() around it first.

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/core/Reflection.hpp"

namespace platform {

// How far a filter's effect reaches beyond the content, per side, in pixels.
struct FilterMargin {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

class BitmapFilter : public Reflected {
    PLATFORM_REFLECTED(BitmapFilter)
public:
    // Filters the pixels of `image` (premultiplied ARGB32) in place.
    virtual void apply(cairo_surface_t* image) const = 0;
    virtual FilterMargin margin() const = 0;
    virtual std::shared_ptr<BitmapFilter> cloneFilter() const = 0;
};

// A box blur: `quality` passes of a box blurX wide and blurY high, so 1 is a
// box, 2 a tent and 3 close to a Gaussian. Quality is kept in 0..15 (0: no
// blur); blur sizes below 1 leave that direction untouched.
class BlurFilter : public BitmapFilter {
    PLATFORM_REFLECTED(BlurFilter)
public:
    static constexpr int MAX_QUALITY = 15;

    explicit BlurFilter(double blurX_ = 4, double blurY_ = 4, int quality_ = 1)
        : blurX(blurX_), blurY(blurY_), quality(quality_) {}

    double blurX;
    double blurY;
    int quality;

    void apply(cairo_surface_t* image) const override;
    FilterMargin margin() const override;
    std::shared_ptr<BitmapFilter> cloneFilter() const override;
};

// The blur of BlurFilter on any premultiplied ARGB32 image surface (a drop
// shadow blurs its shadow with it).
void boxBlur(cairo_surface_t* image, double blurX, double blurY, int quality);
// The same on raw premultiplied pixels; `stride` counts pixels.
void boxBlur(uint32_t* pixels, int width, int height, int stride, double blurX, double blurY, int quality);
// The same on a plane of one byte a pixel (a silhouette's alpha); `stride`
// counts bytes.
void boxBlurAlpha(uint8_t* alpha, int width, int height, size_t stride, double blurX, double blurY, int quality);
// How far boxBlur spreads a pixel along one axis.
int boxBlurSpread(double blur, int quality);

}  // namespace platform
