#include "platform/display/Renderer.hpp"

#include <algorithm>
#include <cmath>

#include "platform/pixels/BitmapFilter.hpp"
#include "platform/pixels/ColorTransform.hpp"
#include "platform/display/DisplayObject.hpp"
#include "platform/display/DisplayObjectContainer.hpp"
#include "platform/display/Filters.hpp"
#include "platform/display/Graphics.hpp"
#include "platform/display/RenderCache.hpp"
#include "platform/display/RenderGeometry.hpp"
#include "platform/display/Stage.hpp"
#include "platform/pixels/BitmapDataRegion.hpp"

namespace platform {

using namespace render;

namespace {

// Larger layers are drawn each pass, cut to what is visible, not kept.
constexpr double MAX_CACHED_LAYER_PIXELS = 2048.0 * 2048.0;

// Bitmap fills and text are the costly drawings that stay the same from
// frame to frame (a name tag beside a bobbing member, drawn again each time
// the bob's damage overlaps it).
bool keepsPixels(const DisplayObject& node) {
    if (node.scrollRectRef() || node.scale9GridRef()) return false;
    const auto* kids = node.childNodes();
    return (!kids || kids->empty()) && node.drawingWorthKeeping();
}

bool opaque(cairo_surface_t* surface) {
    const auto* data = cairo_image_surface_get_data(surface);
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    uint32_t all = 0xFF000000;
    for (int y = 0; y < h && all == 0xFF000000; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < w; ++x) all &= row[x];
    }
    return all == 0xFF000000;
}

// Applies the transform to premultiplied pixels through per-channel
// tables; withAlpha false leaves the alpha multiplier out (the caller
// paints with it).
void colorTransformPixels(cairo_surface_t* surface, const ColorTransform& c, bool withAlpha) {
    ColorTransform t(c.redMultiplier, c.greenMultiplier, c.blueMultiplier, withAlpha ? c.alphaMultiplier : 1,
                     c.redOffset, c.greenOffset, c.blueOffset, c.alphaOffset);
    cairo_surface_flush(surface);
    auto* data = cairo_image_surface_get_data(surface);
    if (!data) return;
    const region::ColorTables tables(t, false);
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    const size_t stride = size_t(cairo_image_surface_get_stride(surface));
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
        tables.apply(row, row, w);
    }
    cairo_surface_mark_dirty(surface);
}

double pixelScaleOf(const cairo_matrix_t& m) {
    return std::max(std::hypot(m.xx, m.yx), std::hypot(m.xy, m.yy));
}

Box deviceClip(cairo_t* cr) {
    double x1, y1, x2, y2;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    cairo_restore(cr);
    return Box{x1, y1, x2, y2, x2 <= x1 || y2 <= y1};
}

}  // namespace

// A filtered or colour-transformed node's layer, keyed by its look in its
// own coordinates and where the fraction of its origin fell.
// A direct child as it was drawn into a layer.
struct Renderer::ChildMark {
    const DisplayObject* node;
    uint64_t stamp;
    Box bounds;  // layer pixels
};

struct Renderer::FilterLayer {
    std::weak_ptr<const Reflected> owner;
    std::weak_ptr<cairo_surface_t> pixels;  // filtered, in the render cache
    // For a container: the pixels before filtering, and its children, so
    // that a change of some children re-filters only around them.
    std::weak_ptr<cairo_surface_t> unfiltered;
    std::vector<ChildMark> children;
    uint64_t ownStamp = 0;
    int width = 0, height = 0;
    uint64_t stamp = 0;
    double xx = 0, yx = 0, xy = 0, yy = 0, filterScale = 0;
    double fracX = 0, fracY = 0;  // of the origin it was drawn at
    double lastX = 0, lastY = 0;  // the origin in the last pass
    int offsetX = 0, offsetY = 0;  // the layer's corner from the node's whole-pixel origin
    uint64_t usedInPass = 0;

    bool sameLook(const DisplayObject& node, uint64_t s, const cairo_matrix_t& m, double scale) const {
        return owner.lock().get() == &node && stamp == s && xx == m.xx && yx == m.yx && xy == m.xy && yy == m.yy &&
               filterScale == scale;
    }
};

