#include "platform/display/Filters.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/core/Containers.hpp"

namespace platform {

namespace {

struct PixelView {
    uint32_t* data;
    int width, height, stride;  // stride in pixels
};

PixelView viewOf(cairo_surface_t* image) {
    cairo_surface_flush(image);
    return {reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(image)), cairo_image_surface_get_width(image),
            cairo_image_surface_get_height(image), cairo_image_surface_get_stride(image) / 4};
}

inline uint32_t mul255(uint32_t a, uint32_t b) { return (a * b + 127) / 255; }

inline uint32_t premultiplied(uint32_t rgb, uint32_t a) {
    return a << 24 | mul255((rgb >> 16) & 0xFF, a) << 16 | mul255((rgb >> 8) & 0xFF, a) << 8 | mul255(rgb & 0xFF, a);
}

// src over dst, both premultiplied.
inline uint32_t over(uint32_t src, uint32_t dst) {
    uint32_t inv = 255 - (src >> 24), out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t c = ((src >> shift) & 0xFF) + mul255((dst >> shift) & 0xFF, inv);
        out |= std::min<uint32_t>(c, 255) << shift;
    }
    return out;
}

inline uint32_t scaled(uint32_t px, uint32_t k) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) out |= mul255((px >> shift) & 0xFF, k) << shift;
    return out;
}

}  // namespace

// --- DropShadowFilter -------------------------------------------------------

const ClassRecord& DropShadowFilter::staticClass() {
    static const ClassRecord& r =
        ClassBuilder<DropShadowFilter>("platform::DropShadowFilter")
            .base<BitmapFilter>()
            .field("distance", &DropShadowFilter::distance)
            .field("angle", &DropShadowFilter::angle)
            .field("color", &DropShadowFilter::color)
            .field("alpha", &DropShadowFilter::alpha)
            .field("blurX", &DropShadowFilter::blurX)
            .field("blurY", &DropShadowFilter::blurY)
            .field("strength", &DropShadowFilter::strength)
            .field("quality", &DropShadowFilter::quality)
            .field("inner", &DropShadowFilter::inner)
            .field("knockout", &DropShadowFilter::knockout)
            .field("hideObject", &DropShadowFilter::hideObject)
            .constructor([](const Args& a) {
                return make<DropShadowFilter>(a.get(0, 4.0), a.get(1, 45.0), a.get<uint32_t>(2, 0), a.get(3, 1.0),
                                              a.get(4, 4.0), a.get(5, 4.0), a.get(6, 1.0), a.get<int32_t>(7, 1),
                                              a.get(8, false), a.get(9, false), a.get(10, false));
            })
            .build();
    return r;
}

int DropShadowFilter::offsetX() const {
    return static_cast<int>(std::lround(std::cos(angle * std::numbers::pi / 180) * distance));
}

int DropShadowFilter::offsetY() const {
    return static_cast<int>(std::lround(std::sin(angle * std::numbers::pi / 180) * distance));
}

FilterMargin DropShadowFilter::margin() const {
    int sx = boxBlurSpread(blurX, quality), sy = boxBlurSpread(blurY, quality);
    int ox = offsetX(), oy = offsetY();
    return {sx + std::max(0, -ox), sy + std::max(0, -oy), sx + std::max(0, ox), sy + std::max(0, oy)};
}

std::shared_ptr<BitmapFilter> DropShadowFilter::cloneFilter() const {
    return make<DropShadowFilter>(distance, angle, color, alpha, blurX, blurY, strength, quality, inner, knockout,
                                  hideObject);
}

void DropShadowFilter::apply(cairo_surface_t* image) const {
    PixelView v = viewOf(image);
    if (!v.data || v.width <= 0 || v.height <= 0) return;
    const int w = v.width, h = v.height;
    // The silhouette (its complement for an inner shadow) in the alpha byte.
    std::vector<uint32_t> shadow(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t a = v.data[y * v.stride + x] >> 24;
            shadow[size_t(y) * w + x] = (inner ? 255 - a : a) << 24;
        }
    boxBlur(shadow.data(), w, h, w, blurX, blurY, quality);
    const int ox = offsetX(), oy = offsetY();
    const double k = std::clamp(alpha, 0.0, 1.0) * std::clamp(strength, 0.0, 255.0);
    const uint32_t rgb = color & 0xFFFFFF, outside = inner ? 255 : 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sx = x - ox, sy = y - oy;
            uint32_t sa = sx >= 0 && sy >= 0 && sx < w && sy < h ? shadow[size_t(sy) * w + sx] >> 24 : outside;
            sa = static_cast<uint32_t>(std::min(255.0, std::round(sa * k)));
            uint32_t& px = v.data[y * v.stride + x];
            uint32_t oa = px >> 24;
            if (inner) {
                uint32_t s = premultiplied(rgb, mul255(sa, oa));
                px = knockout || hideObject ? s : over(s, px);
            } else {
                uint32_t s = premultiplied(rgb, sa);
                px = knockout ? scaled(s, 255 - oa) : hideObject ? s : over(px, s);
            }
        }
    cairo_surface_mark_dirty(image);
}

