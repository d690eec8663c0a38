#pragma once
// Finds what a frame changes: it keeps, for each shown node of the last
// frame, where it was drawn and the change stamp it had, and compares the
// stage with that. What changed adds its old and its new painted box to the
// damage, grown by the reach of the filters above it; a node that did not
// change, or whose placement and own look stayed while some children
// changed, costs a stamp read. A change wholly under an opaque cover above
// it adds nothing: it cannot be seen; nor does a picture that moved by
// less than a pixel while it is drawn at whole pixels.
//
// Children are matched by identity; a child added or removed damages where
// it shows or showed, and one whose order among the others changed damages
// both (what overlaps it changes stacking only inside its box).

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/display/Box.hpp"
#include "platform/display/Damage.hpp"

namespace platform {

class DisplayObject;
class Reflected;
class Stage;

class DamageTracker {
public:
    DamageTracker();
    ~DamageTracker();
    DamageTracker(const DamageTracker&) = delete;
    DamageTracker& operator=(const DamageTracker&) = delete;

    // Compares the stage, drawn under `matrix` into a frame of width x
    // height device pixels, with the last call's, and gives what differs.
    // `filterScale` is the device pixels per unit of filter sizes.
    void update(const Stage& stage, const cairo_matrix_t& matrix, int width, int height, double filterScale,
                DamageRegion& damage);
    // Forgets the last frame: the next update damages the whole frame.
    void forget();

private:
    struct Record;
    struct Context;
    struct Cover;

    void updateChildren(Record& record, const DisplayObject& node, const Context& inner);
    static bool sameChildren(const Record& record, const std::vector<const DisplayObject*>& kids);
    void rematchChildren(Record& record, const std::vector<const DisplayObject*>& kids, const DisplayObject& node,
                         const Context& inner);
    void refresh(Record& record, const DisplayObject& node, const Context& context);
    static bool movedAlike(const Record& record, const DisplayObject& node, const cairo_matrix_t& m);
    void rebuild(Record& record, const DisplayObject& node, const Context& context);
    void finish(Record& record, const DisplayObject& node, const Context& context);
    Context innerContext(const Record& record, const DisplayObject& node, const Context& context) const;
    void pushCovers(const DisplayObject& node, const Context& inner);
    void damage(const Box& shown);

    std::unique_ptr<Record> root_;
    std::vector<Cover> covers_;
    DamageRegion* damage_ = nullptr;
    double filterScale_ = 1;
    uint32_t stageColor_ = 0;
    int width_ = 0, height_ = 0;
    bool known_ = false;
};

}  // namespace platform
