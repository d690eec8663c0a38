#include "platform/display/DamageTracker.hpp"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "platform/display/DisplayObject.hpp"
#include "platform/display/DisplayObjectContainer.hpp"
#include "platform/display/Filters.hpp"
#include "platform/display/RenderGeometry.hpp"
#include "platform/display/Stage.hpp"

namespace platform {

using namespace render;

namespace {

// Inside a filter the content is not cut to the frame: what lies beyond
// its edge may still cast a shadow into it.
constexpr double FAR = std::numeric_limits<double>::max() / 4;
const Box UNBOUNDED{-FAR, -FAR, FAR, FAR, false};

bool sameMatrix(const cairo_matrix_t& a, const cairo_matrix_t& b) {
    return a.xx == b.xx && a.yx == b.yx && a.xy == b.xy && a.yy == b.yy && a.x0 == b.x0 && a.y0 == b.y0;
}

}  // namespace

// Where a node is drawn: what its parent gives it.
struct DamageTracker::Context {
    cairo_matrix_t parent{};
    double alpha = 1;
    Box clip;    // device pixels the node is cut to
    int reach = 0;  // the summed reach of the filters above it
    Box outer;   // the clip of the outermost filtered node above it (the frame when none)

    bool operator==(const Context& o) const {
        return sameMatrix(parent, o.parent) && alpha == o.alpha && clip == o.clip && reach == o.reach &&
               outer == o.outer;
    }
};

// A shown node as the last frame drew it.
struct DamageTracker::Record {
    const DisplayObject* node = nullptr;
    std::weak_ptr<const Reflected> owner;
    uint64_t stamp = 0;    // render stamp
    uint64_t ownLook = 0;  // own look stamp
    Context context;
    cairo_matrix_t matrix{};
    double alpha = 0;
    Box extent;  // what the node and its children paint, device pixels
    Box shown;   // the pixels of the frame that depend on it
    std::vector<Record> children;

    bool is(const DisplayObject* n) const { return node == n && owner.lock().get() == n; }
};

// An opaque box above the nodes being compared, and the child that paints it.
struct DamageTracker::Cover {
    Box box;
    const DisplayObject* owner;
};

DamageTracker::DamageTracker() = default;
DamageTracker::~DamageTracker() = default;

void DamageTracker::forget() { known_ = false; }

void DamageTracker::update(const Stage& stage, const cairo_matrix_t& matrix, int width, int height,
                           double filterScale, DamageRegion& damage) {
    damage.reset(width, height);
    damage_ = &damage;
    uncovered_ = false;
    Context context{matrix, 1, Box::of(0, 0, width, height), 0, Box::of(0, 0, width, height)};
    const bool whole = !known_ || !root_ || width != width_ || height != height_ || filterScale != filterScale_ ||
                       stage.color() != stageColor_ || !(root_->context == context);
    width_ = width, height_ = height, filterScale_ = filterScale, stageColor_ = stage.color();
    known_ = true;
    if (whole) {
        root_ = std::make_unique<Record>();
        root_->context = context;
        root_->matrix = matrix;
        root_->alpha = 1;
        damage.addWhole();
        uncovered_ = true;
        damage_ = nullptr;  // the whole frame is damaged: the records are all that is wanted
    }
    covers_.clear();
    if (whole || root_->stamp != stage.renderStamp()) updateChildren(*root_, stage, context);
    root_->stamp = stage.renderStamp();
    damage_ = nullptr;
}

void DamageTracker::damage(const Box& shown) {
    if (!damage_ || shown.empty || coveredBox(shown)) return;
    uncovered_ = true;
    damage_->add(shown);
}

bool DamageTracker::coveredBox(const Box& shown) const {
    return std::any_of(covers_.begin(), covers_.end(), [&](const Cover& c) { return encloses(c.box, shown); });
}

DamageTracker::Context DamageTracker::innerContext(const Record& record, const DisplayObject& node,
                                                   const Context& context) const {
    Context inner{record.matrix, record.alpha, context.clip, context.reach, context.outer};
    if (const int reach = filterReach(node, filterScale_); reach > 0) {
        inner.outer = context.reach > 0 ? context.outer : context.clip;
        inner.reach = context.reach + reach;
        inner.clip = UNBOUNDED;
    }
    if (const auto& scroll = node.scrollRectRef())
        inner.clip = inner.clip.intersected(scroll->transformed(record.matrix).inflated(1, 1));
    return inner;
}

// The children's covers, topmost deepest in the stack: before a child is
// compared its own goes, leaving those of the children above it.
void DamageTracker::pushCovers(const DisplayObject& node, const Context& inner) {
    const auto& kids = *node.shownChildNodes();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        Box c = coverOf(**it, inner.parent, inner.alpha).intersected(inner.clip);
        if (!c.empty) covers_.push_back(Cover{c, *it});
    }
}

