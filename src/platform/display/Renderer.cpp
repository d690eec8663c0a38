#include "platform/display/Renderer.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/display/BitmapFilter.hpp"
#include "platform/display/ColorTransform.hpp"
#include "platform/display/DisplayObject.hpp"
#include "platform/display/Filters.hpp"
#include "platform/display/Graphics.hpp"
#include "platform/display/Stage.hpp"

namespace platform {

namespace {

// Larger layers are drawn each pass, cut to what is visible, not kept.
constexpr double MAX_CACHED_LAYER_PIXELS = 2048.0 * 2048.0;
// Each kept drawing is at most the frame's size; few are kept.
constexpr int MAX_KEPT_DRAWINGS = 4;

bool tints(const ColorTransform& c) {
    return c.redMultiplier != 1 || c.greenMultiplier != 1 || c.blueMultiplier != 1 || c.redOffset != 0 ||
           c.greenOffset != 0 || c.blueOffset != 0 || c.alphaOffset != 0;
}

bool needsLayer(const DisplayObject& node) {
    return !node.filtersRef().empty() || tints(node.colorTransformRef());
}

// Bitmap fills are the costly drawings that stay the same from frame to frame.
bool keepsPixels(const DisplayObject& node) {
    const Graphics* g = node.graphicsSurface();
    if (!g || node.scrollBox() || node.scale9Box()) return false;
    const auto* kids = node.childNodes();
    return (!kids || kids->empty()) && g->hasBitmapFill();
}

bool opaque(cairo_surface_t* surface) {
    const auto* data = cairo_image_surface_get_data(surface);
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < w; ++x)
            if ((row[x] >> 24) != 0xFF) return false;
    }
    return true;
}

double opacity(double alpha) { return alpha != alpha ? 1 : std::clamp(alpha, 0.0, 1.0); }

double pixelScaleOf(const cairo_matrix_t& m) {
    return std::max(std::hypot(m.xx, m.yx), std::hypot(m.xy, m.yy));
}

// Applies the transform to premultiplied pixels; withAlpha false leaves the
// alpha multiplier out (the caller paints with it).
void applyColorTransform(cairo_surface_t* surface, const ColorTransform& c, bool withAlpha) {
    ColorTransform t(c.redMultiplier, c.greenMultiplier, c.blueMultiplier, withAlpha ? c.alphaMultiplier : 1,
                     c.redOffset, c.greenOffset, c.blueOffset, c.alphaOffset);
    cairo_surface_flush(surface);
    auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface));
    if (!data) return;
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface) / 4;
    const bool keepsEmpty = t.alphaOffset <= 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t& px = data[y * stride + x];
            uint32_t a = px >> 24;
            if (a == 0 && keepsEmpty) continue;
            auto un = [a](uint32_t c8) { return a ? std::min<uint32_t>(255, (c8 * 255 + a / 2) / a) : 0; };
            uint32_t argb = a << 24 | un((px >> 16) & 0xFF) << 16 | un((px >> 8) & 0xFF) << 8 | un(px & 0xFF);
            uint32_t out = t.apply(argb);
            uint32_t na = out >> 24;
            auto pre = [na](uint32_t c8) { return (c8 * na + 127) / 255; };
            px = na << 24 | pre((out >> 16) & 0xFF) << 16 | pre((out >> 8) & 0xFF) << 8 | pre(out & 0xFF);
        }
    cairo_surface_mark_dirty(surface);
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

struct Renderer::Layer {
    std::weak_ptr<const Reflected> owner;
    cairo_surface_t* surface = nullptr;
    uint64_t stamp = 0;
    double xx = 0, yx = 0, xy = 0, yy = 0, fracX = 0, fracY = 0, filterScale = 0;
    int offsetX = 0, offsetY = 0;  // the layer's corner from the node's whole-pixel origin
    int width = 0, height = 0;
    uint64_t usedInPass = 0;
    // A kept drawing: its device matrix, alpha and corner are exact; no
    // surface yet means it has been seen once.
    bool drawing = false;
    double x0m = 0, y0m = 0, alpha = 0;
    int cornerX = 0, cornerY = 0;
    bool opaque = false;

    ~Layer() {
        if (surface) cairo_surface_destroy(surface);
    }
    bool sameDrawing(const DisplayObject& node, uint64_t s, const cairo_matrix_t& m, double a, int x, int y, int w,
                     int h) const {
        return drawing && !owner.expired() && owner.lock().get() == &node && stamp == s && xx == m.xx &&
               yx == m.yx && xy == m.xy && yy == m.yy && x0m == m.x0 && y0m == m.y0 && alpha == a &&
               cornerX == x && cornerY == y && width == w && height == h;
    }
    bool matches(const DisplayObject& node, uint64_t s, const cairo_matrix_t& m, double fx, double fy,
                 double scale) const {
        return surface && !drawing && !owner.expired() && owner.lock().get() == &node && stamp == s &&
               xx == m.xx && yx == m.yx && xy == m.xy && yy == m.yy && fracX == fx && fracY == fy &&
               filterScale == scale;
    }
};

