/*
 * Paints a pixel image into a cairo context along one of two paths. drawContent reads the current
 * matrix and first tries paintScaled, which works only where snappedPlacement finds a whole-pixel
 * rectangle; otherwise the image goes through the matrix itself with a cairo filter.
 * paintsAlikeUnder compares the same placements, so its answer matches what paintScaled would
 * draw.
 */
#include "platform/display/Bitmap.hpp"

#include <cmath>

#include "platform/display/ScaledImage.hpp"

namespace platform {

namespace {
// Above this many pixels a scaled copy costs more memory than it saves time.
constexpr int64_t MAX_SCALED_PIXELS = 2048 * 2048;
}  // namespace

const ClassRecord& Bitmap::staticClass() {
    static const ClassRecord& r =
        ClassBuilder<Bitmap>("platform::Bitmap")
            .base<DisplayObject>()
            .property("bitmapData", &Bitmap::bitmapData, &Bitmap::setBitmapData)
            .property("smoothing", &Bitmap::smoothing, &Bitmap::setSmoothing)
            .property("pixelSnapping", &Bitmap::pixelSnapping, &Bitmap::setPixelSnapping)
            .constructor([](const Args& a) {
                return make<Bitmap>(a.get<std::shared_ptr<BitmapData>>(0, nullptr),
                                    a.get<std::string>(1, "auto"), a.get<bool>(2, false));
            })
            .build();
    return r;
}

// watch_ must read the member bitmapData_, as the parameter has been moved from by then; this
// works because bitmapData_ is declared before watch_.
Bitmap::Bitmap(std::shared_ptr<BitmapData> bitmapData, std::string pixelSnapping, bool smoothing)
    : bitmapData_(std::move(bitmapData)), watch_(bitmapData_.get(), this), pixelSnapping_(std::move(pixelSnapping)),
      smoothing_(smoothing) {}

void Bitmap::setBitmapData(const std::shared_ptr<BitmapData>& data) {
    bitmapData_ = data;
    watch_.watch(bitmapData_.get(), this);
    contentChanged();
}

void Bitmap::setSmoothing(bool v) {
    smoothing_ = v;
    contentChanged();
}

void Bitmap::setPixelSnapping(const std::string& v) {
    pixelSnapping_ = v;
    contentChanged();
}

Box Bitmap::contentBounds(bool) const {
    if (!bitmapData_ || bitmapData_->disposed()) return Box{};
    return Box::of(0, 0, bitmapData_->width(), bitmapData_->height());
}

Box Bitmap::opaqueBounds() const {
    if (smoothing_ || !bitmapData_ || bitmapData_->disposed() || !bitmapData_->opaquePixels()) return Box{};
    return contentBounds(false);
}

// Reads the image's size, so callers first check that bitmapData_ is set and not disposed.
// Mirrored transforms are turned down too, as both scales must be above zero.
std::optional<Bitmap::Placement> Bitmap::snappedPlacement(const cairo_matrix_t& m) const {
    if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.yy <= 0 || pixelSnapping_ == "never") return std::nullopt;
    const int w = bitmapData_->width(), h = bitmapData_->height();
    // Whole device pixels: the image's corners, rounded.
    const double left = std::round(m.x0), top = std::round(m.y0);
    // The far corner is rounded, not the size, so the size can vary with position: 3 pixels at
    // scale 1.5 cover 5 when x0 is 0, but 4 when x0 is 0.5 (from 1 to 5).
    Placement p{static_cast<int>(left), static_cast<int>(top), static_cast<int>(std::lround(m.x0 + w * m.xx - left)),
                static_cast<int>(std::lround(m.y0 + h * m.yy - top))};
    // At its own size the image needs no copy, so the limit is skipped.
    if (p.width > 0 && p.height > 0 && (p.width != w || p.height != h) &&
        int64_t(p.width) * p.height > MAX_SCALED_PIXELS)
        return std::nullopt;
    return p;
}

bool Bitmap::paintScaled(cairo_t* cr, const cairo_matrix_t& m, double alpha) const {
    const auto place = snappedPlacement(m);
    if (!place) return false;
    // An image scaled down to nothing counts as painted; false would send drawContent on to the
    // filtered path.
    if (place->width <= 0 || place->height <= 0) return true;
    SharedSurface scaled;
    if (place->width != bitmapData_->width() || place->height != bitmapData_->height())
        scaled = scaledImage(*bitmapData_, place->width, place->height, smoothing_);
    cairo_save(cr);
    // The placement is already in device pixels; the caller's matrix would transform it a second
    // time.
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, scaled ? scaled.get() : bitmapData_->surface(), place->left, place->top);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
    return true;
}

bool Bitmap::paintsAlikeUnder(const cairo_matrix_t& was, const cairo_matrix_t& is) const {
    if (!bitmapData_ || bitmapData_->disposed()) return true;
    const auto before = snappedPlacement(was);
    // With no snapped place before, the answer is false, as even a tiny move may then show.
    return before && before == snappedPlacement(is);
}

void Bitmap::drawContent(DrawContext& ctx) const {
    if (!bitmapData_ || bitmapData_->disposed() || ctx.alpha <= 0) return;
    cairo_matrix_t m;
    cairo_get_matrix(ctx.cr, &m);
    if (paintScaled(ctx.cr, m, ctx.alpha)) return;
    cairo_set_source_surface(ctx.cr, bitmapData_->surface(), 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(ctx.cr);
    cairo_pattern_set_filter(pattern, smoothing_ ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_NONE);
    cairo_paint_with_alpha(ctx.cr, ctx.alpha);
}

namespace {
[[maybe_unused]] const ClassRecord& bitmapRegistered = Bitmap::staticClass();
}  // namespace

}  // namespace platform
