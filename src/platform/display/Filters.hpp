#pragma once
// Display filters beside the blur: a drop shadow and a 4 × 5 colour matrix.
// Like BlurFilter they work in place on a premultiplied ARGB32 surface that
// has margin() room around its content. Their sizes (distance, blur) are in
// the pixels of that surface; scaledFilter adapts them to a render scale.

#include <array>
#include <memory>

#include "platform/pixels/BitmapFilter.hpp"

namespace platform {

// The content's silhouette in one colour, offset, blurred, under the content
// (or inside it, with inner).
class DropShadowFilter : public BitmapFilter {
    PLATFORM_REFLECTED(DropShadowFilter)
public:
    explicit DropShadowFilter(double distance_ = 4, double angle_ = 45, uint32_t color_ = 0, double alpha_ = 1,
                              double blurX_ = 4, double blurY_ = 4, double strength_ = 1, int quality_ = 1,
                              bool inner_ = false, bool knockout_ = false, bool hideObject_ = false)
        : distance(distance_), angle(angle_), color(color_), alpha(alpha_), blurX(blurX_), blurY(blurY_),
          strength(strength_), quality(quality_), inner(inner_), knockout(knockout_), hideObject(hideObject_) {}

    double distance;  // pixels
    double angle;     // degrees, clockwise from the x axis
    uint32_t color;   // 0xRRGGBB
    double alpha;     // 0..1
    double blurX;
    double blurY;
    double strength;  // multiplies the shadow's opacity, 0..255
    int quality;      // blur passes, as BlurFilter
    bool inner;       // the shadow falls inside the content's edges
    bool knockout;    // the content itself is cut out, leaving the shadow
    bool hideObject;  // only the shadow is drawn

    void apply(cairo_surface_t* image) const override;
    FilterMargin margin() const override;
    std::shared_ptr<BitmapFilter> cloneFilter() const override;

    // The whole-pixel offset of the shadow.
    int offsetX() const;
    int offsetY() const;
};

// Each output channel (red, green, blue, alpha) is a weighted sum of the
// input channels plus an offset in 0..255 units, on colours that are not
// premultiplied: row i is m[5i] · r + m[5i+1] · g + m[5i+2] · b + m[5i+3] · a + m[5i+4].
class ColorMatrixFilter : public BitmapFilter {
    PLATFORM_REFLECTED(ColorMatrixFilter)
public:
    using Values = std::array<double, 20>;
    static constexpr Values IDENTITY = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};

    explicit ColorMatrixFilter(const Values& m = IDENTITY) : matrix(m) {}

    Values matrix;

    void apply(cairo_surface_t* image) const override;
    FilterMargin margin() const override { return {}; }
    std::shared_ptr<BitmapFilter> cloneFilter() const override;

private:
    // The matrix as an array of 20 numbers, for calls by name.
    Value matrixValue() const;
    void setMatrixValue(const Value& v);
};

// A copy of the filter with its pixel sizes multiplied by `scale`, for
// filtering content rendered at that many device pixels per unit.
std::shared_ptr<BitmapFilter> scaledFilter(const BitmapFilter& filter, double scale);

}  // namespace platform
