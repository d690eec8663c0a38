// Pixel images: painting sources onto an image, and an image as a source.

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/pixels/BitmapData.hpp"
#include "platform/pixels/CairoHandles.hpp"
#include "platform/pixels/BitmapDataPixels.hpp"
#include "platform/pixels/BitmapDataRegion.hpp"
#include "platform/pixels/ColorTransform.hpp"
#include "platform/pixels/Matrix.hpp"

namespace platform {

namespace {

bool drawable(const Matrix* m) {
    if (!m) return true;
    double det = m->a * m->d - m->b * m->c;
    return std::isfinite(det) && det != 0 && std::isfinite(m->tx) && std::isfinite(m->ty);
}

void applyMatrix(cairo_t* cr, const Matrix* m) {
    if (!m) return;
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, m->a, m->b, m->c, m->d, m->tx, m->ty);
    cairo_transform(cr, &cm);
}

// Both separable blends on premultiplied rows, one byte lane at a time so
// the loops vectorise. Per lane, with s, d the channel and αs, αd the
// alphas of its pixel (all 0..255):
//   255·c = s·(255 − αd) + d·(255 − αs) + B
// multiply: B = s·d; subtract: B = max(0, αs·d − αd·s). Alpha comes out of
// the same formula with B = αs·αd for both, which subtract's lanes lack, so
// it is set afterwards: α = αs + αd − αs·αd/255. c never exceeds α.
template <BlendMode Mode>
void blendRow(const uint32_t* src, uint32_t* dst, int count) {
    constexpr int BLOCK = 64;
    uint32_t sAlpha[BLOCK], dAlpha[BLOCK];  // each pixel's alpha in all four lanes
    for (int start = 0; start < count; start += BLOCK) {
        const int n = std::min(BLOCK, count - start);
        for (int i = 0; i < n; ++i) {
            sAlpha[i] = (src[start + i] >> 24) * 0x01010101u;
            dAlpha[i] = (dst[start + i] >> 24) * 0x01010101u;
        }
        const auto* s = reinterpret_cast<const uint8_t*>(src + start);
        auto* d = reinterpret_cast<uint8_t*>(dst + start);
        const auto* sa = reinterpret_cast<const uint8_t*>(sAlpha);
        const auto* da = reinterpret_cast<const uint8_t*>(dAlpha);
        // Every term and sum fits 16 bits (the numerator is at most 255²),
        // which lets the loop run eight lanes to a vector.
        for (int j = 0; j < 4 * n; ++j) {
            const uint16_t sc = s[j], dc = d[j], as = sa[j], ad = da[j];
            uint16_t blend;
            if constexpr (Mode == BlendMode::Multiply) {
                blend = static_cast<uint16_t>(sc * dc);
            } else {
                const auto kept = static_cast<uint16_t>(as * dc), taken = static_cast<uint16_t>(ad * sc);
                blend = kept > taken ? static_cast<uint16_t>(kept - taken) : 0;
            }
            const auto v = static_cast<uint16_t>(static_cast<uint16_t>(sc * (255 - ad)) +
                                                 static_cast<uint16_t>(dc * (255 - as)) + blend + 128);
            d[j] = static_cast<uint8_t>(static_cast<uint16_t>(v + (v >> 8)) >> 8);
        }
        if constexpr (Mode == BlendMode::Subtract) {
            for (int i = 0; i < n; ++i) {
                const uint32_t as = sAlpha[i] & 0xFF, ad = dAlpha[i] & 0xFF;
                const uint32_t t = as * ad + 128;
                const uint32_t alpha = as + ad - ((t + (t >> 8)) >> 8);
                dst[start + i] = (dst[start + i] & 0x00FFFFFFu) | alpha << 24;
            }
        }
    }
}

// A whole-pixel translation, or none.
bool wholePixelShift(const Matrix* m, int& dx, int& dy) {
    dx = dy = 0;
    if (!m) return true;
    if (m->a != 1 || m->b != 0 || m->c != 0 || m->d != 1) return false;
    if (m->tx != std::floor(m->tx) || m->ty != std::floor(m->ty) || std::fabs(m->tx) > 1e9 || std::fabs(m->ty) > 1e9)
        return false;
    dx = static_cast<int>(m->tx);
    dy = static_cast<int>(m->ty);
    return true;
}

}  // namespace

void BitmapData::blendDirect(const BitmapData& source, int dx, int dy, const PixelRect& clip, BlendMode mode) {
    const PixelRect area = region::intersect(clip, {dx, dy, source.width_, source.height_});
    if (area.empty()) return;
    const uint32_t* src = source.beginRead();
    uint32_t* dst = beginWrite();
    for (int y = area.y; y < area.y + area.height; ++y) {
        const uint32_t* s = src + static_cast<size_t>(y - dy) * source.stridePixels() + (area.x - dx);
        uint32_t* d = dst + static_cast<size_t>(y) * stridePixels() + area.x;
        if (mode == BlendMode::Multiply)
            blendRow<BlendMode::Multiply>(s, d, area.width);
        else
            blendRow<BlendMode::Subtract>(s, d, area.width);
    }
    cairo_surface_mark_dirty(surface_);
}

