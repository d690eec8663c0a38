/*
 * Collects changed boxes as a short list of pixel rectangles. After reset has set the frame size,
 * add cuts each box to the frame, drops it if one rectangle already holds it, and otherwise
 * appends it and restores two rules: no two rectangles overlap, and there are at most MAX_RECTS.
 * The queries at the end rely on the first rule.
 */
#include "platform/display/Damage.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

namespace {

// Widened before multiplying, as 50000 x 50000 would overflow a 32-bit int.
long long areaOf(const PixelRect& r) { return static_cast<long long>(r.width) * r.height; }

// Strict comparisons: rectangles that only share an edge do not overlap and stay separate.
bool overlap(const PixelRect& a, const PixelRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

PixelRect joined(const PixelRect& a, const PixelRect& b) {
    const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const int right = std::max(a.x + a.width, b.x + b.width), bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

}  // namespace

void DamageRegion::reset(int frameWidth, int frameHeight) {
    width_ = frameWidth, height_ = frameHeight;
    rects_.clear();
}

void DamageRegion::addWhole() {
    rects_.clear();
    if (width_ > 0 && height_ > 0) rects_.push_back({0, 0, width_, height_});
}

void DamageRegion::add(const Box& b) {
    // Written as negated comparisons so that a NaN side, which fails every comparison, also
    // returns here.
    if (b.empty || !(b.right > b.left) || !(b.bottom > b.top)) return;
    // Rounded out, and cut to the frame (NaN or huge values included).
    const double left = std::max(0.0, std::floor(b.left)), top = std::max(0.0, std::floor(b.top));
    const double right = std::min(double(width_), std::ceil(b.right));
    const double bottom = std::min(double(height_), std::ceil(b.bottom));
    if (!(right > left) || !(bottom > top)) return;
    // Converting to int is sound only after the cut, as a huge double would not fit. A box from
    // 10.2 to 12.5 becomes x 10, width 3.
    PixelRect r{int(left), int(top), int(right - left), int(bottom - top)};
    for (const PixelRect& have : rects_)
        if (have.x <= r.x && have.y <= r.y && have.x + have.width >= r.x + r.width &&
            have.y + have.height >= r.y + r.height)
            return;
    rects_.push_back(r);
    // The older rectangles are already disjoint, so only the new one can overlap anything.
    joinOverlaps(rects_.size() - 1);
    while (rects_.size() > MAX_RECTS) joinCheapestPair();
}

// Joins the rectangle at `index` with every one it overlaps, again and
// again, as a common box may overlap more.
void DamageRegion::joinOverlaps(size_t index) {
    for (bool again = true; again;) {
        again = false;
        for (size_t i = 0; i < rects_.size(); ++i) {
            if (i == index || !overlap(rects_[i], rects_[index])) continue;
            rects_[index] = joined(rects_[index], rects_[i]);
            rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(i));
            // Erasing an earlier element moves the joined rectangle down one place.
            if (i < index) --index;
            again = true;
            break;
        }
    }
}

void DamageRegion::joinCheapestPair() {
    size_t bestA = 0, bestB = 1;
    long long bestWaste = std::numeric_limits<long long>::max();
    for (size_t a = 0; a < rects_.size(); ++a)
        for (size_t b = a + 1; b < rects_.size(); ++b) {
            // Waste is the area the common box adds: two 10 x 10 squares with a gap of 10 between
            // them side by side give 300 - 200 = 100.
            const long long waste = areaOf(joined(rects_[a], rects_[b])) - areaOf(rects_[a]) - areaOf(rects_[b]);
            if (waste < bestWaste) bestWaste = waste, bestA = a, bestB = b;
        }
    rects_[bestA] = joined(rects_[bestA], rects_[bestB]);
    rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(bestB));
    // bestA is below bestB, so the erase leaves it valid; the larger box may now overlap a third
    // rectangle.
    joinOverlaps(bestA);
}

bool DamageRegion::intersects(const Box& b) const {
    if (b.empty) return false;
    return std::any_of(rects_.begin(), rects_.end(), [&](const PixelRect& r) {
        return b.left < r.x + r.width && r.x < b.right && b.top < r.y + r.height && r.y < b.bottom;
    });
}

long long DamageRegion::area() const {
    long long total = 0;
    for (const PixelRect& r : rects_) total += areaOf(r);
    return total;
}

// Tests for a single full rectangle: two halves that meet at an edge cover the frame but give
// false.
bool DamageRegion::whole() const {
    return rects_.size() == 1 && rects_[0].x == 0 && rects_[0].y == 0 && rects_[0].width == width_ &&
           rects_[0].height == height_;
}

}  // namespace platform
