/*
 * Records vector drawing commands as a list of figures, each with one fill, its path and the
 * strokes that outline it, and replays them through cairo. Drawing calls append to the last figure
 * only, while a shared pen position and subpath start link one call to the next. Changes raise a
 * version, which dates the cached bounds, and notify the owner so that it can react. Painting,
 * bounds and hit tests read the same recorded paths, and painting can bend them through a
 * nine-slice on the way without altering the record.
 */
#include "platform/display/Graphics.hpp"


#include <algorithm>
#include <cmath>

#include "platform/core/Runtime.hpp"
#include "platform/pixels/CairoHandles.hpp"
#include "platform/pixels/BitmapData.hpp"
#include "platform/pixels/Matrix.hpp"

namespace platform {

namespace {

// Control-point distance of a cubic quarter ellipse.
constexpr double KAPPA = 0.5522847498307936;

void rgbOf(uint32_t color, double& r, double& g, double& b) {
    r = ((color >> 16) & 0xFF) / 255.0;
    g = ((color >> 8) & 0xFF) / 255.0;
    b = (color & 0xFF) / 255.0;
}

// NaN, the only value unequal to itself, counts as fully opaque.
double clamp01(double v) { return v != v ? 1 : std::clamp(v, 0.0, 1.0); }

cairo_line_cap_t capOf(const std::string& caps) {
    if (caps == "none") return CAIRO_LINE_CAP_BUTT;
    if (caps == "square") return CAIRO_LINE_CAP_SQUARE;
    return CAIRO_LINE_CAP_ROUND;
}

cairo_line_join_t joinOf(const std::string& joints) {
    if (joints == "bevel") return CAIRO_LINE_JOIN_BEVEL;
    if (joints == "miter") return CAIRO_LINE_JOIN_MITER;
    return CAIRO_LINE_JOIN_ROUND;
}

// One axis of a nine-slice placement.
double sliceAxis(double v, double lo, double gridLo, double gridHi, double hi, double scale) {
    // The borders keep their size and only the middle stretches. With lo 0, grid 10 to 90, hi 100
    // and scale 2, 5 stays 5, 95 becomes 200 - 5 = 195, and 50 becomes 10 + 40 / 80 · 180 = 100. A
    // negative scale mirrors the result, so 5 becomes -5.
    double outLo = lo * scale, outHi = hi * scale;
    double sign = scale < 0 ? -1 : 1;
    double before = gridLo - lo, after = hi - gridHi;
    // When the scaled size cannot hold both borders they shrink alike.
    double room = std::fabs(outHi - outLo);
    // At scale 0.1 the same axis has room for 10 but borders of 20, so k is 0.5 and the middle
    // shrinks to nothing.
    double k = before + after > room && before + after > 0 ? room / (before + after) : 1;
    if (v <= gridLo) return outLo + (v - lo) * k * sign;
    if (v >= gridHi) return outHi - (hi - v) * k * sign;
    double from = outLo + before * k * sign, to = outHi - after * k * sign;
    // Reached only with v strictly between the grid lines, so the divisor is above 0.
    return from + (v - gridLo) / (gridHi - gridLo) * (to - from);
}

// A 1 × 1 context for path queries (hit tests), one a runtime.
struct ScratchContext {
    // Declared before cr, whose initialiser needs the surface.
    SurfacePtr surface{cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1)};
    CairoPtr cr{cairo_create(surface.get())};
};

cairo_t* scratchContext() { return Runtime::current().service<ScratchContext>().cr.get(); }

}  // namespace

void NineSlice::map(double& x, double& y) const {
    x = sliceAxis(x, bounds.left, grid.left, grid.right, bounds.right, scaleX);
    y = sliceAxis(y, bounds.top, grid.top, grid.bottom, bounds.bottom, scaleY);
}

const ClassRecord& Graphics::staticClass() {
    // The entries ending in Value take loosely typed arguments, so that an undefined one can be
    // given its default before the typed method runs.
    static const ClassRecord& r = ClassBuilder<Graphics>("platform::Graphics")
                                      .method("beginFill", &Graphics::beginFillValue)
                                      .method("endFill", &Graphics::endFill)
                                      .method("lineStyle", &Graphics::lineStyleValue)
                                      .method("moveTo", &Graphics::moveTo)
                                      .method("lineTo", &Graphics::lineTo)
                                      .method("curveTo", &Graphics::curveTo)
                                      .method("cubicCurveTo", &Graphics::cubicCurveTo)
                                      .method("drawRect", &Graphics::drawRect)
                                      .method("drawRoundRect", &Graphics::drawRoundRectValue)
                                      .method("drawEllipse", &Graphics::drawEllipse)
                                      .method("drawCircle", &Graphics::drawCircle)
                                      .method("clear", &Graphics::clear)
                                      .defaultConstructor()
                                      .build();
    return r;
}

