#pragma once
// The one byte budget of everything the renderer keeps between frames:
// filtered layers, kept drawings and scaled copies of images. The cache
// owns the surfaces; their users hold weak handles and draw anew when a
// surface was let go. Past the budget the least recently used surfaces go
// first. A surface larger than the whole budget is not kept at all.
//
// The budget is a setting: KALDORA_RENDER_CACHE_MB (default 128).

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/pixels/CairoHandles.hpp"

namespace platform {

class RenderCache {
public:
    static constexpr size_t DEFAULT_BUDGET_MB = 128;

    // The current runtime's cache, its budget read from the environment
    // when the runtime first asks for it.
    static RenderCache& instance();

    explicit RenderCache(size_t budgetBytes = DEFAULT_BUDGET_MB << 20);
    RenderCache(const RenderCache&) = delete;
    RenderCache& operator=(const RenderCache&) = delete;

    size_t budget() const { return budget_; }
    // A smaller budget lets surfaces go at once.
    void setBudget(size_t bytes);
    size_t bytes() const { return bytes_; }
    size_t surfaces() const { return entries_.size(); }
    uint64_t evictions() const { return evictions_; }

    // Keeps the surface, letting older ones go to stay in the budget, and
    // returns the handle to look it up by (expired when it was too large).
    std::weak_ptr<cairo_surface_t> keep(const SharedSurface& surface);
    // The surface if still kept, marked as just used.
    SharedSurface use(const std::weak_ptr<cairo_surface_t>& handle);
    // Lets a surface go now.
    void release(const std::weak_ptr<cairo_surface_t>& handle);
    void clear();

private:
    struct Entry {
        SharedSurface surface;
        size_t bytes;
    };
    void trim(size_t limit);

    size_t budget_;
    size_t bytes_ = 0;
    uint64_t evictions_ = 0;
    std::list<Entry> order_;  // least recently used first
    std::unordered_map<const cairo_surface_t*, std::list<Entry>::iterator> entries_;
};

// The budget in bytes from a value of KALDORA_RENDER_CACHE_MB (null: the
// default); an unreadable value gives the default and a warning.
size_t renderCacheBudget(const char* megabytes, std::string* warning = nullptr);
// The line of --help that describes the setting.
extern const char* const RENDER_CACHE_HELP;

}  // namespace platform
