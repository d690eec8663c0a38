/*
 * A tribe member's view is driven here through its model, the virtual clock and direct calls to
 * update, and its labels, skin and position are read back. Walking and speech run on the loop's
 * clock, while the bob moves by the seconds handed to update. The model's position changes first
 * and the display follows at the next update, which is why the walking test calls update(0) before
 * reading x and y. Tests that need exact bob values first set currentTime, since a new member
 * starts at a random phase.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ViewFixture.hpp"
#include "game/view/Pictures.hpp"
#include "game/view/human/HumanView.hpp"
#include "platform/core/Random.hpp"

namespace {

using view::human::HumanView;

class HumanViewTest : public view_testing::ViewFixture {
protected:
    // The base set-up must come first: it seeds the random streams that the new member's starting
    // phase draws from and initialises the toolkit that its labels use.
    void SetUp() override {
        ViewFixture::SetUp();
        member = platform::make<HumanView>(std::string("阿土"), std::string("ab"));
    }
    std::shared_ptr<HumanView> member;
    // The y at which the skin is centred vertically on the member's origin. It depends on the
    // current picture's height, so it describes the living figure's rest position and not the
    // grave's.
    double restingY() const { return -member->skin()->height() / 2; }
};

TEST_F(HumanViewTest, LooksLikeACavemanWithHisNameAbove) {
    const auto& skin = member->skin();
    EXPECT_EQ(skin->bitmapData(), view::Pictures::man());
    EXPECT_EQ(skin->scaleX(), 2);
    EXPECT_FALSE(skin->smoothing());
    // At scale 2 half the shown width equals the picture's own width, so this x centres the skin.
    EXPECT_EQ(skin->x(), -view::Pictures::man()->width());
    EXPECT_EQ(member->nameTf->text(), "阿土");
    EXPECT_EQ(member->nameTf->x(), -60);
    EXPECT_EQ(member->nameTf->y(), -70);
    EXPECT_EQ(member->nameTf->width(), 120);
    EXPECT_EQ(member->nameTf->fontSize(), 18);
    EXPECT_EQ(member->nameTf->color(), 0x000000u);
    EXPECT_EQ(member->nameTf->align(), "C");
    EXPECT_EQ(member->speakLabel->x(), -100);
    EXPECT_EQ(member->speakLabel->y(), -60);
    EXPECT_FALSE(member->speakLabel->visible());
    EXPECT_EQ(member->member()->getActions(), "ab");
    EXPECT_GE(member->currentTime, 0);
    EXPECT_LT(member->currentTime, 0.4);
    ASSERT_NE(member->humanModel(), nullptr);
    EXPECT_EQ(member->humanModel()->mass, 60);
}

TEST_F(HumanViewTest, TheNameTagIsDrawnAboveHim) {
    member->placeAt(300, 300);
    // A step of zero seconds brings the display to the placed position without moving the bob on.
    member->update(0);
    stage().addChild(member);
    // Counts dark pixels in a box 120 wide and 50 high over his head, after running a frame so
    // that the backend holds the current text. The second count, with an empty name, shows that
    // the ink came from the tag and not from the figure.
    auto inkAboveHead = [&] {
        loop().runFrame();
        int ink = 0;
        for (int y = 300 - 70; y < 300 - 20; ++y)
            for (int x = 300 - 60; x < 300 + 60; ++x) ink += view_testing::channel(backend().pixel(x, y), 8) < 100;
        return ink;
    };
    EXPECT_GT(inkAboveHead(), 20);
    member->setPlayerName("");
    EXPECT_EQ(inkAboveHead(), 0);
}

TEST_F(HumanViewTest, RenamingChangesTheTagAtOnce) {
    member->setPlayerName("大山");
    EXPECT_EQ(member->nameTf->text(), "大山");
    EXPECT_EQ(member->member()->playerName(), "大山");
}

TEST_F(HumanViewTest, OneBobSinksAndRisesOverPointFourSeconds) {
    // The offset equals the time up to 0.2 s and 0.4 minus the time after that: 0.21 gives 0.19.
    // The step to 0.41 passes the end and restarts at exactly 0, dropping the extra 0.01, so the
    // next value is 0.05 and not 0.06.
    member->currentTime = 0.01;
    // The sink after each step of 0.05 s: down for 0.2 s, up for 0.2 s, and
    // back to rest at 0.4 s, where the next bob starts.
    const double offsets[] = {0.06, 0.11, 0.16, 0.19, 0.14, 0.09, 0.04, 0, 0.05};
    for (double expected : offsets) {
        member->update(0.05);
        EXPECT_NEAR(member->bobOffset(), expected, 1e-9);
        EXPECT_NEAR(member->skin()->y(), restingY() + 8 * expected, 1e-9);
        EXPECT_EQ(member->skin()->x(), -member->skin()->width() / 2);
    }
}

TEST_F(HumanViewTest, TheBobRunsOnTheVirtualClock) {
    member->currentTime = 0;
    double deepest = 0;
    auto onFrame = platform::Callback::lambda([&] {
        member->update(1.0 / 60);
        deepest = std::max(deepest, member->skin()->y() - restingY());
    });
    stage().addEventListener(platform::Event::ENTER_FRAME, onFrame);
    loop().advance(400);
    // The deepest point is 8 × 0.2 = 1.6 pixels. One frame moves the skin by 8 / 60, about 0.13
    // pixels, so the sampled maximum may miss the peak by up to that much.
    EXPECT_NEAR(deepest, 1.6, 8.0 / 60 + 1e-9);
    EXPECT_GE(deepest, 1.6 - 8.0 / 60);
}

TEST_F(HumanViewTest, KilledInMidBobHeKeepsTheGraveWhereHeSank) {
    member->currentTime = 0;
    member->update(0.15);
    // At 0.15 s the skin is 1.2 pixels below rest. The 30 updates that follow last half a second,
    // longer than a whole bob, so a bob that still ran would have moved him.
    double sunk = member->skin()->y();
    member->member()->roolDeath(1);
    for (int i = 0; i < 30; ++i) member->update(1.0 / 60);
    EXPECT_TRUE(member->showsGrave());
    EXPECT_EQ(member->skin()->bitmapData(), view::Pictures::grave());
    EXPECT_EQ(member->skin()->y(), sunk);
    EXPECT_EQ(member->skin()->scaleX(), 2);
}

TEST_F(HumanViewTest, AWalkEndsAtTheTarget) {
    member->placeAt(400, 400);
    member->moveTo(550, 300);
    // The two waits bracket the walk: at 250 ms he is still on the way, at 550 ms he has arrived.
    loop().advance(250);
    member->update(0);
    EXPECT_GT(member->x(), 400);
    EXPECT_LT(member->x(), 550);
    loop().advance(300);
    member->update(0);
    EXPECT_EQ(member->x(), 550);
    EXPECT_EQ(member->y(), 300);
    EXPECT_EQ(member->position()->x, 550);
}

TEST_F(HumanViewTest, ANewWalkTakesOverTheOld) {
    member->moveTo(100, 100);
    loop().advance(100);
    // The second walk starts while the first is running. An old tween left alive would go on
    // pulling the position towards (100, 100).
    member->moveTo(-50, 20);
    loop().advance(600);
    EXPECT_EQ(member->position()->x, -50);
    EXPECT_EQ(member->position()->y, 20);
}

TEST_F(HumanViewTest, TwoMembersMadeTogetherBobOutOfStep) {
    auto other = platform::make<HumanView>(std::string("石头"), std::string(""));
    EXPECT_NE(member->currentTime, other->currentTime);
}

TEST_F(HumanViewTest, SpeechShowsForItsDuration) {
    member->speak("好冷", 0.5);
    EXPECT_TRUE(member->speakLabel->visible());
    EXPECT_EQ(member->speakLabel->text(), "好冷");
    loop().advance(300);
    member->speak();  // a new speech restarts the time
    // This is 1000 ms after the first speech, whose own end at 500 ms must not hide the second.
    // The default speech is still up after 700 ms and gone after 1100 ms.
    loop().advance(700);
    EXPECT_TRUE(member->speakLabel->visible());
    EXPECT_EQ(member->speakLabel->text(), "...");
    loop().advance(400);
    EXPECT_FALSE(member->speakLabel->visible());
    member->hit(platform::Value());
    EXPECT_EQ(member->speakLabel->text(), "hey man!");
    member->shutup();
    EXPECT_FALSE(member->speakLabel->visible());
}

TEST_F(HumanViewTest, TheViewWrapsTheTribesMember) {
    auto rules = std::make_shared<model::TribeMember>("老王", "cd");
    auto view = platform::make<HumanView>(rules);
    EXPECT_EQ(view->member(), rules);
    EXPECT_EQ(view->nameTf->text(), "老王");
    // The death is applied to the shared model, not through the view, and the view picks it up at
    // its next update.
    rules->roolDeath(1);
    view->update();
    EXPECT_TRUE(view->showsGrave());
}

TEST_F(HumanViewTest, MakingMembersLeavesTheRulesStreamAlone) {
    model::seedRandomStreams(3);
    // These two draws are the reference. If making a member took even one number from this stream,
    // the draws after the second seeding would be shifted and differ.
    double a = platform::random(), b = platform::random();
    model::seedRandomStreams(3);
    for (int i = 0; i < 10; ++i) platform::make<HumanView>(std::string("x"), std::string(""));
    EXPECT_EQ(platform::random(), a);
    EXPECT_EQ(platform::random(), b);
}

}  // namespace