void Graphics::beginFillValue(const Value& color, const Value& alpha) {
    beginFill(color.toUInt32(), alpha.isUndefined() ? 1.0 : alpha.toNumber());
}

void Graphics::lineStyleValue(const Value& thickness, const Value& color, const Value& alpha) {
    lineStyle(thickness.isUndefined() ? NO_LINE : thickness.toNumber(), color.toUInt32(),
              alpha.isUndefined() ? 1.0 : alpha.toNumber());
}

void Graphics::drawRoundRectValue(double x, double y, double w, double h, double ew, const Value& eh) {
    drawRoundRect(x, y, w, h, ew, eh.isUndefined() ? ew : eh.toNumber());
}

// --- Styles -----------------------------------------------------------------

void Graphics::changed() {
    ++version_;
    if (owner_) owner_->graphicsChanged();
}

// A filled image's pixels change without a drawing command.
void Graphics::pixelsChanged() {
    // The version stays as it is, because new pixels in a fill move no outline and the cached
    // bounds remain right.
    if (owner_) owner_->graphicsChanged();
}

void Graphics::watchFill(BitmapData* bitmap) {
    // One watch a bitmap is enough however many figures are filled with it; a second would notify
    // the owner twice for each change.
    for (const auto& w : fillWatches_)
        if (w->source() == bitmap) return;
    fillWatches_.push_back(std::make_unique<PixelWatch>(bitmap, static_cast<PixelObserver*>(this)));
}

Graphics::Figure& Graphics::figure() {
    // Lines may be drawn before any fill begins, so a figure without a fill is made to hold them.
    if (figures_.empty()) figures_.emplace_back();
    return figures_.back();
}

bool Graphics::filling() const { return !figures_.empty() && figures_.back().fill.kind != FillStyle::Kind::None; }

Graphics::Stroke* Graphics::stroke() {
    // Null means that no line is being drawn. Otherwise the result points into the figure's vector
    // and holds only until a stroke or figure is added.
    if (!line_.active()) return nullptr;
    Figure& fig = figure();
    if (fig.strokes.empty()) fig.strokes.push_back(Stroke{line_, {}});
    return &fig.strokes.back();
}

void Graphics::startFigure(FillStyle fill) {
    // The fill before must be closed first, since endFill() returns the pen to its start and the
    // new figure begins from there.
    endFill();
    figures_.push_back(Figure{std::move(fill), {}, {}});
    startX_ = penX_, startY_ = penY_;
    if (line_.active()) figures_.back().strokes.push_back(Stroke{line_, {}});
    changed();
}

void Graphics::beginFill(uint32_t color, double alpha) {
    FillStyle fill;
    fill.kind = FillStyle::Kind::Solid;
    rgbOf(color, fill.r, fill.g, fill.b);
    fill.a = clamp01(alpha);
    startFigure(std::move(fill));
}

void Graphics::beginBitmapFill(const std::shared_ptr<BitmapData>& bitmap, const Matrix* matrix, bool repeat,
                               bool smooth) {
    // A null bitmap ends the current fill and starts none, so what follows is only outlined.
    if (!bitmap) {
        endFill();
        return;
    }
    FillStyle fill;
    fill.kind = FillStyle::Kind::Bitmap;
    fill.bitmap = bitmap;
    if (matrix) cairo_matrix_init(&fill.matrix, matrix->a, matrix->b, matrix->c, matrix->d, matrix->tx, matrix->ty);
    fill.repeat = repeat;
    fill.smooth = smooth;
    // Changes to the bitmap's pixels reach the owner through this watch, as no drawing command
    // announces them.
    watchFill(bitmap.get());
    startFigure(std::move(fill));
}

void Graphics::endFill() {
    // Without this check each beginFill() after an endFill() would add one more empty figure.
    if (!filling()) return;
    // The outline of an open fill is closed as the fill itself is.
    if (Stroke* s = stroke(); s && (penX_ != startX_ || penY_ != startY_) && !s->path.empty())
        s->path.push_back(PathOp{Op::Line, {startX_, startY_}});
    penX_ = startX_, penY_ = startY_;
    // An unfilled figure takes over, which keeps later segments out of the finished fill.
    figures_.push_back(Figure{});
    if (line_.active()) figures_.back().strokes.push_back(Stroke{line_, {}});
    changed();
}