Renderer::Renderer() = default;
Renderer::~Renderer() = default;

// --- The walk ---------------------------------------------------------------

void Renderer::renderStage(const Stage& stage, cairo_surface_t* target) {
    ++pass_;
    cairo_t* cr = cairo_create(target);
    uint32_t color = stage.color();
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgb(cr, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, (color & 0xFF) / 255.0);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    State state{stage.renderMatrix(), 1,
                Box::of(0, 0, cairo_image_surface_get_width(target), cairo_image_surface_get_height(target))};
    filterScale_ = std::sqrt(std::fabs(state.parent.xx * state.parent.yy - state.parent.xy * state.parent.yx));
    for (const auto& child : stage.children()) renderChild(cr, *child, state);
    cairo_destroy(cr);
    cairo_surface_flush(target);
    pruneLayers();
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
    if (caching_ && layerDepth_ == 0 && keepsPixels(node) && renderKept(cr, node, m, alpha, state.clip)) return;
    renderBody(cr, node, m, alpha, state.clip);
}

void Renderer::renderBody(cairo_t* cr, const DisplayObject& node, const cairo_matrix_t& m, double alpha,
                          const Box& clip) {
    Box visible = clip;
    const auto& scroll = node.scrollBox();
    if (scroll) {
        visible = scroll->transformed(m).intersected(clip);
        if (visible.empty) return;
        cairo_save(cr);
        cairo_set_matrix(cr, &m);
        cairo_rectangle(cr, scroll->left, scroll->top, scroll->width(), scroll->height());
        cairo_clip(cr);
    }
    drawOwn(cr, node, m, alpha, visible);
    if (const auto* kids = node.childNodes()) {
        State state{m, alpha, visible};
        for (const auto& child : *kids) renderChild(cr, *child, state);
    }
    if (scroll) cairo_restore(cr);
}

void Renderer::drawOwn(cairo_t* cr, const DisplayObject& node, const cairo_matrix_t& m, double alpha,
                       const Box& clip) {
    const Graphics* graphics = node.graphicsSurface();
    const auto& grid = node.scale9Box();
    if (graphics && grid && !node.scrollBox() && (node.scaleX() != 1 || node.scaleY() != 1)) {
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
        if (!placed.inflated(1, 1).transformed(unscaled).intersects(clip)) return;
        cairo_save(cr);
        cairo_set_matrix(cr, &unscaled);
        graphics->paint(cr, alpha, &slice);
        cairo_restore(cr);
        return;
    }
    Box content = node.contentBounds(true);
    if (content.empty || !content.transformed(m).inflated(1, 1).intersects(clip)) return;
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
    if (x1 <= x0 || y1 <= y0 || !Box{double(x0), double(y0), double(x1), double(y1), false}.intersects(clip)) return;

    const double originX = std::floor(m.x0), originY = std::floor(m.y0);
    const double fx = m.x0 - originX, fy = m.y0 - originY;
    cairo_surface_t* surface = nullptr;
    std::unique_ptr<Layer> scratch;
    Layer* layer = nullptr;
    if (caching_ && !huge) {
        auto& slot = layers_[&node];
        if (!slot) slot = std::make_unique<Layer>();
        layer = slot.get();
        uint64_t stamp = node.layerStamp();
        if (!layer->matches(node, stamp, m, fx, fy, filterScale_)) {
            if (layer->surface) cairo_surface_destroy(layer->surface);
            *layer = Layer{};
            layer->owner = node.weak_from_this();
            layer->surface = drawLayer(node, m, x0, y0, x1 - x0, y1 - y0);
            layer->stamp = stamp;
            layer->xx = m.xx, layer->yx = m.yx, layer->xy = m.xy, layer->yy = m.yy;
            layer->fracX = fx, layer->fracY = fy, layer->filterScale = filterScale_;
            layer->offsetX = x0 - static_cast<int>(originX), layer->offsetY = y0 - static_cast<int>(originY);
            layer->width = x1 - x0, layer->height = y1 - y0;
        }
        layer->usedInPass = pass_;
        surface = layer->surface;
        x0 = static_cast<int>(originX) + layer->offsetX, y0 = static_cast<int>(originY) + layer->offsetY;
    } else {
        scratch = std::make_unique<Layer>();
        scratch->surface = drawLayer(node, m, x0, y0, x1 - x0, y1 - y0);
        surface = scratch->surface;
    }
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, surface, x0, y0);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

