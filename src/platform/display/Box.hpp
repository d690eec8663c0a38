#pragma once
// A plain axis-aligned box for bounds arithmetic inside the display layer.
// Unlike Rectangle it is a value type, and it knows emptiness: the bounds of
// nothing are empty, not a zero-sized box at the origin.

#include <cairo.h>

#include <algorithm>


namespace platform {

struct Box {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    bool empty = true;

    static Box of(double x, double y, double width, double height) {
        return Box{std::min(x, x + width), std::min(y, y + height), std::max(x, x + width),
                   std::max(y, y + height), false};
    }
    double width() const { return empty ? 0 : right - left; }
    double height() const { return empty ? 0 : bottom - top; }

    void include(double x, double y) {
        if (empty) {
            left = right = x, top = bottom = y, empty = false;
            return;
        }
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
    }
    void include(const Box& o) {
        if (o.empty) return;
        include(o.left, o.top);
        include(o.right, o.bottom);
    }
    // Grows every side by d (a stroke's half width, a filter's reach).
    Box inflated(double dx, double dy) const {
        return empty ? *this : Box{left - dx, top - dy, right + dx, bottom + dy, false};
    }
    Box intersected(const Box& o) const {
        if (empty || o.empty) return Box{};
        Box r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom),
              false};
        if (r.right < r.left || r.bottom < r.top) return Box{};
        return r;
    }
    bool intersects(const Box& o) const {
        return !empty && !o.empty && left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
    bool contains(double x, double y) const { return !empty && x >= left && x < right && y >= top && y < bottom; }
    // The box around the four transformed corners.
    Box transformed(const cairo_matrix_t& m) const {
        if (empty) return *this;
        // Unrotated, the corners stay corners: layouts measure so all the time.
        if (m.xy == 0 && m.yx == 0) {
            const double x1 = m.xx * left + m.x0, x2 = m.xx * right + m.x0;
            const double y1 = m.yy * top + m.y0, y2 = m.yy * bottom + m.y0;
            return Box{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), false};
        }
        Box r;
        const double xs[2] = {left, right}, ys[2] = {top, bottom};
        for (double x : xs)
            for (double y : ys) {
                double tx = x, ty = y;
                cairo_matrix_transform_point(&m, &tx, &ty);
                r.include(tx, ty);
            }
        return r;
    }
    bool operator==(const Box&) const = default;
};

}  // namespace platform