// A bitmap-filled node's device pixels, cut to the visible area; seen once
// (no pixels yet) until a second pass finds it alike.
struct Renderer::KeptDrawing {
    std::weak_ptr<const Reflected> owner;
    std::weak_ptr<cairo_surface_t> pixels;
    bool drawn = false;
    uint64_t stamp = 0;
    cairo_matrix_t matrix{};
    double alpha = 0;
    Box clip;
    bool opaque = false;
    uint64_t usedInPass = 0;

    bool same(const DisplayObject& node, uint64_t s, const cairo_matrix_t& m, double a, const Box& c) const {
        return owner.lock().get() == &node && stamp == s && matrix.xx == m.xx && matrix.yx == m.yx &&
               matrix.xy == m.xy && matrix.yy == m.yy && matrix.x0 == m.x0 && matrix.y0 == m.y0 && alpha == a &&
               clip == c;
    }
};

Renderer::Renderer() : Renderer(RenderCache::instance()) {}
Renderer::Renderer(RenderCache& cache) : cache_(cache) {}

Renderer::~Renderer() {
    for (const auto& [node, layer] : layers_) {
        cache_.release(layer->pixels);
        cache_.release(layer->unfiltered);
    }
    for (const auto& [node, kept] : kept_) cache_.release(kept->pixels);
}

// --- The walk ---------------------------------------------------------------

const DamageRegion& Renderer::renderStage(const Stage& stage, cairo_surface_t* target) {
    tracker_.forget();
    return renderChanges(stage, target);
}

const DamageRegion& Renderer::renderChanges(const Stage& stage, cairo_surface_t* target) {
    const cairo_matrix_t matrix = stage.renderMatrix();
    const double scale = std::sqrt(std::fabs(matrix.xx * matrix.yy - matrix.xy * matrix.yx));
    // A layer that comes to rest at its exact place changes no stamp.
    if (settling_) tracker_.forget();
    tracker_.update(stage, matrix, cairo_image_surface_get_width(target), cairo_image_surface_get_height(target),
                    scale, damage_);
    if (!damage_.empty()) composite(stage, target);
    return damage_;
}

bool Renderer::windowCovered(const Stage& stage, int width, int height) {
    const auto* shown = stage.shownChildNodes();
    if (!shown) return false;
    const cairo_matrix_t matrix = stage.renderMatrix();
    const Box window = Box::of(0, 0, width, height);
    return std::any_of(shown->begin(), shown->end(),
                       [&](const DisplayObject* child) { return encloses(coverOf(*child, matrix, 1), window); });
}

void Renderer::composite(const Stage& stage, cairo_surface_t* target) {
    ++pass_;
    coveredNodes_ = 0;
    settling_ = false;
    CairoPtr owned(cairo_create(target));
    cairo_t* cr = owned.get();
    partial_ = !damage_.whole();
    if (partial_) {
        for (const PixelRect& r : damage_.rects()) cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        cairo_clip(cr);
    }
    State state{stage.renderMatrix(), 1,
                Box::of(0, 0, cairo_image_surface_get_width(target), cairo_image_surface_get_height(target)), true};
    filterScale_ = std::sqrt(std::fabs(state.parent.xx * state.parent.yy - state.parent.xy * state.parent.yx));
    const auto& shown = *stage.shownChildNodes();
    const bool hidden = std::any_of(shown.begin(), shown.end(), [&](const DisplayObject* child) {
        return encloses(coverOf(*child, state.parent, 1), state.clip);
    });
    if (!hidden) {
        uint32_t color = stage.color();
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgb(cr, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                             (color & 0xFF) / 255.0);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }
    renderChildren(cr, stage, state);
    owned.reset();
    cairo_surface_flush(target);
    prune();
}

// Hidden children are not looked at: a long list that shows a few costs those.
void Renderer::renderChildren(cairo_t* cr, const DisplayObject& node, const State& state) {
    const auto* kids = node.shownChildNodes();
    if (!kids || kids->empty()) return;
    // Each child's cover, topmost deepest in the stack: before a child is
    // drawn its own goes, leaving those of the children above it.
    const size_t base = covers_.size();
    for (auto it = kids->rbegin(); it != kids->rend(); ++it) {
        Box c = coverOf(**it, state.parent, state.alpha).intersected(state.clip);
        if (!c.empty) covers_.push_back(Cover{c, *it});
    }
    for (const DisplayObject* child : *kids) {
        if (covers_.size() > base && covers_.back().owner == child) covers_.pop_back();
        if (covered(state.clip)) {
            ++coveredNodes_;
            continue;
        }
        renderChild(cr, *child, state);
    }
    covers_.resize(base);
}