// --- Kept drawings ----------------------------------------------------------

bool Renderer::renderKept(cairo_t* cr, const DisplayObject& node, const cairo_matrix_t& m, double alpha,
                          const Box& clip) {
    Box content = node.contentBounds(true);
    if (content.empty) return false;
    Box area = content.transformed(m).inflated(1, 1).intersected(clip);
    if (area.empty) return false;
    const int x0 = static_cast<int>(std::floor(area.left)), y0 = static_cast<int>(std::floor(area.top));
    const int w = static_cast<int>(std::ceil(area.right)) - x0, h = static_cast<int>(std::ceil(area.bottom)) - y0;
    if (w <= 0 || h <= 0) return false;
    auto& slot = layers_[&node];
    if (!slot) slot = std::make_unique<Layer>();
    Layer& kept = *slot;
    kept.usedInPass = pass_;
    const uint64_t stamp = node.layerStamp();
    if (!kept.sameDrawing(node, stamp, m, alpha, x0, y0, w, h)) {
        // First sight or a change: drawn as usual, kept if the next pass sees it alike.
        if (kept.surface) cairo_surface_destroy(kept.surface);
        kept = Layer{};
        kept.usedInPass = pass_;
        kept.drawing = true;
        kept.owner = node.weak_from_this();
        kept.stamp = stamp;
        kept.xx = m.xx, kept.yx = m.yx, kept.xy = m.xy, kept.yy = m.yy, kept.x0m = m.x0, kept.y0m = m.y0;
        kept.alpha = alpha;
        kept.cornerX = x0, kept.cornerY = y0, kept.width = w, kept.height = h;
        return false;
    }
    if (!kept.surface) {
        const auto held = std::count_if(layers_.begin(), layers_.end(), [](const auto& entry) {
            return entry.second->drawing && entry.second->surface;
        });
        if (held >= MAX_KEPT_DRAWINGS) return false;
        kept.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* own = cairo_create(kept.surface);
        cairo_matrix_t shifted = m;
        shifted.x0 -= x0, shifted.y0 -= y0;
        drawOwn(own, node, shifted, alpha, Box::of(0, 0, w, h));
        cairo_destroy(own);
        cairo_surface_flush(kept.surface);
        kept.opaque = opaque(kept.surface);
    }
    cairo_save(cr);
    cairo_identity_matrix(cr);
    // Opaque pixels over anything are themselves: a plain copy.
    if (kept.opaque) cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, kept.surface, x0, y0);
    cairo_rectangle(cr, x0, y0, w, h);
    cairo_fill(cr);
    cairo_restore(cr);
    return true;
}

cairo_surface_t* Renderer::drawLayer(const DisplayObject& node, const cairo_matrix_t& m, int x0, int y0, int width,
                                     int height) {
    ++layerRenders_;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_matrix_t shifted = m;
    shifted.x0 -= x0, shifted.y0 -= y0;
    ++layerDepth_;
    renderBody(cr, node, shifted, 1, Box::of(0, 0, width, height));
    --layerDepth_;
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    for (const auto& f : node.filtersRef()) scaledFilter(*f, filterScale_)->apply(surface);
    if (tints(node.colorTransformRef())) applyColorTransform(surface, node.colorTransformRef(), false);
    return surface;
}

size_t Renderer::cachedLayers() const {
    return static_cast<size_t>(
        std::count_if(layers_.begin(), layers_.end(), [](const auto& entry) { return entry.second->surface; }));
}

void Renderer::pruneLayers() {
    // Layers of nodes not drawn in this pass (hidden, removed, dead) go.
    std::erase_if(layers_, [this](const auto& entry) { return entry.second->usedInPass != pass_; });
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
            renderer.renderBody(cr, node, m, 1, clip);
            cairo_pattern_t* group = cairo_pop_group(cr);
            cairo_surface_t* pixels = nullptr;
            if (cairo_pattern_get_surface(group, &pixels) == CAIRO_STATUS_SUCCESS &&
                cairo_surface_get_type(pixels) == CAIRO_SURFACE_TYPE_IMAGE)
                applyColorTransform(pixels, *colorTransform, true);
            // The transform is back to the one of the push, which the group's pattern lines up with.
            cairo_set_source(cr, group);
            cairo_paint(cr);
            cairo_pattern_destroy(group);
        } else {
            renderer.renderBody(cr, node, m, colorTransform ? opacity(colorTransform->alphaMultiplier) : 1, clip);
        }
    }
    cairo_restore(cr);
}

}  // namespace platform
