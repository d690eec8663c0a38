#include "platform/display/RenderGeometry.hpp"

#include <algorithm>
#include <cmath>

#include "platform/pixels/ColorTransform.hpp"
#include "platform/display/DisplayObject.hpp"
#include "platform/display/Filters.hpp"

namespace platform::render {

bool tints(const ColorTransform& c) {
    return c.redMultiplier != 1 || c.greenMultiplier != 1 || c.blueMultiplier != 1 || c.redOffset != 0 ||
           c.greenOffset != 0 || c.blueOffset != 0 || c.alphaOffset != 0;
}

bool needsLayer(const DisplayObject& node) {
    return !node.filtersRef().empty() || tints(node.colorTransformRef());
}

double opacity(double alpha) { return alpha != alpha ? 1 : std::clamp(alpha, 0.0, 1.0); }

bool axisAligned(const cairo_matrix_t& m) { return m.xy == 0 && m.yx == 0; }

// The whole device pixels inside a box: those an opaque fill of it paints
// fully, whatever its edges' anti-aliasing.
Box wholePixelsOf(const Box& b) {
    if (b.empty) return b;
    constexpr double SLACK = 1e-7;
    Box r{std::ceil(b.left - SLACK), std::ceil(b.top - SLACK), std::floor(b.right + SLACK),
          std::floor(b.bottom + SLACK), false};
    if (r.right <= r.left || r.bottom <= r.top) return Box{};
    return r;
}

bool encloses(const Box& outer, const Box& inner) {
    return !outer.empty && outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

double area(const Box& b) { return b.empty ? 0 : b.width() * b.height(); }

// The smallest box of whole pixels around b.
Box pixelsAround(const Box& b) {
    if (b.empty) return b;
    return Box{std::floor(b.left), std::floor(b.top), std::ceil(b.right), std::ceil(b.bottom), false};
}

// How far the node's filters together move a change of its pixels: each
// filter spreads what the one before it gave, so the reaches add up.
int filterReach(const DisplayObject& node, double filterScale) {
    int reach = 0;
    for (const auto& f : node.filtersRef()) {
        FilterMargin g = scaledFilter(*f, filterScale)->margin();
        reach += std::max({g.left, g.top, g.right, g.bottom});
    }
    return reach;
}

// The device box that the node and its shown children may paint when drawn
// under `parent`: content with a pixel of anti-aliasing, clips, and the
// room of every filter on the way down.
Box paintedBounds(const DisplayObject& node, const cairo_matrix_t& parent, double filterScale) {
    if (!node.visible()) return Box{};
    cairo_matrix_t local = node.localMatrix(), m;
    cairo_matrix_multiply(&m, &local, &parent);
    Box b = node.contentBounds(true).transformed(m).inflated(1, 1);
    if (const auto* kids = node.shownChildNodes())
        for (const DisplayObject* child : *kids) b.include(paintedBounds(*child, m, filterScale));
    if (const auto& scroll = node.scrollRectRef()) b = b.intersected(scroll->transformed(m).inflated(1, 1));
    if (b.empty) return b;
    for (const auto& f : node.filtersRef()) {
        FilterMargin g = scaledFilter(*f, filterScale)->margin();
        b = Box{b.left - g.left, b.top - g.top, b.right + g.right, b.bottom + g.bottom, false};
    }
    // A moving layer is placed at the whole pixel nearest its exact place.
    if (needsLayer(node)) b = b.inflated(1, 1);
    return pixelsAround(b);
}

namespace {

bool sameMatrix(const cairo_matrix_t& a, const cairo_matrix_t& b) {
    return a.xx == b.xx && a.yx == b.yx && a.xy == b.xy && a.yy == b.yy && a.x0 == b.x0 && a.y0 == b.y0;
}

// A child whose whole bounds are no larger than the best box so far cannot
// give a larger one, so most of a tree is not walked.
Box findCover(const DisplayObject& node, const cairo_matrix_t& parent, double alpha) {
    alpha *= opacity(node.alpha());
    if (alpha < 1 || needsLayer(node)) return Box{};
    cairo_matrix_t local = node.localMatrix(), m;
    cairo_matrix_multiply(&m, &local, &parent);
    if (!axisAligned(m) || m.xx <= 0 || m.yy <= 0) return Box{};
    Box best = wholePixelsOf(node.opaqueBounds().transformed(m));
    if (const auto* kids = node.shownChildNodes())
        for (const DisplayObject* child : *kids) {
            cairo_matrix_t childLocal = child->localMatrix(), cm;
            cairo_matrix_multiply(&cm, &childLocal, &m);
            if (area(child->localBounds(false).transformed(cm)) <= area(best)) continue;
            Box c = coverOf(*child, m, alpha);
            if (area(c) > area(best)) best = c;
        }
    if (const auto& scroll = node.scrollRectRef()) best = wholePixelsOf(best.intersected(scroll->transformed(m)));
    return best;
}

}  // namespace

// The largest device box that the node, drawn under `parent` at `alpha`,
// paints wholly opaque: its own opaque content or that of a node at any
// depth below it. Asked of every shown child at every level each frame, it
// is kept on the node until its render stamp moves.
Box coverOf(const DisplayObject& node, const cairo_matrix_t& parent, double alpha) {
    if (!node.visible()) return Box{};
    DisplayObject::CoverMemo& memo = node.coverMemo();
    const uint64_t stamp = node.renderStamp();
    if (memo.stamp == stamp && memo.alpha == alpha && sameMatrix(memo.parent, parent)) return memo.box;
    const Box box = findCover(node, parent, alpha);
    memo = DisplayObject::CoverMemo{stamp, parent, alpha, box};
    return box;
}

}  // namespace platform::render
