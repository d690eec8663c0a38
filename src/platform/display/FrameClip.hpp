#pragma once
// The smallest animated display object with numbered frames: a sprite whose
// frames are display objects, one shown at a time (at the bottom of its
// children). Frames count from 1. While playing it advances one frame at
// each frame tick and starts again at the first after the last; stopped, it
// costs no tick.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/display/DisplayObjectContainer.hpp"
#include "platform/display/Sprite.hpp"

namespace platform {

class FrameClip : public Sprite {
    PLATFORM_REFLECTED(FrameClip)
public:
    FrameClip() = default;

    // Appends a frame; the first one added is shown at once.
    void addFrame(const std::shared_ptr<DisplayObject>& content);
    int32_t totalFrames() const { return static_cast<int32_t>(frames_.size()); }
    // 1 to totalFrames; 0 while there is no frame.
    int32_t currentFrame() const { return current_; }
    bool isPlaying() const { return playing_; }

    // Shows the frame (clamped to the frames there are) and stops there.
    void gotoAndStop(int32_t frame);
    void stop();
    void play();
    // The next frame, the first after the last.
    void nextFrame();

private:
    void show(int32_t frame);
    void onFrameTick();

    std::vector<std::shared_ptr<DisplayObject>> frames_;
    int32_t current_ = 0;
    bool playing_ = false;
};

}  // namespace platform
