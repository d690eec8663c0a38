// The animated display object with numbered frames: one frame shown at a
// time, stopping on a frame, and playing one frame a frame tick.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/core/Event.hpp"
#include "platform/display/FrameClip.hpp"
#include "platform/display/Shape.hpp"

namespace {

using platform::FrameClip;
using platform::make;

// Holds its own reference to each frame, so a test can ask any of them for its parent, including
// those not shown.
struct Clip {
    std::shared_ptr<FrameClip> clip = make<FrameClip>();
    std::vector<std::shared_ptr<platform::Shape>> frames;
    explicit Clip(int n) {
        for (int i = 0; i < n; ++i) {
            frames.push_back(make<platform::Shape>());
            clip->addFrame(frames.back());
        }
    }
    // Which frames are in the clip's tree.
    std::vector<int> shown() const {
        std::vector<int> out;
        // A frame counts as shown when its parent is the clip; numbers start at 1, as in
        // currentFrame().
        for (size_t i = 0; i < frames.size(); ++i)
            if (frames[i]->parent().get() == clip.get()) out.push_back(static_cast<int>(i) + 1);
        return out;
    }
};

// Sends the frame event directly, so one call is one tick and no main loop or clock is needed.
void tick() { platform::DisplayObject::broadcastEvent(platform::Event::ENTER_FRAME); }

TEST(FrameClip, ShowsOneFrameAtATimeAndStopsOnTheFrameAskedForWithinItsFrames) {
    FrameClip empty;
    EXPECT_EQ(empty.totalFrames(), 0);
    // Frame numbers start at 1, so 0 is left to mean that there is no frame.
    EXPECT_EQ(empty.currentFrame(), 0);
    Clip c(3);
    EXPECT_EQ(c.clip->totalFrames(), 3);
    EXPECT_EQ(c.clip->currentFrame(), 1);
    EXPECT_EQ(c.shown(), std::vector<int>{1});
    struct Case {
        int asked, shown;
    };
    // Numbers outside 1 to 3 go to the nearest end: 0 and -4 show frame 1, and 7 shows frame 3.
    for (const Case& k : {Case{2, 2}, Case{3, 3}, Case{0, 1}, Case{7, 3}, Case{-4, 1}}) {
        c.clip->gotoAndStop(k.asked);
        EXPECT_EQ(c.clip->currentFrame(), k.shown) << k.asked;
        EXPECT_EQ(c.shown(), std::vector<int>{k.shown}) << k.asked;
    }
}

TEST(FrameClip, PlayingAdvancesOneFrameATickAndStartsAgainAfterTheLast) {
    Clip c(3);
    c.clip->play();
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        tick();
        seen.push_back(c.clip->currentFrame());
    }
    // play() starts from frame 1 and the first tick already moves on, so the list begins with 2;
    // after frame 3 it wraps to 1.
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 1, 2}));
    c.clip->stop();
    tick();
    EXPECT_EQ(c.clip->currentFrame(), 2);
    c.clip->play();
    // Called while playing, so the tick that follows would show frame 2 if the clip had not
    // stopped.
    c.clip->gotoAndStop(1);
    tick();
    EXPECT_EQ(c.clip->currentFrame(), 1) << "gotoAndStop stops a playing clip";
}

}  // namespace
