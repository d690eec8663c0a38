// While the story panel covers the field the loop sleeps through the
// field's frame ticks and replays them when it wakes, each at its time: the
// frames after the panel closes are those of a loop that ticked every frame.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "GameScreen.hpp"
#include "game/view/GameView.hpp"
#include "game/view/human/HumanView.hpp"
#include "game/view/ui/StoryView.hpp"
#include "platform/loop/Timer.hpp"
#include "vornui/components/Button.hpp"

namespace {

using view::GameView;

struct Played {
    uint64_t replayed = 0;
    uint64_t compositesUnderThePanel = 0;
    std::vector<std::vector<unsigned char>> frames;  // after the panel closed
    std::vector<double> bobPhases;                   // the members' at the end
};

class StoryPanelSleepTest : public screen_testing::GameScreen {
protected:
    std::vector<unsigned char> pixels() {
        cairo_surface_t* frame = loop().frameSurface();
        cairo_surface_flush(frame);
        const auto* data = cairo_image_surface_get_data(frame);
        return {data, data + size_t(cairo_image_surface_get_stride(frame)) * size_t(cairo_image_surface_get_height(frame))};
    }

    // The hunt walks the hero off and opens the story; the loop runs by
    // itself, as in a window, for 4 s under the panel, which then closes.
    Played play(bool ticksWait) {
        open(1136, 640);
        loop().setTicksWaitWhileHidden(ticksWait);
        auto game = platform::make<GameView>();
        stage().addChild(game);
        frame();
        clickOn(game->storyView->btn);
        wait(500);
        press(GameView::KEY_HUNT);
        runFor(1500);
        EXPECT_TRUE(game->storyView->visible()) << "the hunt's story is up";
        Played run;
        const uint64_t composites = loop().compositeCount(), replayed = loop().replayedTicks();
        runFor(4000);
        run.compositesUnderThePanel = loop().compositeCount() - composites;
        run.replayed = loop().replayedTicks() - replayed;
        clickOn(game->storyView->btn);
        EXPECT_FALSE(game->storyView->visible());
        for (int i = 0; i < 40; ++i) {
            loop().step(1);
            run.frames.push_back(pixels());
        }
        for (const auto& member : game->memberViews()) run.bobPhases.push_back(member->currentTime);
        return run;
    }

    void runFor(double ms) {
        platform::setTimeout(platform::Callback::lambda([this] { loop().quit(); }), ms);
        loop().run();
    }
};

TEST_F(StoryPanelSleepTest, TheFieldAfterThePanelIsTheSameWhetherTheLoopSleptUnderItOrNot) {
    const Played awake = play(false);
    const Played slept = play(true);
    EXPECT_EQ(awake.replayed, 0u);
    EXPECT_GT(slept.replayed, 200u) << "most of the 240 ticks under the panel waited";
    EXPECT_EQ(slept.compositesUnderThePanel, 0u);
    EXPECT_EQ(slept.bobPhases, awake.bobPhases);
    ASSERT_EQ(slept.frames.size(), awake.frames.size());
    for (size_t i = 0; i < awake.frames.size(); ++i) EXPECT_TRUE(slept.frames[i] == awake.frames[i]) << "frame " << i;
    EXPECT_NE(awake.frames.front(), awake.frames.back()) << "the field moves after the panel";
}

}  // namespace
