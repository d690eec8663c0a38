/*
 * Plays a list of display objects by keeping the current one as the clip's child at index 0. Frame
 * changes go through show(), which takes the old frame out before putting the new one in. play()
 * and stop() attach and detach an ENTER_FRAME listener, whose ticks step on through nextFrame().
 */
#include "platform/display/FrameClip.hpp"

#include <algorithm>

#include "platform/core/Event.hpp"

namespace platform {

const ClassRecord& FrameClip::staticClass() {
    static const ClassRecord& r = ClassBuilder<FrameClip>("platform::FrameClip")
                                      .base<Sprite>()
                                      .property("totalFrames", &FrameClip::totalFrames)
                                      .property("currentFrame", &FrameClip::currentFrame)
                                      .property("isPlaying", &FrameClip::isPlaying)
                                      .method("gotoAndStop", &FrameClip::gotoAndStop)
                                      .method("stop", &FrameClip::stop)
                                      .method("play", &FrameClip::play)
                                      .method("nextFrame", &FrameClip::nextFrame)
                                      .defaultConstructor()
                                      .build();
    return r;
}

namespace {
[[maybe_unused]] const ClassRecord& frameClipRegistered = FrameClip::staticClass();
}  // namespace

void FrameClip::addFrame(const std::shared_ptr<DisplayObject>& content) {
    if (!content) return;
    frames_.push_back(content);
    if (current_ == 0) show(1);
}

void FrameClip::gotoAndStop(int32_t frame) {
    stop();
    if (!frames_.empty()) show(std::clamp(frame, 1, totalFrames()));
}

void FrameClip::stop() {
    if (!playing_) return;
    playing_ = false;
    removeEventListener(Event::ENTER_FRAME, Callback::bind(self<FrameClip>(), &FrameClip::onFrameTick));
}

void FrameClip::play() {
    // playing_ tells whether the listener is attached, so a repeated call does not add a second
    // one.
    if (playing_) return;
    playing_ = true;
    addEventListener(Event::ENTER_FRAME, Callback::bind(self<FrameClip>(), &FrameClip::onFrameTick));
}

void FrameClip::nextFrame() {
    // With 3 frames, 2 gives 2 % 3 + 1 = 3, and 3 gives 3 % 3 + 1 = 1.
    if (!frames_.empty()) show(current_ % totalFrames() + 1);
}

void FrameClip::onFrameTick() { nextFrame(); }

void FrameClip::show(int32_t frame) {
    if (frame == current_) return;
    if (current_ > 0) {
        const auto& shown = frames_[static_cast<size_t>(current_ - 1)];
        // The frame may have been moved to another parent meanwhile, and removeChild raises
        // ArgumentError for a node that is not a child.
        if (shown->parent().get() == this) removeChild(shown);
    }
    current_ = frame;
    addChildAt(frames_[static_cast<size_t>(frame - 1)], 0);
}

}  // namespace platform