void Graphics::lineStyle(double thickness, uint32_t color, double alpha, const std::string& caps,
                         const std::string& joints, double miterLimit) {
    LineStyle style;
    // NaN, as lineStyleValue() may pass on, means no line. A thickness of 0 is kept apart from
    // that and painted one device pixel wide.
    style.thickness = thickness == thickness ? std::clamp(thickness, 0.0, 255.0) : NO_LINE;
    rgbOf(color, style.r, style.g, style.b);
    style.a = clamp01(alpha);
    style.cap = capOf(caps);
    style.join = joinOf(joints);
    style.miterLimit = miterLimit;
    line_ = style;
    if (line_.active()) {
        // A new stroke is added rather than the last one changed, so segments already drawn keep
        // their style and one fill can have outlines of several styles.
        figure().strokes.push_back(Stroke{line_, {}});
        // The new line continues from where the pen is.
        figure().strokes.back().path.push_back(PathOp{Op::Move, {penX_, penY_}});
    }
    changed();
}

void Graphics::clear() {
    figures_.clear();
    // The watches go with the figures whose bitmaps they observed, so those bitmaps no longer
    // notify this drawing.
    fillWatches_.clear();
    line_ = LineStyle{};
    penX_ = penY_ = startX_ = startY_ = 0;
    changed();
}

// The copy holds its own figures and pen state, and drawing into either leaves the other alone,
// but bitmaps used as fills are shared. The owner is not carried over; whoever takes the copy sets
// one.
std::shared_ptr<Graphics> Graphics::copy() const {
    auto g = make<Graphics>();
    g->figures_ = figures_;
    g->line_ = line_;
    g->penX_ = penX_, g->penY_ = penY_;
    g->startX_ = startX_, g->startY_ = startY_;
    // A watch reports to the Graphics it was made for, so the copy needs its own.
    for (const auto& fig : figures_)
        if (fig.fill.bitmap) g->watchFill(fig.fill.bitmap.get());
    return g;
}

// --- Paths ----------------------------------------------------------------

void Graphics::segment(const PathOp& op, double endX, double endY) {
    if (filling()) {
        Path& path = figure().path;
        // A path that starts without moveTo() begins at the pen, so the position must be read
        // here, before it moves to the segment's end. The stroke below is seeded in the same way,
        // since startFigure() and endFill() leave its path empty.
        if (path.empty()) path.push_back(PathOp{Op::Move, {penX_, penY_}});
        path.push_back(op);
    }
    if (Stroke* s = stroke()) {
        if (s->path.empty()) s->path.push_back(PathOp{Op::Move, {penX_, penY_}});
        s->path.push_back(op);
    }
    penX_ = endX, penY_ = endY;
    changed();
}

void Graphics::moveTo(double x, double y) {
    // The start moves along with the pen, so closing later returns to this point and not to that
    // of an earlier subpath.
    penX_ = startX_ = x;
    penY_ = startY_ = y;
    PathOp op{Op::Move, {x, y}};
    if (filling()) figure().path.push_back(op);
    if (Stroke* s = stroke()) s->path.push_back(op);
    changed();
}

void Graphics::lineTo(double x, double y) { segment(PathOp{Op::Line, {x, y}}, x, y); }

void Graphics::curveTo(double cx, double cy, double x, double y) {
    // The quadratic as a cubic: control points two thirds towards cx, cy.
    double x0 = penX_, y0 = penY_;
    // From (0, 0) with control (3, 6) to (6, 0) the cubic's control points are (2, 4) and (4, 4),
    // which trace exactly the same curve.
    segment(PathOp{Op::Cubic,
                   {x0 + 2.0 / 3 * (cx - x0), y0 + 2.0 / 3 * (cy - y0), x + 2.0 / 3 * (cx - x),
                    y + 2.0 / 3 * (cy - y), x, y}},
            x, y);
}

void Graphics::cubicCurveTo(double c1x, double c1y, double c2x, double c2y, double x, double y) {
    segment(PathOp{Op::Cubic, {c1x, c1y, c2x, c2y, x, y}}, x, y);
}

void Graphics::closeSubpath() {
    PathOp op{Op::Close, {}};
    if (filling()) figure().path.push_back(op);
    if (Stroke* s = stroke()) s->path.push_back(op);
    // Closing adds no new point, so the cached bounds hold without a call to changed().
    penX_ = startX_, penY_ = startY_;
}

