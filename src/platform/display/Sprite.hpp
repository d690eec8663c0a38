#pragma once
// A container with a vector drawing surface that takes input. Its own
// drawing lies below its children.

#include "platform/display/DisplayObjectContainer.hpp"
#include "platform/display/Drawn.hpp"

namespace platform {

class Sprite : public Drawn<DisplayObjectContainer> {
    PLATFORM_REFLECTED(Sprite)
public:
    Sprite() = default;

    // Whether the sprite acts as a button: with useHandCursor, the pointer
    // over it shows a hand.
    bool buttonMode() const { return buttonMode_; }
    void setButtonMode(bool v) { buttonMode_ = v; }
    bool useHandCursor() const { return useHandCursor_; }
    void setUseHandCursor(bool v) { useHandCursor_ = v; }
    // The cursor the pointer should show over the sprite.
    bool showsHandCursor() const { return buttonMode_ && useHandCursor_; }

private:
    bool buttonMode_ = false;
    bool useHandCursor_ = true;
};

}  // namespace platform