// --- ColorMatrixFilter ------------------------------------------------------

const ClassRecord& ColorMatrixFilter::staticClass() {
    static const ClassRecord& r =
        ClassBuilder<ColorMatrixFilter>("platform::ColorMatrixFilter")
            .base<BitmapFilter>()
            .property("matrix", &ColorMatrixFilter::matrixValue, &ColorMatrixFilter::setMatrixValue)
            .constructor([](const Args& a) {
                auto f = make<ColorMatrixFilter>();
                if (!a.at(0).isNullish()) f->setMatrixValue(a.at(0));
                return f;
            })
            .build();
    return r;
}

Value ColorMatrixFilter::matrixValue() const {
    auto array = std::make_shared<Array>();
    for (double d : matrix) array->push(Value(d));
    return Value(array);
}

void ColorMatrixFilter::setMatrixValue(const Value& v) {
    if (!v.isArray()) throw TypeError("ColorMatrixFilter: the matrix must be an array of 20 numbers");
    const auto& items = v.asArray()->items();
    // Missing entries are 0, as for a short array given to the runtime's filter.
    for (size_t i = 0; i < matrix.size(); ++i) matrix[i] = i < items.size() ? items[i].toNumber() : 0;
}

std::shared_ptr<BitmapFilter> ColorMatrixFilter::cloneFilter() const { return make<ColorMatrixFilter>(matrix); }

void ColorMatrixFilter::apply(cairo_surface_t* image) const {
    PixelView v = viewOf(image);
    if (!v.data) return;
    const auto& m = matrix;
    const bool keepsEmpty = m[4] <= 0 && m[9] <= 0 && m[14] <= 0 && m[19] <= 0;
    for (int y = 0; y < v.height; ++y)
        for (int x = 0; x < v.width; ++x) {
            uint32_t& px = v.data[y * v.stride + x];
            double a = px >> 24;
            if (a == 0 && keepsEmpty) continue;
            double r = 0, g = 0, b = 0;
            if (a > 0) {
                r = ((px >> 16) & 0xFF) * 255.0 / a;
                g = ((px >> 8) & 0xFF) * 255.0 / a;
                b = (px & 0xFF) * 255.0 / a;
            }
            auto row = [&](int i) {
                double c = m[5 * i] * r + m[5 * i + 1] * g + m[5 * i + 2] * b + m[5 * i + 3] * a + m[5 * i + 4];
                return std::clamp(c, 0.0, 255.0);
            };
            double na = row(3);
            auto channel = [&](int i) { return static_cast<uint32_t>(std::lround(row(i) * na / 255.0)); };
            px = static_cast<uint32_t>(std::lround(na)) << 24 | channel(0) << 16 | channel(1) << 8 | channel(2);
        }
    cairo_surface_mark_dirty(image);
}

// --- Scaling ----------------------------------------------------------------

std::shared_ptr<BitmapFilter> scaledFilter(const BitmapFilter& filter, double scale) {
    auto copy = filter.cloneFilter();
    if (scale == 1) return copy;
    if (auto* shadow = dynamic_cast<DropShadowFilter*>(copy.get())) {
        shadow->distance *= scale, shadow->blurX *= scale, shadow->blurY *= scale;
    } else if (auto* blur = dynamic_cast<BlurFilter*>(copy.get())) {
        blur->blurX *= scale, blur->blurY *= scale;
    }
    return copy;
}

namespace {
[[maybe_unused]] const ClassRecord& dropShadowRegistered = DropShadowFilter::staticClass();
[[maybe_unused]] const ClassRecord& colorMatrixRegistered = ColorMatrixFilter::staticClass();
}  // namespace

}  // namespace platform