// Only the frame's pixels are damaged: inside a layer nothing is left out.
bool Renderer::outsideDamage(const Box& deviceBox) const {
    return partial_ && layerDepth_ == 0 && !damage_.intersects(deviceBox);
}

bool Renderer::covered(const Box& deviceBox) const {
    if (deviceBox.empty) return true;
    return std::any_of(covers_.begin(), covers_.end(), [&](const Cover& c) { return encloses(c.box, deviceBox); });
}

void Renderer::renderChild(cairo_t* cr, const DisplayObject& node, const State& state) {
    if (!node.visible()) return;
    double alpha = state.alpha * opacity(node.alpha());
    if (alpha <= 0) return;
    cairo_matrix_t local = node.localMatrix(), m;
    cairo_matrix_multiply(&m, &local, &state.parent);
    if (needsLayer(node)) {
        renderLayer(cr, node, m, alpha, state.clip);
        return;
    }
    if (caching_ && layerDepth_ == 0 && state.exactClip && keepsPixels(node) &&
        renderKept(cr, node, m, alpha, state.clip))
        return;
    renderBody(cr, node, m, alpha, state.clip, state.exactClip);
}

void Renderer::renderBody(cairo_t* cr, const DisplayObject& node, const cairo_matrix_t& m, double alpha,
                          const Box& clip, bool exactClip) {
    Box visible = clip;
    const auto& scroll = node.scrollRectRef();
    if (scroll) {
        visible = scroll->transformed(m).intersected(clip);
        if (visible.empty) return;
        exactClip = exactClip && axisAligned(m);
        cairo_save(cr);
        cairo_set_matrix(cr, &m);
        cairo_rectangle(cr, scroll->left, scroll->top, scroll->width(), scroll->height());
        cairo_clip(cr);
    }
    drawOwn(cr, node, m, alpha, visible);
    renderChildren(cr, node, State{m, alpha, visible, exactClip});
    if (scroll) cairo_restore(cr);
}

void Renderer::drawOwn(cairo_t* cr, const DisplayObject& node, const cairo_matrix_t& m, double alpha,
                       const Box& clip) {
    const Graphics* graphics = node.graphicsSurface();
    const auto& grid = node.scale9GridRef();
    if (graphics && grid && !node.scrollRectRef() && (node.scaleX() != 1 || node.scaleY() != 1)) {
        // Nine-slice: the points are placed by the slice, so the matrix
        // keeps only the rotation and position.
        Box bounds = graphics->bounds(false);
        if (bounds.empty || node.scaleX() == 0 || node.scaleY() == 0) return;
        NineSlice slice{bounds, grid->intersected(bounds), node.scaleX(), node.scaleY()};
        if (slice.grid.empty) slice.grid = bounds;
        cairo_matrix_t unscale, unscaled;
        cairo_matrix_init_scale(&unscale, 1 / node.scaleX(), 1 / node.scaleY());
        cairo_matrix_multiply(&unscaled, &unscale, &m);
        Box placed{bounds.left * node.scaleX(), bounds.top * node.scaleY(), bounds.right * node.scaleX(),
                   bounds.bottom * node.scaleY(), false};
        placed = Box::of(placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top);
        Box device = placed.inflated(1, 1).transformed(unscaled);
        if (!device.intersects(clip) || outsideDamage(device) || covered(device.intersected(clip))) return;
        cairo_save(cr);
        cairo_set_matrix(cr, &unscaled);
        graphics->paint(cr, alpha, &slice);
        cairo_restore(cr);
        return;
    }
    Box content = node.contentBounds(true);
    if (content.empty) return;
    Box device = content.transformed(m).inflated(1, 1);
    if (!device.intersects(clip) || outsideDamage(device) || covered(device.intersected(clip))) return;
    cairo_save(cr);
    cairo_set_matrix(cr, &m);
    DrawContext ctx{cr, alpha, pixelScaleOf(m)};
    node.drawContent(ctx);
    cairo_restore(cr);
}

