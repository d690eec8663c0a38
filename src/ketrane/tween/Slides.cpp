/*
 * Turns a direction word into a tween target measured in stage widths or heights: stageSizeOf
 * supplies the size, and slideOf picks the table entry and scales it.
 */
#include "ketrane/tween/Slides.hpp"

#include "platform/display/Stage.hpp"

namespace ketrane::tween {

StageSize stageSizeOf(const platform::DisplayObject* node) {
    auto stage = node ? node->stage() : nullptr;
    if (!stage) return {};
    const std::string mode = stage->scaleMode();
    if (mode != platform::Stage::NO_SCALE) stage->setScaleMode(platform::Stage::NO_SCALE);
    StageSize size{static_cast<double>(stage->stageWidth()), static_cast<double>(stage->stageHeight())};
    if (mode != platform::Stage::NO_SCALE) stage->setScaleMode(mode);
    return size;
}

platform::TweenProperty slideOf(const SlideTable& table, const std::string& direction, StageSize stage) {
    const Slide& s = direction == "left"    ? table.left
                     : direction == "right" ? table.right
                     : direction == "up"    ? table.up
                     : direction == "down"  ? table.down
                                            : table.other;
    const bool horizontal = s.property[0] == 'x';
    // On an 800 × 600 stage, MOVE_IN with "right" gives x = -1 * 800 = -800, and with "up" gives y
    // = 600.
    return {s.property, s.factor * (horizontal ? stage.width : stage.height)};
}

}  // namespace ketrane::tween
