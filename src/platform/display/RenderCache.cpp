/*
 * Keeps drawn surfaces within a byte budget by pairing a list in order of use with a map from
 * surface pointer to list position. Keeping or using a surface moves it to the back of the list,
 * and trimming takes from the front. List, map and byte total change together. Each entry owns its
 * surface, so a pointer in the map cannot be reused by a new surface while its entry exists.
 */
#include "platform/display/RenderCache.hpp"

#include <charconv>
#include <cstdlib>
#include <iostream>
#include <system_error>

#include "platform/core/Runtime.hpp"

namespace platform {

// The whole text must be digits: "64" gives 64 << 20 = 67108864 bytes, while "64MB" stops the
// parse early and falls back to the default. "0" is accepted.
size_t renderCacheBudget(const char* megabytes, std::string* warning) {
    const size_t fallback = RenderCache::DEFAULT_BUDGET_MB << 20;
    if (!megabytes || !*megabytes) return fallback;
    const std::string_view text(megabytes);
    size_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Up to a terabyte: beyond, the value is surely a typing slip.
    if (error != std::errc{} || end != text.data() + text.size() || value > (size_t(1) << 20)) {
        if (warning) *warning = "KALDORA_RENDER_CACHE_MB: \"" + std::string(text) + "\" is not a number of megabytes; using " +
                                std::to_string(RenderCache::DEFAULT_BUDGET_MB);
        return fallback;
    }
    return value << 20;
}

const char* const RENDER_CACHE_HELP =
    "  KALDORA_RENDER_CACHE_MB=N\n"
    "                      megabytes of drawn pixels kept between frames (default 128)\n";

namespace {
// The runtime's cache, its budget read from the environment when it is made.
struct RuntimeRenderCache {
    RenderCache cache{budgetFromEnvironment()};

    static size_t budgetFromEnvironment() {
        std::string warning;
        const size_t budget = renderCacheBudget(std::getenv("KALDORA_RENDER_CACHE_MB"), &warning);
        if (!warning.empty()) std::cerr << "warning: " << warning << "\n";
        return budget;
    }
};
}  // namespace

RenderCache& RenderCache::instance() { return Runtime::current().service<RuntimeRenderCache>().cache; }

RenderCache::RenderCache(size_t budgetBytes) : budget_(budgetBytes) {}

void RenderCache::setBudget(size_t bytes) {
    budget_ = bytes;
    trim(budget_);
}

std::weak_ptr<cairo_surface_t> RenderCache::keep(const SharedSurface& surface) {
    if (!surface) return {};
    if (auto found = entries_.find(surface.get()); found != entries_.end()) {
        // Splicing relinks the node without invalidating iterators, so the map needs no update.
        order_.splice(order_.end(), order_, found->second);
        return surface;
    }
    const size_t size = surfaceBytes(surface.get());
    if (size > budget_) return {};
    // Room is made before the insertion: with a budget of 100 and a size of 30, older entries go
    // until at most 70 remain. The check above keeps this subtraction from wrapping.
    trim(budget_ - size);
    order_.push_back(Entry{surface, size});
    entries_[surface.get()] = std::prev(order_.end());
    bytes_ += size;
    return surface;
}

SharedSurface RenderCache::use(const std::weak_ptr<cairo_surface_t>& handle) {
    SharedSurface surface = handle.lock();
    if (!surface) return nullptr;
    // The lock can succeed after an eviction if someone else still holds the surface, so the map
    // decides.
    auto found = entries_.find(surface.get());
    if (found == entries_.end()) return nullptr;
    order_.splice(order_.end(), order_, found->second);
    return surface;
}

void RenderCache::release(const std::weak_ptr<cairo_surface_t>& handle) {
    SharedSurface surface = handle.lock();
    if (!surface) return;
    auto found = entries_.find(surface.get());
    if (found == entries_.end()) return;
    // The size is read before the erase destroys the entry.
    bytes_ -= found->second->bytes;
    order_.erase(found->second);
    entries_.erase(found);
}

void RenderCache::clear() {
    order_.clear();
    entries_.clear();
    bytes_ = 0;
}

void RenderCache::trim(size_t limit) {
    while (bytes_ > limit && !order_.empty()) {
        bytes_ -= order_.front().bytes;
        // The map key comes from the front entry, so this must precede the pop.
        entries_.erase(order_.front().surface.get());
        order_.pop_front();
        ++evictions_;
    }
}

}  // namespace platform