// --- Layers -----------------------------------------------------------------

void Renderer::renderLayer(cairo_t* cr, const DisplayObject& node, const cairo_matrix_t& m, double alpha,
                           const Box& clip) {
    FilterMargin total;
    for (const auto& f : node.filtersRef()) {
        FilterMargin g = scaledFilter(*f, filterScale_)->margin();
        total.left += g.left, total.top += g.top, total.right += g.right, total.bottom += g.bottom;
    }
    Box area = node.localBounds(true).transformed(m);
    if (area.empty) return;
    const bool huge = area.width() * area.height() > MAX_CACHED_LAYER_PIXELS;
    if (huge) {
        int reach = std::max({total.left, total.top, total.right, total.bottom});
        area = area.intersected(clip.inflated(reach, reach));
        if (area.empty) return;
    }
    int x0 = static_cast<int>(std::floor(area.left)) - total.left;
    int y0 = static_cast<int>(std::floor(area.top)) - total.top;
    int x1 = static_cast<int>(std::ceil(area.right)) + total.right;
    int y1 = static_cast<int>(std::ceil(area.bottom)) + total.bottom;
    const Box extent{double(x0), double(y0), double(x1), double(y1), x1 <= x0 || y1 <= y0};
    if (extent.empty || !extent.intersects(clip) || covered(extent.intersected(clip))) return;
    if (outsideDamage(extent)) {
        // Unchanged where it shows: its layer stays for the next change.
        if (auto found = layers_.find(&node); found != layers_.end()) found->second->usedInPass = pass_;
        return;
    }

    SharedSurface surface;
    if (caching_ && !huge) surface = cachedLayer(node, m, x0, y0, x1 - x0, y1 - y0);
    else surface = sharedSurface(drawLayer(node, m, x0, y0, x1 - x0, y1 - y0, nullptr));
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, surface.get(), x0, y0);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

// The kept layer, drawn anew when the look changed, the cache let it go or
// the node rests at another fraction of a pixel; x0, y0 become where it goes.
SharedSurface Renderer::cachedLayer(const DisplayObject& node, const cairo_matrix_t& m, int& x0, int& y0, int width,
                                    int height) {
    auto& slot = layers_[&node];
    if (!slot) slot = std::make_unique<FilterLayer>();
    FilterLayer& layer = *slot;
    const double originX = std::floor(m.x0), originY = std::floor(m.y0);
    const double fx = m.x0 - originX, fy = m.y0 - originY;
    const uint64_t stamp = node.layerStamp();
    const bool moving = layer.lastX != m.x0 || layer.lastY != m.y0;
    layer.usedInPass = pass_;
    layer.lastX = m.x0, layer.lastY = m.y0;
    SharedSurface kept = layer.sameLook(node, stamp, m, filterScale_) ? cache_.use(layer.pixels) : nullptr;
    if (kept && layer.fracX == fx && layer.fracY == fy) {
        x0 = static_cast<int>(originX) + layer.offsetX, y0 = static_cast<int>(originY) + layer.offsetY;
        return kept;
    }
    if (kept && moving) {
        // Whole pixels nearest to the exact place, until the node rests.
        x0 = static_cast<int>(std::lround(m.x0 - layer.fracX)) + layer.offsetX;
        y0 = static_cast<int>(std::lround(m.y0 - layer.fracY)) + layer.offsetY;
        settling_ = true;
        return kept;
    }
    if (SharedSurface updated = refilterChanged(node, m, x0, y0, width, height, layer)) {
        x0 = static_cast<int>(originX) + layer.offsetX, y0 = static_cast<int>(originY) + layer.offsetY;
        layer.stamp = stamp;
        return updated;
    }
    cache_.release(layer.pixels);
    cache_.release(layer.unfiltered);
    SurfacePtr unfiltered;
    SharedSurface drawn = sharedSurface(drawLayer(node, m, x0, y0, width, height, &unfiltered));
    layer.owner = node.weak_from_this();
    layer.pixels = cache_.keep(drawn);
    layer.unfiltered = unfiltered ? cache_.keep(sharedSurface(std::move(unfiltered))) : std::weak_ptr<cairo_surface_t>{};
    layer.children = childMarks(node, m, x0, y0);
    layer.ownStamp = node.ownLookStamp();
    layer.width = width, layer.height = height;
    layer.stamp = stamp;
    layer.xx = m.xx, layer.yx = m.yx, layer.xy = m.xy, layer.yy = m.yy, layer.filterScale = filterScale_;
    layer.fracX = fx, layer.fracY = fy;
    layer.offsetX = x0 - static_cast<int>(originX), layer.offsetY = y0 - static_cast<int>(originY);
    return drawn;
}