// Whether the records are of the same children in the same order: then
// each is compared in place, with nothing to match and nothing allocated.
bool DamageTracker::sameChildren(const Record& record, const std::vector<const DisplayObject*>& kids) {
    if (record.children.size() != kids.size()) return false;
    for (size_t i = 0; i < kids.size(); ++i)
        if (!record.children[i].is(kids[i])) return false;
    return true;
}

void DamageTracker::updateChildren(Record& record, const DisplayObject& node, const Context& inner) {
    const auto* kids = node.shownChildNodes();
    if (!kids || kids->empty() || record.alpha <= 0) {
        for (const Record& r : record.children) damage(r.shown);
        record.children.clear();
        return;
    }
    if (sameChildren(record, *kids)) {
        const size_t base = covers_.size();
        pushCovers(node, inner);
        for (size_t i = 0; i < kids->size(); ++i) {
            const DisplayObject& kid = *(*kids)[i];
            if (covers_.size() > base && covers_.back().owner == &kid) covers_.pop_back();
            refresh(record.children[i], kid, inner);
        }
        covers_.resize(base);
        return;
    }
    rematchChildren(record, *kids, node, inner);
}

// Children were added, removed or reordered: each one's old record is
// found by identity, and what changed place in the stacking is damaged.
void DamageTracker::rematchChildren(Record& record, const std::vector<const DisplayObject*>& kids,
                                    const DisplayObject& node, const Context& inner) {
    std::vector<Record> old = std::move(record.children);
    record.children.clear();
    // Each new child's old record: at the same place mostly, else looked up.
    std::vector<int> from(kids.size(), -1), to(old.size(), -1);
    std::unordered_map<const DisplayObject*, size_t> index;
    for (size_t i = 0; i < kids.size(); ++i) {
        const DisplayObject* kid = kids[i];
        size_t found = old.size();
        if (i < old.size() && old[i].is(kid)) {
            found = i;
        } else {
            if (index.empty())
                for (size_t k = 0; k < old.size(); ++k) index.emplace(old[k].node, k);
            if (auto it = index.find(kid); it != index.end() && old[it->second].is(kid) && to[it->second] < 0)
                found = it->second;
        }
        if (found < old.size()) from[i] = static_cast<int>(found), to[found] = static_cast<int>(i);
    }
    // Order among the children kept: a child that changed it changes stacking.
    std::vector<int> oldRank(old.size(), -1);
    for (int k = 0, rank = 0; k < static_cast<int>(old.size()); ++k)
        if (to[size_t(k)] >= 0) oldRank[size_t(k)] = rank++;
    const size_t base = covers_.size();
    pushCovers(node, inner);
    record.children.reserve(kids.size());
    int rank = 0;
    for (size_t i = 0; i < kids.size(); ++i) {
        const DisplayObject& kid = *kids[i];
        if (covers_.size() > base && covers_.back().owner == &kid) covers_.pop_back();
        if (from[i] < 0) {
            record.children.emplace_back();
            rebuild(record.children.back(), kid, inner);
            damage(record.children.back().shown);
            continue;
        }
        record.children.push_back(std::move(old[size_t(from[i])]));
        Record& child = record.children.back();
        if (oldRank[size_t(from[i])] != rank++) {
            damage(child.shown);
            rebuild(child, kid, inner);
            damage(child.shown);
        } else {
            refresh(child, kid, inner);
        }
    }
    covers_.resize(base);
    for (size_t k = 0; k < old.size(); ++k)
        if (to[k] < 0) damage(old[k].shown);
}

