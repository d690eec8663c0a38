#pragma once
// The part of a frame that changed since the frame before it, as a few
// rectangles of whole device pixels that do not overlap. Boxes added are
// rounded out to whole pixels and cut to the frame; a box that overlaps
// one already there joins it into their common box, and past a handful of
// rectangles the two whose common box wastes least are joined, so a frame
// of many small changes stays a few rectangles to draw and send.

#include <vector>

#include "platform/display/Box.hpp"
#include "platform/pixels/BitmapData.hpp"  // PixelRect

namespace platform {

class DamageRegion {
public:
    static constexpr size_t MAX_RECTS = 12;

    // Nothing changed yet, in a frame of that many pixels.
    void reset(int frameWidth, int frameHeight);
    // The whole frame changed.
    void addWhole();
    void add(const Box& deviceBox);

    bool empty() const { return rects_.empty(); }
    const std::vector<PixelRect>& rects() const { return rects_; }
    // Whether the box reaches into a changed rectangle.
    bool intersects(const Box& deviceBox) const;
    // Changed pixels, counted once.
    long long area() const;
    bool whole() const;

private:
    void joinOverlaps(size_t index);
    void joinCheapestPair();

    int width_ = 0, height_ = 0;
    std::vector<PixelRect> rects_;
};

}  // namespace platform