void Graphics::drawRect(double x, double y, double w, double h) {
    moveTo(x, y);
    lineTo(x + w, y);
    lineTo(x + w, y + h);
    lineTo(x, y + h);
    // The last side is drawn as a line although the close would supply it: rectangleOf()
    // recognises a rectangle by five points, the last equal to the first.
    lineTo(x, y);
    closeSubpath();
}

void Graphics::drawRoundRect(double x, double y, double w, double h, double ew, double eh) {
    if (eh != eh) eh = ew;
    // ew and eh are the full width and height of a corner's ellipse, so they are halved, and held
    // to half the side so that opposite corners cannot overlap. An ew of 20 on a width of 12 gives
    // min(10, 6) = 6.
    double rx = std::min(std::fabs(ew) / 2, std::fabs(w) / 2), ry = std::min(std::fabs(eh) / 2, std::fabs(h) / 2);
    if (rx <= 0 || ry <= 0) return drawRect(x, y, w, h);
    double kx = rx * KAPPA, ky = ry * KAPPA, r = x + w, b = y + h;
    moveTo(x + rx, y);
    lineTo(r - rx, y);
    cubicCurveTo(r - rx + kx, y, r, y + ry - ky, r, y + ry);
    lineTo(r, b - ry);
    cubicCurveTo(r, b - ry + ky, r - rx + kx, b, r - rx, b);
    lineTo(x + rx, b);
    cubicCurveTo(x + rx - kx, b, x, b - ry + ky, x, b - ry);
    lineTo(x, y + ry);
    cubicCurveTo(x, y + ry - ky, x + rx - kx, y, x + rx, y);
    closeSubpath();
}