void DamageTracker::refresh(Record& record, const DisplayObject& node, const Context& context) {
    const uint64_t stamp = node.renderStamp();
    if (record.stamp == stamp && record.context == context) return;
    cairo_matrix_t local = node.localMatrix(), m;
    cairo_matrix_multiply(&m, &local, &context.parent);
    const double alpha = context.alpha * opacity(node.alpha());
    const bool moved = !sameMatrix(record.matrix, m);
    if (record.ownLook != node.ownLookStamp() || !(record.context == context) || record.alpha != alpha ||
        (moved && !movedAlike(record, node, m))) {
        damage(record.shown);
        rebuild(record, node, context);
        damage(record.shown);
        return;
    }
    if (moved) {
        record.matrix = m;
        if (!record.shown.empty && !coveredBox(record.shown)) uncovered_ = true;
    }
    // Only children changed, or nothing that shows.
    updateChildren(record, node, innerContext(record, node, context));
    record.stamp = stamp;
    finish(record, node, context);
}

// A picture that bobs by less than a pixel between whole-pixel places
// paints the same pixels: nothing to draw. Only a leaf drawn straight onto
// the frame can tell.
bool DamageTracker::movedAlike(const Record& record, const DisplayObject& node, const cairo_matrix_t& m) {
    const auto* kids = node.shownChildNodes();
    return record.children.empty() && (!kids || kids->empty()) && !needsLayer(node) && !node.scrollRectRef() &&
           node.paintsAlikeUnder(record.matrix, m);
}

void DamageTracker::rebuild(Record& record, const DisplayObject& node, const Context& context) {
    record.node = &node;
    record.owner = node.weak_from_this();
    record.stamp = node.renderStamp();
    record.ownLook = node.ownLookStamp();
    record.context = context;
    cairo_matrix_t local = node.localMatrix();
    cairo_matrix_multiply(&record.matrix, &local, &context.parent);
    record.alpha = context.alpha * opacity(node.alpha());
    record.children.clear();
    const auto* kids = node.shownChildNodes();
    if (kids && record.alpha > 0) {
        const Context inner = innerContext(record, node, context);
        record.children.resize(kids->size());
        for (size_t i = 0; i < kids->size(); ++i) rebuild(record.children[i], *(*kids)[i], inner);
    }
    finish(record, node, context);
}

// The node's painted box from its own content and its children's boxes.
void DamageTracker::finish(Record& record, const DisplayObject& node, const Context& context) {
    Box b;
    if (record.alpha > 0) {
        // Two pixels: anti-aliasing, and strokes that a nine-slice keeps unscaled.
        b = node.contentBounds(true).transformed(record.matrix).inflated(2, 2);
        for (const Record& child : record.children) b.include(child.extent);
        if (const auto& scroll = node.scrollRectRef())
            b = b.intersected(scroll->transformed(record.matrix).inflated(1, 1));
    }
    if (!b.empty) {
        for (const auto& f : node.filtersRef()) {
            FilterMargin g = scaledFilter(*f, filterScale_)->margin();
            b = Box{b.left - g.left, b.top - g.top, b.right + g.right, b.bottom + g.bottom, false};
        }
        // A moving layer is placed at the whole pixel nearest its exact place.
        if (needsLayer(node)) b = b.inflated(1, 1);
    }
    record.extent = pixelsAround(b).intersected(context.clip);
    record.shown = context.reach > 0
                       ? record.extent.inflated(context.reach, context.reach).intersected(context.outer)
                       : record.extent;
}

}  // namespace platform