SurfacePtr Renderer::drawLayer(const DisplayObject& node, const cairo_matrix_t& m, int x0, int y0, int width,
                               int height, SurfacePtr* unfiltered) {
    ++layerRenders_;
    SurfacePtr surface = imageSurface(width, height);
    drawLayerBody(surface.get(), node, m, x0, y0, Box::of(0, 0, width, height));
    const auto* kids = node.childNodes();
    if (unfiltered && caching_ && kids && !kids->empty()) {
        *unfiltered = imageSurface(width, height);
        CairoPtr copy(cairo_create(unfiltered->get()));
        cairo_set_operator(copy.get(), CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(copy.get(), surface.get(), 0, 0);
        cairo_paint(copy.get());
        copy.reset();
        cairo_surface_flush(unfiltered->get());
    }
    filterPixels(surface.get(), node);
    return surface;
}

// Draws the node's body into the layer surface within `area` (layer pixels).
void Renderer::drawLayerBody(cairo_surface_t* surface, const DisplayObject& node, const cairo_matrix_t& m, int x0,
                             int y0, const Box& area) {
    {
        CairoPtr cr(cairo_create(surface));
        cairo_rectangle(cr.get(), area.left, area.top, area.width(), area.height());
        cairo_clip(cr.get());
        cairo_matrix_t shifted = m;
        shifted.x0 -= x0, shifted.y0 -= y0;
        // What covers the node outside its layer does not cover it inside.
        std::vector<Cover> outside;
        outside.swap(covers_);
        ++layerDepth_;
        renderBody(cr.get(), node, shifted, 1, area, true);
        --layerDepth_;
        covers_.swap(outside);
    }
    cairo_surface_flush(surface);
}

void Renderer::filterPixels(cairo_surface_t* surface, const DisplayObject& node) const {
    for (const auto& f : node.filtersRef()) scaledFilter(*f, filterScale_)->apply(surface);
    if (tints(node.colorTransformRef())) colorTransformPixels(surface, node.colorTransformRef(), false);
}

std::vector<Renderer::ChildMark> Renderer::childMarks(const DisplayObject& node, const cairo_matrix_t& m, int x0,
                                                     int y0) const {
    std::vector<ChildMark> marks;
    const auto* kids = node.childNodes();
    if (!kids) return marks;
    cairo_matrix_t shifted = m;
    shifted.x0 -= x0, shifted.y0 -= y0;
    for (const auto& child : *kids)
        marks.push_back({child.get(), child->renderStamp(), paintedBounds(*child, shifted, filterScale_)});
    return marks;
}

// When only some children changed, the unfiltered pixels are drawn anew
// around them and the filters run over that part alone (with room for their
// reach), which gives the pixels a whole redraw would. Null when it does not
// apply or would not pay.
SharedSurface Renderer::refilterChanged(const DisplayObject& node, const cairo_matrix_t& m, int x0, int y0, int width,
                                        int height, FilterLayer& layer) {
    if (layer.width != width || layer.height != height || layer.ownStamp != node.ownLookStamp()) return nullptr;
    if (layer.owner.lock().get() != &node || layer.xx != m.xx || layer.yx != m.yx || layer.xy != m.xy ||
        layer.yy != m.yy || layer.filterScale != filterScale_)
        return nullptr;
    const auto* kids = node.childNodes();
    if (!kids || kids->size() != layer.children.size()) return nullptr;
    SharedSurface pixels = cache_.use(layer.pixels), unfiltered = cache_.use(layer.unfiltered);
    if (!pixels || !unfiltered) return nullptr;
    std::vector<ChildMark> marks = childMarks(node, m, x0, y0);
    Box dirty;
    for (size_t i = 0; i < marks.size(); ++i) {
        if (marks[i].node != layer.children[i].node) return nullptr;
        if (marks[i].stamp == layer.children[i].stamp) continue;
        dirty.include(marks[i].bounds);
        dirty.include(layer.children[i].bounds);
    }
    const Box all = Box::of(0, 0, width, height);
    dirty = pixelsAround(dirty).intersected(all);
    // A changed pixel changes the filtered ones within the chain's reach;
    // those are computed from the unfiltered ones within the reach again.
    const int reach = filterReach(node, filterScale_);
    const Box changed = dirty.inflated(reach, reach).intersected(all);
    if (dirty.empty || area(changed) * 2 > area(all)) return nullptr;
    ++layerRenders_;
    ++layerPartRenders_;
    // The unfiltered pixels of the changed part, drawn anew.
    {
        CairoPtr clear(cairo_create(unfiltered.get()));
        cairo_rectangle(clear.get(), dirty.left, dirty.top, dirty.width(), dirty.height());
        cairo_set_operator(clear.get(), CAIRO_OPERATOR_CLEAR);
        cairo_fill(clear.get());
    }
    drawLayerBody(unfiltered.get(), node, m, x0, y0, dirty);
    const Box source = changed.inflated(reach, reach).intersected(all);
    SurfacePtr scratch = imageSurface(static_cast<int>(source.width()), static_cast<int>(source.height()));
    {
        CairoPtr copy(cairo_create(scratch.get()));
        cairo_set_operator(copy.get(), CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(copy.get(), unfiltered.get(), -source.left, -source.top);
        cairo_paint(copy.get());
    }
    cairo_surface_flush(scratch.get());
    filterPixels(scratch.get(), node);
    {
        CairoPtr put(cairo_create(pixels.get()));
        cairo_rectangle(put.get(), changed.left, changed.top, changed.width(), changed.height());
        cairo_clip(put.get());
        cairo_set_operator(put.get(), CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(put.get(), scratch.get(), source.left, source.top);
        cairo_paint(put.get());
    }
    cairo_surface_flush(pixels.get());
    layer.children = std::move(marks);
    return pixels;
}

// --- Kept drawings ----------------------------------------------------------

bool Renderer::renderKept(cairo_t* cr, const DisplayObject& node, const cairo_matrix_t& m, double alpha,
                          const Box& clip) {
    Box content = node.contentBounds(true);
    if (content.empty) return false;
    Box area = content.transformed(m).inflated(1, 1).intersected(clip);
    if (area.empty) return false;
    if (covered(area)) return true;
    if (outsideDamage(area)) {
        if (auto found = kept_.find(&node); found != kept_.end()) found->second->usedInPass = pass_;
        return true;
    }
    // Only whole pixels inside the clip are kept: where a clip edge falls
    // between pixels its anti-aliasing must meet the drawing's own edge
    // once, so those pixels are drawn each pass (see drawClipEdges).
    const Box outer{std::floor(area.left), std::floor(area.top), std::ceil(area.right), std::ceil(area.bottom), false};
    const Box inner = wholePixelsOf(clip).intersected(outer);
    if (inner.empty || inner.width() < 1 || inner.height() < 1) return false;
    const int x0 = static_cast<int>(inner.left), y0 = static_cast<int>(inner.top);
    const int w = static_cast<int>(inner.right) - x0, h = static_cast<int>(inner.bottom) - y0;
    auto& slot = kept_[&node];
    if (!slot) slot = std::make_unique<KeptDrawing>();
    KeptDrawing& kept = *slot;
    kept.usedInPass = pass_;
    const uint64_t stamp = node.layerStamp();
    if (!kept.same(node, stamp, m, alpha, clip)) {
        // First sight or a change: drawn as usual, kept if the next pass sees it alike.
        cache_.release(kept.pixels);
        kept = KeptDrawing{node.weak_from_this(), {}, false, stamp, m, alpha, clip, false, pass_};
        return false;
    }
    SharedSurface pixels = cache_.use(kept.pixels);
    if (!pixels) {
        if (kept.drawn) return false;  // the cache let it go: drawn plainly from now on until it changes
        SurfacePtr own = imageSurface(w, h);
        {
            CairoPtr ocr(cairo_create(own.get()));
            cairo_matrix_t shifted = m;
            shifted.x0 -= x0, shifted.y0 -= y0;
            std::vector<Cover> outside;
            outside.swap(covers_);
            ++layerDepth_;  // its own pixels, all of them
            drawOwn(ocr.get(), node, shifted, alpha, Box::of(0, 0, w, h));
            --layerDepth_;
            covers_.swap(outside);
        }
        cairo_surface_flush(own.get());
        kept.drawn = true;
        kept.opaque = opaque(own.get());
        pixels = sharedSurface(std::move(own));
        kept.pixels = cache_.keep(pixels);
    }
    cairo_save(cr);
    cairo_identity_matrix(cr);
    // Opaque pixels over anything are themselves: a plain copy.
    if (kept.opaque) cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, pixels.get(), x0, y0);
    cairo_rectangle(cr, x0, y0, w, h);
    cairo_fill(cr);
    cairo_restore(cr);
    if (inner != outer) drawClipEdges(cr, node, m, alpha, clip, outer, inner);
    return true;
}

// Draws the node plainly on the pixels of `outer` outside `inner`.
void Renderer::drawClipEdges(cairo_t* cr, const DisplayObject& node, const cairo_matrix_t& m, double alpha,
                             const Box& clip, const Box& outer, const Box& inner) {
    cairo_save(cr);
    cairo_identity_matrix(cr);
    auto band = [cr](double l, double t, double r, double b) {
        if (r > l && b > t) cairo_rectangle(cr, l, t, r - l, b - t);
    };
    band(outer.left, outer.top, outer.right, inner.top);
    band(outer.left, inner.bottom, outer.right, outer.bottom);
    band(outer.left, inner.top, inner.left, inner.bottom);
    band(inner.right, inner.top, outer.right, inner.bottom);
    cairo_clip(cr);
    drawOwn(cr, node, m, alpha, clip);
    cairo_restore(cr);
}

size_t Renderer::cachedLayers() const {
    auto held = [this](const auto& entry) { return !entry.second->pixels.expired(); };
    return static_cast<size_t>(std::count_if(layers_.begin(), layers_.end(), held) +
                               std::count_if(kept_.begin(), kept_.end(), held));
}

void Renderer::prune() {
    // Records of nodes not drawn in this pass (hidden, covered, removed, dead) go.
    auto stale = [this](const auto& entry) {
        if (entry.second->usedInPass == pass_) return false;
        cache_.release(entry.second->pixels);
        return true;
    };
    std::erase_if(layers_, [&](const auto& entry) {
        if (entry.second->usedInPass != pass_) cache_.release(entry.second->unfiltered);
        return stale(entry);
    });
    std::erase_if(kept_, stale);
}

// --- Drawing into a pixel image -------------------------------------------

void Renderer::paintNode(cairo_t* cr, const DisplayObject& node, const ColorTransform* colorTransform, bool) {
    Renderer renderer;
    renderer.caching_ = false;
    cairo_save(cr);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    Box clip = deviceClip(cr);
    renderer.filterScale_ = std::sqrt(std::fabs(m.xx * m.yy - m.xy * m.yx));
    if (!clip.empty) {
        if (colorTransform && tints(*colorTransform)) {
            cairo_push_group(cr);
            renderer.renderBody(cr, node, m, 1, clip, false);
            PatternPtr group(cairo_pop_group(cr));
            cairo_surface_t* pixels = nullptr;
            if (cairo_pattern_get_surface(group.get(), &pixels) == CAIRO_STATUS_SUCCESS &&
                cairo_surface_get_type(pixels) == CAIRO_SURFACE_TYPE_IMAGE)
                colorTransformPixels(pixels, *colorTransform, true);
            // The transform is back to the one of the push, which the group's pattern lines up with.
            cairo_set_source(cr, group.get());
            cairo_paint(cr);
        } else {
            renderer.renderBody(cr, node, m, colorTransform ? opacity(colorTransform->alphaMultiplier) : 1, clip,
                                false);
        }
    }
    cairo_restore(cr);
}

}  // namespace platform
