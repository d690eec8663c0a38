#pragma once
// Where a view slides from or to in the stage's transitions: one entry per
// direction ("left", "right", "up", "down", anything else), each a
// multiple of the stage's width (x) or height (y).

#include <string>

#include "platform/loop/Tween.hpp"

namespace platform {
class DisplayObject;
}

namespace ketrane::tween {

struct Slide {
    const char* property;
    double factor;
};

struct SlideTable {
    Slide left, right, up, down, other;
};

// Coming in: from the side it moves away from.
inline constexpr SlideTable MOVE_IN{{"x", 1}, {"x", -1}, {"y", 1}, {"y", -1}, {"y", 1}};
// Going out towards the direction; anything else as "up".
inline constexpr SlideTable MOVE_OUT_UP{{"x", -1}, {"x", 1}, {"y", -1}, {"y", 1}, {"y", -1}};
// Going out towards the direction; anything else as "down".
inline constexpr SlideTable MOVE_OUT_DOWN{{"x", -1}, {"x", 1}, {"y", -1}, {"y", 1}, {"y", 1}};
// Covering: vertical entries come from the side they name.
inline constexpr SlideTable COVER_IN{{"x", 1}, {"x", -1}, {"y", -1}, {"y", 1}, {"y", 1}};

struct StageSize {
    double width = 0;
    double height = 0;
};

// The size in pixels of the node's stage while it does not scale its
// content (0 × 0 off the stage). The stage's scale mode is left as it was.
StageSize stageSizeOf(const platform::DisplayObject* node);

// The property and its value at the far end of the slide.
platform::TweenProperty slideOf(const SlideTable& table, const std::string& direction, StageSize stage);

}  // namespace ketrane::tween