void BitmapData::draw(const BitmapDrawable& source, const Matrix* matrix, const ColorTransform* colorTransform,
                      BlendMode blendMode, const Rectangle* clipRect, bool smoothing) {
    checkAlive();
    const PixelRect clip = clipRect ? clipToImage(*clipRect) : PixelRect{0, 0, width_, height_};
    if (clip.empty() || !drawable(matrix)) return;
    const auto* image = dynamic_cast<const BitmapData*>(&source);
    if (image) image->checkAlive();
    // Drawing an image onto itself paints from a snapshot.
    const std::shared_ptr<BitmapData> snapshot = image == this ? clone() : nullptr;
    if (snapshot) image = snapshot.get();
    const BitmapDrawable& src = image ? *image : source;

    cairo_surface_flush(surface_);
    // A pixel image at a whole-pixel offset blends pixel by pixel, without
    // cairo or a scratch layer.
    int dx = 0, dy = 0;
    if (image && blendMode != BlendMode::Normal && (!colorTransform || colorTransform->isIdentity()) &&
        wholePixelShift(matrix, dx, dy))
        blendDirect(*image, dx, dy, clip, blendMode);
    else if (blendMode == BlendMode::Subtract)
        drawSubtract(src, matrix, colorTransform, clip, smoothing);
    else
        drawWithCairo(src, matrix, colorTransform, blendMode == BlendMode::Multiply, clip, smoothing);
    if (!transparent_) forceOpaque(clip);
    pixelsChanged();
}

void BitmapData::drawWithCairo(const BitmapDrawable& source, const Matrix* matrix,
                               const ColorTransform* colorTransform, bool multiply, const PixelRect& clip,
                               bool smoothing) {
    CairoPtr owned(cairo_create(surface_));
    cairo_t* cr = owned.get();
    cairo_rectangle(cr, clip.x, clip.y, clip.width, clip.height);
    cairo_clip(cr);
    applyMatrix(cr, matrix);
    // A pixel image paints with the operator it is given; any other source
    // goes through a group, which keeps the blend away from how it composes
    // itself.
    const bool group = multiply && !dynamic_cast<const BitmapData*>(&source);
    if (multiply) cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
    if (group) {
        cairo_push_group(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);  // inside the group only
    }
    source.paintInto(cr, colorTransform, smoothing);
    if (group) {
        cairo_pop_group_to_source(cr);
        cairo_paint(cr);
    }
    owned.reset();
    cairo_surface_mark_dirty(surface_);
}

void BitmapData::drawSubtract(const BitmapDrawable& source, const Matrix* matrix,
                              const ColorTransform* colorTransform, const PixelRect& clip, bool smoothing) {
    region::Surface layer(clip.width, clip.height);
    {
        CairoPtr cr(cairo_create(layer.get()));
        cairo_translate(cr.get(), -clip.x, -clip.y);
        applyMatrix(cr.get(), matrix);
        source.paintInto(cr.get(), colorTransform, smoothing);
    }
    cairo_surface_flush(layer.get());

    uint32_t* data = beginWrite();
    for (int y = 0; y < clip.height; ++y) {
        const uint32_t* s = layer.row(y);
        uint32_t* d = data + static_cast<size_t>(clip.y + y) * stridePixels() + clip.x;
        blendRow<BlendMode::Subtract>(s, d, clip.width);
    }
    cairo_surface_mark_dirty(surface_);
}

void BitmapData::paintInto(cairo_t* cr, const ColorTransform* colorTransform, bool smoothing) const {
    if (!surface_) return;  // a disposed image paints nothing
    cairo_surface_flush(surface_);

    std::unique_ptr<region::Surface> transformed;
    cairo_surface_t* pixelsToPaint = surface_;
    if (colorTransform && !colorTransform->isIdentity()) {
        transformed = std::make_unique<region::Surface>(width_, height_);
        const region::ColorTables tables(*colorTransform, false);
        const auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface_));
        for (int y = 0; y < height_; ++y)
            tables.apply(data + static_cast<size_t>(y) * stridePixels(), transformed->row(y), width_);
        cairo_surface_mark_dirty(transformed->get());
        pixelsToPaint = transformed->get();
    }

    // Padding the edge pixels outward and filling exactly the image's
    // rectangle keeps smoothed edges from fading into transparency.
    PatternPtr owned(cairo_pattern_create_for_surface(pixelsToPaint));
    cairo_pattern_t* pattern = owned.get();
    cairo_pattern_set_filter(pattern, smoothing ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_save(cr);
    cairo_set_source(cr, pattern);
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 0, width_, height_);
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace platform
