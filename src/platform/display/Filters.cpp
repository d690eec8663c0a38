#include "platform/display/Filters.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "platform/core/Containers.hpp"
#include "platform/pixels/VectorClones.hpp"

namespace platform {

namespace {

// Borrows the surface's memory, so it must not outlive the surface. Rows start stride pixels
// apart, which may be more than width because cairo can pad them.
struct PixelView {
    uint32_t* data;
    int width, height, stride;  // stride in pixels
};

PixelView viewOf(cairo_surface_t* image) {
    // Cairo must finish pending drawing before its pixels are touched directly;
    // cairo_surface_mark_dirty is the counterpart after writing.
    cairo_surface_flush(image);
    return {reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(image)), cairo_image_surface_get_width(image),
            cairo_image_surface_get_height(image), cairo_image_surface_get_stride(image) / 4};
}

// Divides by 255 with rounding, so 255 acts as one: 128 by 255 stays 128, and 128 by 128 gives 64.
inline uint32_t mul255(uint32_t a, uint32_t b) { return (a * b + 127) / 255; }

inline uint32_t premultiplied(uint32_t rgb, uint32_t a) {
    return a << 24 | mul255((rgb >> 16) & 0xFF, a) << 16 | mul255((rgb >> 8) & 0xFF, a) << 8 | mul255(rgb & 0xFF, a);
}

// Two channels at once, in the 0x00FF00FF lanes of a word: each times k,
// divided by 255 and rounded as mul255 does (exactly, for all bytes).
inline uint32_t lanesTimes(uint32_t lanes, uint32_t k) {
    uint32_t t = lanes * k + 0x00800080;
    return ((t + ((t >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
}

// Lanes of at most 510 kept at 255.
inline uint32_t saturated(uint32_t lanes) {
    const uint32_t carry = lanes & 0x01000100;
    return (lanes | (carry - (carry >> 8))) & 0x00FF00FF;
}

// src over dst, both premultiplied, two channels a step.
inline uint32_t over(uint32_t src, uint32_t dst) {
    const uint32_t inv = 255 - (src >> 24);
    const uint32_t rb = saturated((src & 0x00FF00FF) + lanesTimes(dst & 0x00FF00FF, inv));
    const uint32_t ag = saturated(((src >> 8) & 0x00FF00FF) + lanesTimes((dst >> 8) & 0x00FF00FF, inv));
    return rb | ag << 8;
}

inline uint32_t scaled(uint32_t px, uint32_t k) {
    return lanesTimes(px & 0x00FF00FF, k) | lanesTimes((px >> 8) & 0x00FF00FF, k) << 8;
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

// The angle is in degrees, and the offset is rounded to whole pixels so that apply can shift rows
// by index. Distance 4 at 45 degrees gives 2.83 on both axes, hence 3.
int DropShadowFilter::offsetX() const {
    return static_cast<int>(std::lround(std::cos(angle * std::numbers::pi / 180) * distance));
}

int DropShadowFilter::offsetY() const {
    return static_cast<int>(std::lround(std::sin(angle * std::numbers::pi / 180) * distance));
}

// The blur spreads to all sides, and the offset adds only to the side the shadow moves towards:
// offsets of 3 and 3 widen just the last two values by 3.
FilterMargin DropShadowFilter::margin() const {
    int sx = boxBlurSpread(blurX, quality), sy = boxBlurSpread(blurY, quality);
    int ox = offsetX(), oy = offsetY();
    return {sx + std::max(0, -ox), sy + std::max(0, -oy), sx + std::max(0, ox), sy + std::max(0, oy)};
}

std::shared_ptr<BitmapFilter> DropShadowFilter::cloneFilter() const {
    return make<DropShadowFilter>(distance, angle, color, alpha, blurX, blurY, strength, quality, inner, knockout,
                                  hideObject);
}

namespace {

// The shadow's pixel for each silhouette level: its opacity scaled by
// alpha · strength, in the shadow colour, premultiplied.
struct ShadowColors {
    uint8_t level[256];
    uint32_t pixel[256];
    // A 16-bit fixed-point factor that gives every level of the table as
    // (i · factor + 2^15) >> 16, which vectorises where the table does not;
    // 0 when none does (a shadow stronger than its silhouette saturates).
    uint32_t factor = 0;
    ShadowColors(uint32_t rgb, double k) {
        for (uint32_t i = 0; i < 256; ++i) {
            level[i] = static_cast<uint8_t>(std::min(255.0, std::round(i * k)));
            pixel[i] = premultiplied(rgb, level[i]);
        }
        if (!(k >= 0 && k <= 1)) return;
        const auto nearest = static_cast<int64_t>(std::llround(k * 65536));
        for (int64_t f = std::max<int64_t>(0, nearest - 2); f <= std::min<int64_t>(65536, nearest + 2); ++f) {
            bool all = true;
            for (uint32_t i = 0; i < 256 && all; ++i) all = ((i * uint32_t(f) + 32768) >> 16) == level[i];
            if (all) {
                factor = static_cast<uint32_t>(f);
                return;
            }
        }
    }
};

// One row of an outer shadow that replaces the content: the shadow alone,
// or cut out of it. shade(x) gives the silhouette level under x.
template <typename Shade>
void replacingRow(uint32_t* row, Shade shade, int from, int to, const ShadowColors& c, bool knockout) {
    for (int x = from; x < to; ++x) {
        const uint32_t s = c.pixel[shade(x)];
        row[x] = knockout ? scaled(s, 255 - (row[x] >> 24)) : s;
    }
}

// The content over its shadow along a row, for the common case (no
// knockout, not hidden): the shadow's levels gathered first, then a loop
// without branches or tables that the compiler turns into vector code.
// Where the level is 0 or the content opaque it leaves the pixel as it was.
[[gnu::always_inline]] inline void blendUnder(uint8_t* bytes, const uint8_t* levels, int start, int end,
                                              const uint8_t* colour, int alphaByte);

// `silhouette` is the blurred silhouette under the row's pixels.
PLATFORM_VECTOR_CLONES void underRow(uint32_t* row, const uint8_t* silhouette, int count, const ShadowColors& c, uint32_t rgb) {
    // Bytes of a native-endian 0xAARRGGBB word, and the shadow's colour in
    // the same order (its alpha 255).
    uint8_t colour[4];
    const uint32_t opaqueColour = 0xFF000000 | rgb;
    std::memcpy(colour, &opaqueColour, 4);
    const uint32_t probe = 0xFF000000;
    uint8_t probeBytes[4];
    std::memcpy(probeBytes, &probe, 4);
    const int alphaByte = probeBytes[3] == 0xFF ? 3 : 0;
    auto* bytes = reinterpret_cast<uint8_t*>(row);
    constexpr int CHUNK = 32;
    uint8_t levels[CHUNK];
    const uint32_t factor = c.factor;
    for (int start = 0; start < count; start += CHUNK) {
        const int n = std::min(count - start, CHUNK);
        // Opaque content or no shadow: the pixels stay, as on most of a panel.
        uint32_t all = 0xFF000000u;
        for (int x = 0; x < n; ++x) all &= row[start + x];
        if (all >= 0xFF000000u) continue;
        uint8_t any = 0;
        const uint8_t* s = silhouette + start;
        if (factor) {
            for (int x = 0; x < n; ++x) any |= levels[x] = static_cast<uint8_t>((s[x] * factor + 32768) >> 16);
        } else {
            for (int x = 0; x < n; ++x) any |= levels[x] = c.level[s[x]];
        }
        if (any) blendUnder(bytes + 4 * size_t(start), levels, 0, n, colour, alphaByte);
    }
}

[[gnu::always_inline]] inline void blendUnder(uint8_t* bytes, const uint8_t* levels, int start, int end,
                                              const uint8_t* colour, int alphaByte) {
    for (int x = start; x < end; ++x) {
        uint8_t* px = bytes + 4 * size_t(x);
        const uint16_t inv = static_cast<uint16_t>(255 - px[alphaByte]), level = levels[x];
        for (int j = 0; j < 4; ++j) {
            uint16_t t = static_cast<uint16_t>(colour[j] * level + 128);
            const uint16_t shadow = static_cast<uint16_t>((t + (t >> 8)) >> 8);
            t = static_cast<uint16_t>(shadow * inv + 128);
            const uint16_t sum = static_cast<uint16_t>(px[j] + ((t + (t >> 8)) >> 8));
            px[j] = static_cast<uint8_t>(sum > 255 ? 255 : sum);
        }
    }
}

// One row of an inner shadow, inside the content's edges.
template <typename Shade>
void innerRow(uint32_t* row, Shade shade, int from, int to, const ShadowColors& c, uint32_t rgb, bool replace) {
    for (int x = from; x < to; ++x) {
        uint32_t& px = row[x];
        // Multiplying by the content's alpha confines the shadow to the content: an empty pixel
        // gets none.
        const uint32_t s = premultiplied(rgb, mul255(c.level[shade(x)], px >> 24));
        px = replace ? s : over(s, px);
    }
}

}  // namespace

void DropShadowFilter::apply(cairo_surface_t* image) const {
    PixelView v = viewOf(image);
    if (!v.data || v.width <= 0 || v.height <= 0) return;
    const int w = v.width, h = v.height;
    // The silhouette (its complement for an inner shadow) as one alpha byte
    // a pixel, blurred; a quarter of the pixels' bytes.
    std::unique_ptr<uint8_t[]> plane(new uint8_t[size_t(w) * h]);
    const uint32_t flip = inner ? 0xFF : 0;
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = v.data + size_t(y) * v.stride;
        uint8_t* out = plane.get() + size_t(y) * w;
        for (int x = 0; x < w; ++x) out[x] = static_cast<uint8_t>((row[x] >> 24) ^ flip);
    }
    boxBlurAlpha(plane.get(), w, h, size_t(w), blurX, blurY, quality);
    const int ox = offsetX(), oy = offsetY();
    const ShadowColors colors(color & 0xFFFFFF, std::clamp(alpha, 0.0, 1.0) * std::clamp(strength, 0.0, 255.0));
    // Each output row reads its shadow row shifted by the offset; beyond
    // the silhouette's plane lies the outside level.
    const uint8_t outside = inner ? 255 : 0;
    const uint32_t rgb = color & 0xFFFFFF;
    const bool replace = knockout || hideObject;
    // The content over an outer shadow: beyond the silhouette's plane
    // there is no shadow, so those pixels stay.
    const bool under = !inner && !replace;
    auto rowPart = [&](uint32_t* row, auto shade, int from, int to) {
        if (inner) innerRow(row, shade, from, to, colors, rgb, replace);
        else if (replace) replacingRow(row, shade, from, to, colors, knockout);
    };
    auto beyond = [outside](int) { return outside; };
    const int from = std::clamp(ox, 0, w), to = std::clamp(w + ox, 0, w);
    for (int y = 0; y < h; ++y) {
        uint32_t* row = v.data + size_t(y) * v.stride;
        const int sy = y - oy;
        if (sy < 0 || sy >= h || from >= to) {
            if (!under) rowPart(row, beyond, 0, w);
            continue;
        }
        const uint8_t* source = plane.get() + size_t(sy) * w;
        if (under) {
            underRow(row + from, source + from - ox, to - from, colors, rgb);
            continue;
        }
        rowPart(row, beyond, 0, from);
        rowPart(row, [source, ox](int x) { return source[x - ox]; }, from, to);
        rowPart(row, beyond, to, w);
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

namespace {

// 255 / a for every alpha, to take the premultiplication out.
struct Reciprocals {
    float of[256];
    Reciprocals() {
        // An empty pixel has no colour to recover, and this avoids dividing by zero.
        of[0] = 0;
        for (int a = 1; a < 256; ++a) of[a] = 255.0f / static_cast<float>(a);
    }
};

// The argument order matters: comparisons with NaN are false, so max returns 0 for it and the
// later integer casts stay defined.
inline float clamp255(float c) { return std::min(255.0f, std::max(0.0f, c)); }

}  // namespace

void ColorMatrixFilter::apply(cairo_surface_t* image) const {
    PixelView v = viewOf(image);
    if (!v.data || v.width <= 0) return;
    static const Reciprocals reciprocal;
    float m[20];
    for (int i = 0; i < 20; ++i) m[i] = static_cast<float>(matrix[size_t(i)]);
    // For an empty pixel the four inputs are 0 and only the constant column remains. If none of
    // those constants is positive, the result clamps to empty and the arithmetic can be skipped.
    const bool keepsEmpty = m[4] <= 0 && m[9] <= 0 && m[14] <= 0 && m[19] <= 0;
    for (int y = 0; y < v.height; ++y) {
        uint32_t* row = v.data + size_t(y) * v.stride;
        // Runs of one value (cleared areas, fills) reuse the result before.
        uint32_t lastIn = ~row[0], lastOut = 0;
        // Starting lastIn as the complement of the first pixel makes the first comparison fail, so
        // lastOut is set before it is reused.
        for (int x = 0; x < v.width; ++x) {
            const uint32_t px = row[x];
            if (px == lastIn) {
                row[x] = lastOut;
                continue;
            }
            lastIn = px;
            const uint32_t a8 = px >> 24;
            if (a8 == 0 && keepsEmpty) {
                lastOut = px;
                continue;
            }
            // Colour 64 at alpha 128 becomes 127.5 here. An identity matrix leaves both alone, and
            // scaling by 128 / 255 below brings back 64. The new alpha does that scaling, so no
            // colour exceeds it.
            const float a = static_cast<float>(a8), k = reciprocal.of[a8];
            const float r = static_cast<float>((px >> 16) & 0xFF) * k, g = static_cast<float>((px >> 8) & 0xFF) * k,
                        b = static_cast<float>(px & 0xFF) * k;
            auto channel = [&](int i) { return clamp255(m[5 * i] * r + m[5 * i + 1] * g + m[5 * i + 2] * b + m[5 * i + 3] * a + m[5 * i + 4]); };
            const float na = channel(3), toPremultiplied = na / 255.0f;
            auto pre = [&](int i) { return static_cast<uint32_t>(channel(i) * toPremultiplied + 0.5f); };
            lastOut = static_cast<uint32_t>(na + 0.5f) << 24 | pre(0) << 16 | pre(1) << 8 | pre(2);
            row[x] = lastOut;
        }
    }
    cairo_surface_mark_dirty(image);
}

// --- Scaling ----------------------------------------------------------------

std::shared_ptr<BitmapFilter> scaledFilter(const BitmapFilter& filter, double scale) {
    auto copy = filter.cloneFilter();
    if (scale == 1) return copy;
    // Only lengths in pixels scale; angle, opacity and quality stay. Distance 4 at scale 2 becomes
    // 8. A colour matrix has no lengths and passes through as cloned.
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
