/*
 * Looks up or makes scaled copies of images, with the pixels owned by the render cache and the
 * caller while the table here holds weak references only. A request first finds its slot by image
 * address, size and smoothing, then checks that the slot still describes the same image with the
 * same pixels. If that or the cache fails it, the image is scaled anew and the slot is
 * overwritten.
 */
#include "platform/display/ScaledImage.hpp"

#include <functional>
#include <unordered_map>

#include "platform/core/Runtime.hpp"
#include "platform/display/RenderCache.hpp"
#include "platform/pixels/BitmapData.hpp"

namespace platform {

namespace {

struct Key {
    const BitmapData* image;
    int width, height;
    bool smoothing;
    bool operator==(const Key&) const = default;
};

struct KeyHash {
    size_t operator()(const Key& k) const {
        size_t h = std::hash<const void*>()(k.image);
        for (size_t v : {size_t(k.width), size_t(k.height), size_t(k.smoothing)}) h = h * 1000003u ^ v;
        return h;
    }
};

struct Slot {
    // The key holds a bare address, so this weak reference must still lead to that image for the
    // slot to count.
    std::weak_ptr<const Reflected> owner;  // tells a new image at a freed one's address
    const cairo_surface_t* source = nullptr;
    uint64_t version = 0;
    std::weak_ptr<cairo_surface_t> copy;
};

// The current runtime's scaled copies, found by image, size and smoothing.
struct ScaledCopies {
    std::unordered_map<Key, Slot, KeyHash> all;
    size_t limit = 64;  // slots whose copy the cache let go are forgotten past it
};

ScaledCopies& scaledCopies() { return Runtime::current().service<ScaledCopies>(); }

// Sweeping only at the limit keeps lookups cheap. If 100 slots survive, the next sweep waits for
// 200; if 10 survive, for 64.
void forgetGone(ScaledCopies& copies) {
    auto& all = copies.all;
    if (all.size() < copies.limit) return;
    std::erase_if(all, [](const auto& entry) { return entry.second.copy.expired(); });
    copies.limit = std::max<size_t>(64, all.size() * 2);
}

SurfacePtr scale(const BitmapData& image, int width, int height, bool smoothing) {
    SurfacePtr copy = imageSurface(width, height);
    CairoPtr cr(cairo_create(copy.get()));
    // The division is done in doubles, so 32 pixels drawn 48 wide scale by 1.5, not 1.
    cairo_scale(cr.get(), double(width) / image.width(), double(height) / image.height());
    cairo_set_source_surface(cr.get(), image.surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr.get()), smoothing ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
    // Smoothing at the border samples beyond the image; padding repeats the edge pixels there
    // instead of blending in transparency.
    cairo_pattern_set_extend(cairo_get_source(cr.get()), CAIRO_EXTEND_PAD);
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr.get());
    cr.reset();
    cairo_surface_flush(copy.get());
    return copy;
}

}  // namespace

SharedSurface scaledImage(const BitmapData& image, int width, int height, bool smoothing) {
    ScaledCopies& copies = scaledCopies();
    auto& all = copies.all;
    RenderCache& cache = RenderCache::instance();
    const Key key{&image, width, height, smoothing};
    if (auto found = all.find(key); found != all.end()) {
        const Slot& slot = found->second;
        if (slot.owner.lock().get() == &image && slot.source == image.surface() && slot.version == image.version())
            if (SharedSurface kept = cache.use(slot.copy)) return kept;
        // A stale copy is given back before its replacement is kept.
        cache.release(slot.copy);
    }
    forgetGone(copies);
    SharedSurface copy = sharedSurface(scale(image, width, height, smoothing));
    all[key] = Slot{image.weak_from_this(), image.surface(), image.version(), cache.keep(copy)};
    return copy;
}

}  // namespace platform