void Graphics::drawEllipse(double x, double y, double w, double h) {
    double rx = w / 2, ry = h / 2, cx = x + rx, cy = y + ry, kx = rx * KAPPA, ky = ry * KAPPA;
    // Four quarter arcs run from the rightmost point through (cx, cy + ry), the leftmost point and
    // (cx, cy - ry) back to the first.
    moveTo(cx + rx, cy);
    cubicCurveTo(cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
    cubicCurveTo(cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
    cubicCurveTo(cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
    cubicCurveTo(cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
    closeSubpath();
}

void Graphics::drawCircle(double x, double y, double radius) { drawEllipse(x - radius, y - radius, 2 * radius, 2 * radius); }

// --- Queries ----------------------------------------------------------------

bool Graphics::empty() const {
    for (const auto& fig : figures_) {
        // A single operation is just a pen move, such as the one lineStyle() records, and paints
        // nothing.
        if (fig.path.size() > 1) return false;
        for (const auto& s : fig.strokes)
            if (s.path.size() > 1) return false;
    }
    return true;
}

namespace {
// The box of a path that is one axis-aligned rectangle, else empty.
template <typename Path, typename Op>
Box rectangleOf(const Path& path, Op move, Op line, Op close) {
    size_t k = 0;
    while (k + 1 < path.size() && path[k + 1].op == move) ++k;
    if (path.size() < k + 5 || path[k].op != move) return Box{};
    double xs[5], ys[5];
    for (size_t i = 0; i < 5; ++i) {
        if (i > 0 && path[k + i].op != line) return Box{};
        xs[i] = path[k + i].p[0], ys[i] = path[k + i].p[1];
    }
    // Anything but a close after the fifth point rules the path out, since under the even-odd rule
    // a second shape could cut a hole in the first.
    for (size_t i = k + 5; i < path.size(); ++i)
        if (path[i].op != close) return Box{};
    if (xs[4] != xs[0] || ys[4] != ys[0]) return Box{};
    // The corners are compared exactly, with the first side either horizontal or vertical.
    // drawRect(0, 0, 10, 5) gives (0, 0), (10, 0), (10, 5), (0, 5), (0, 0), which passes as
    // across. Rotated rectangles fail both tests.
    const bool across = ys[0] == ys[1] && xs[1] == xs[2] && ys[2] == ys[3] && xs[3] == xs[0];
    const bool down = xs[0] == xs[1] && ys[1] == ys[2] && xs[2] == xs[3] && ys[3] == ys[0];
    if (!across && !down) return Box{};
    return Box::of(xs[0], ys[0], xs[2] - xs[0], ys[2] - ys[0]);
}
}  // namespace

// Finds the largest single rectangle filled opaquely; neighbouring ones are not joined, so the
// answer can be smaller than the area really covered. It does not know the alpha handed to
// paint(), which a caller must weigh itself.
Box Graphics::opaqueRect() const {
    Box best;
    for (const auto& fig : figures_) {
        const FillStyle& f = fig.fill;
        // An opaque bitmap covers its whole path, because paintFill() repeats it or extends its
        // edge pixels and leaves no bare area beyond the image.
        const bool opaque = (f.kind == FillStyle::Kind::Solid && f.a >= 1) ||
                            (f.kind == FillStyle::Kind::Bitmap && f.bitmap && f.bitmap->opaquePixels());
        if (!opaque) continue;
        Box r = rectangleOf(fig.path, Op::Move, Op::Line, Op::Close);
        if (!r.empty && (best.empty || r.width() * r.height() > best.width() * best.height())) best = r;
    }
    return best;
}

bool Graphics::hasBitmapFill() const {
    for (const auto& fig : figures_)
        if (fig.fill.kind == FillStyle::Kind::Bitmap) return true;
    return false;
}

Box Graphics::bounds(bool withStrokes) const {
    // The boxes with and without line thickness are cached apart, each valid while its version
    // equals the drawing's. Code that changes a recorded point must therefore raise version_.
    int slot = withStrokes ? 1 : 0;
    if (boundsVersion_[slot] == version_) return bounds_[slot];
    auto include = [](Box& box, const Path& path, double grow) {
        if (path.size() < 2) return;
        Box b;
        for (size_t k = 0; k < path.size(); ++k) {
            const PathOp& op = path[k];
            // A pen move that nothing is drawn from adds nothing.
            if (op.op == Op::Move && (k + 1 == path.size() || path[k + 1].op == Op::Move)) continue;
            int points = op.op == Op::Cubic ? 3 : op.op == Op::Close ? 0 : 1;
            // Control points count as if the curve touched them, so the box may be larger than the
            // shape but never cuts a curve. The curve from (0, 0) over (3, 6) to (6, 0) reaches y
            // = 3, yet its box goes to 4.
            for (int i = 0; i < points; ++i) b.include(op.p[2 * i], op.p[2 * i + 1]);
        }
        box.include(b.inflated(grow, grow));
    };
    Box box;
    for (const auto& fig : figures_) {
        if (fig.fill.kind != FillStyle::Kind::None) include(box, fig.path, 0);
        // A line lies half on each side of its path: thickness 4 around 0 to 10 covers -2 to 12.
        // Without strokes the path itself still counts.
        for (const auto& s : fig.strokes) include(box, s.path, withStrokes ? s.style.thickness / 2 : 0);
    }
    boundsVersion_[slot] = version_;
    bounds_[slot] = box;
    return box;
}

bool Graphics::hitTest(double x, double y) const {
    // Cairo ignores the surface's size and clip in these queries, so a 1 × 1 surface serves points
    // anywhere. x and y are in the drawing's own units.
    cairo_t* cr = scratchContext();
    // Must be the rule paint() uses, or a hole that shows as empty would still take hits.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    for (const auto& fig : figures_) {
        // Only the shape matters: a fill of alpha 0 and the clear pixels of a bitmap are hit too.
        if (fig.fill.kind != FillStyle::Kind::None && fig.path.size() > 1) {
            cairo_new_path(cr);
            appendPath(cr, fig.path, nullptr);
            if (cairo_in_fill(cr, x, y)) return true;
        }
        for (const auto& s : fig.strokes) {
            if (s.path.size() < 2) continue;
            cairo_new_path(cr);
            appendPath(cr, s.path, nullptr);
            // Thinner lines are tested as 1 unit wide, so that a line of thickness 0 can still be
            // hit.
            cairo_set_line_width(cr, std::max(s.style.thickness, 1.0));
            if (cairo_in_stroke(cr, x, y)) return true;
        }
    }
    cairo_new_path(cr);
    return false;
}

// --- Painting ---------------------------------------------------------------

void Graphics::appendPath(cairo_t* cr, const Path& path, const NineSlice* slice) {
    // Appends to cairo's current path, so callers begin with cairo_new_path. The points are copied
    // because map() works in place and the recorded path must stay unstretched for the next paint.
    double p[6];
    for (const auto& op : path) {
        std::copy(op.p, op.p + 6, p);
        if (slice) {
            int points = op.op == Op::Cubic ? 3 : op.op == Op::Close ? 0 : 1;
            for (int i = 0; i < points; ++i) slice->map(p[2 * i], p[2 * i + 1]);
        }
        switch (op.op) {
            case Op::Move: cairo_move_to(cr, p[0], p[1]); break;
            case Op::Line: cairo_line_to(cr, p[0], p[1]); break;
            case Op::Cubic: cairo_curve_to(cr, p[0], p[1], p[2], p[3], p[4], p[5]); break;
            case Op::Close: cairo_close_path(cr); break;
        }
    }
}

void Graphics::paintFill(cairo_t* cr, const Figure& fig, double alpha, const NineSlice* slice) const {
    const FillStyle& f = fig.fill;
    if (f.kind == FillStyle::Kind::None || fig.path.size() < 2) return;
    if (f.kind == FillStyle::Kind::Solid) {
        if (f.a * alpha <= 0) return;
        cairo_new_path(cr);
        appendPath(cr, fig.path, slice);
        cairo_set_source_rgba(cr, f.r, f.g, f.b, f.a * alpha);
        cairo_fill(cr);
        return;
    }
    cairo_surface_t* image = f.bitmap->surface();
    if (!image) return;
    // The handle owns this reference until the function returns; cairo_set_source takes one of its
    // own.
    PatternPtr owned(cairo_pattern_create_for_surface(image));
    cairo_pattern_t* pattern = owned.get();
    cairo_matrix_t toImage = f.matrix;
    if (slice) {
        // The image follows the stretch of the whole drawing.
        cairo_matrix_t stretch;
        cairo_matrix_init_scale(&stretch, slice->scaleX, slice->scaleY);
        // Cairo applies the first factor first, so the image is placed by its own matrix and then
        // stretched.
        cairo_matrix_multiply(&toImage, &toImage, &stretch);
    }
    // The fill's matrix leads from image to drawing, while a cairo pattern wants the way from
    // drawing to image. One that cannot be inverted, such as scale 0, leaves the pattern's matrix
    // at identity.
    if (cairo_matrix_invert(&toImage) == CAIRO_STATUS_SUCCESS) cairo_pattern_set_matrix(pattern, &toImage);
    cairo_pattern_set_extend(pattern, f.repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, f.smooth ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
    cairo_new_path(cr);
    appendPath(cr, fig.path, slice);
    cairo_set_source(cr, pattern);
    if (alpha >= 1) {
        cairo_fill(cr);
    } else {
        // cairo_fill takes no alpha, so the path becomes a clip and the image is painted through
        // it. The save and restore keep that clip from limiting what is drawn next.
        cairo_save(cr);
        cairo_clip(cr);
        cairo_paint_with_alpha(cr, alpha);
        cairo_restore(cr);
    }
}

void Graphics::paintStroke(cairo_t* cr, const Stroke& s, double alpha, const NineSlice* slice) {
    if (s.path.size() < 2 || s.style.a * alpha <= 0) return;
    cairo_new_path(cr);
    appendPath(cr, s.path, slice);
    // The nine-slice bends only the path, so borders keep their line width when the drawing is
    // stretched.
    double width = s.style.thickness;
    if (width <= 0) {
        double dx = 1, dy = 0;
        // Turns one device pixel into drawing units: at a scale of 4 the width is 0.25. hypot
        // gives the length under rotation as well.
        cairo_device_to_user_distance(cr, &dx, &dy);
        width = std::hypot(dx, dy);
    }
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, s.style.cap);
    cairo_set_line_join(cr, s.style.join);
    cairo_set_miter_limit(cr, s.style.miterLimit);
    cairo_set_source_rgba(cr, s.style.r, s.style.g, s.style.b, s.style.a * alpha);
    cairo_stroke(cr);
}

void Graphics::paint(cairo_t* cr, double alpha, const NineSlice* slice) const {
    if (alpha <= 0 || figures_.empty()) return;
    // Where shapes within one figure overlap, even-odd leaves a hole; shapes in separate figures
    // simply cover each other.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    for (const auto& fig : figures_) {
        // The fill comes first so that its own outlines lie over it, while a later figure may
        // cover both.
        paintFill(cr, fig, alpha, slice);
        for (const auto& s : fig.strokes) paintStroke(cr, s, alpha, slice);
    }
}

namespace {
// Builds the class record during static initialisation and not at the first use of the class.
[[maybe_unused]] const ClassRecord& graphicsRegistered = Graphics::staticClass();
}  // namespace

}  // namespace platform
