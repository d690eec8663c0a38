// The game screen on the headless backend, driven by pointer and key
// events: loading, the descriptions and the action button, the keys, the
// story panel after the hero's death, the farewell and a second game, the
// release of a left screen, and the design area on other stage shapes.

#include "game/view/GameView.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GameScreen.hpp"
#include "RawHttpServer.hpp"
#include "game/manager/Singletons.hpp"
#include "game/model/LeaderboardClient.hpp"
#include "game/view/InputScene.hpp"
#include "game/view/SpaceView.hpp"
#include "game/view/building/RestaurantView.hpp"
#include "game/view/building/BuildingView.hpp"
#include "game/view/human/HumanView.hpp"
#include "game/view/ui/StoryView.hpp"
#include "ketrane/events/RequestIOErrorEvent.hpp"
#include "platform/display/Sprite.hpp"
#include "vornui/components/Button.hpp"
#include "vornui/components/Container.hpp"
#include "vornui/components/Label.hpp"
#include "vornui/components/TextArea.hpp"

namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using model::SurvivalGame;
using view::GameView;

// The base SetUp gives a test an offline run on a 1136 by 640 stage, with the player already
// named. A test that needs a service calls useService before openGame, and one that needs another
// stage shape calls open again.
class GameViewTest : public screen_testing::GameScreen {
protected:
    // A new game screen on the stage, past its first frame.
    std::shared_ptr<GameView> openGame() {
        auto game = platform::make<GameView>();
        stage().addChild(game);
        frame();
        return game;
    }
    static std::string storyOf(const GameView& g) { return g.storyView->label->text(); }
};

TEST_F(GameViewTest, KeysWhileThePlayersLoadDoNothing) {
    // The port takes the connection and gives no answer, so the loading state lasts for the whole
    // test. It has to be set before openGame, because the screen asks for its players when it
    // opens.
    useService(silentService());
    auto game = openGame();
    EXPECT_TRUE(game->storyView->visible());
    EXPECT_EQ(storyOf(*game), "正在加载...");
    EXPECT_FALSE(game->storyView->btn->visible()) << "no continue button while loading";
    // There is no hero at this point, so a key that started a turn would act on an empty tribe.
    // The press helper also runs a frame, which gives a wrongly started turn the chance to show in
    // the checks below.
    for (uint32_t key : {GameView::KEY_HUNT, GameView::KEY_REST, GameView::KEY_COLLECT, GameView::KEY_HIDE}) press(key);
    EXPECT_EQ(game->game().hero(), nullptr);
    EXPECT_EQ(game->game().currentDay, 0);
    EXPECT_TRUE(game->game().isDaytime);
    EXPECT_EQ(storyOf(*game), "正在加载...");
}

TEST_F(GameViewTest, TheOpeningStoryComesWithTheTribeAroundTheFire) {
    auto game = openGame();
    // Offline the tribe is there after the single frame of openGame, so nothing has to be awaited.
    // The check is an ASSERT because the lines below read the tribe.
    ASSERT_NE(game->game().hero(), nullptr);
    EXPECT_THAT(storyOf(*game), HasSubstr("寒冬已至"));
    EXPECT_TRUE(game->storyView->btn->visible());
    ASSERT_EQ(game->memberViews().size(), static_cast<size_t>(SurvivalGame::numOfPlayer));
    // The hero's view is the first in the list. Other tests here rely on that when they take
    // front() as the hero or start a loop at index 1.
    EXPECT_EQ(game->memberViews().front()->playerName(), "小明");
    // The label counts from one while the model counts from zero: currentDay 0 reads 第1天.
    EXPECT_EQ(game->dayLabel->text(), "第1天");
    clickOn(game->storyView->btn);
    EXPECT_FALSE(game->storyView->visible()) << "continue closes the panel while the hero lives";
}

TEST_F(GameViewTest, HidingByDayIsRefusedFromTheButtonAndTheKey) {
    auto game = openGame();
    // The opening story covers the stage, so it has to be closed before a click can reach the
    // field.
    clickOn(game->storyView->btn);
    clickOn(game->restaurant());
    EXPECT_THAT(game->describeArea->text(), HasSubstr("食物堆放处"));
    ASSERT_TRUE(game->actionBtn->visible());
    EXPECT_EQ(game->actionBtn->text(), "藏食");
    clickOn(game->actionBtn);
    EXPECT_EQ(game->describeArea->text(), "不能在白天藏。");
    EXPECT_TRUE(game->describeArea->visible());
    EXPECT_FALSE(game->actionBtn->visible());

    // The button has just left the same message in the area. Without clearing it, the check below
    // would pass even if the key did nothing.
    game->describeArea->setText("");
    press(GameView::KEY_HIDE);
    EXPECT_EQ(game->describeArea->text(), "不能在白天藏。");
    EXPECT_TRUE(game->game().isDaytime) << "no turn ran";
    // A half day that is played opens the story panel, so a closed panel is a second sign that the
    // refusal cost no turn.
    EXPECT_FALSE(game->storyView->visible());
}

TEST_F(GameViewTest, PlacesDescribeThemselvesAndTheNightAddsTheDanger) {
    auto game = openGame();
    clickOn(game->storyView->btn);
    struct Case {
        std::shared_ptr<view::building::BuildingView> place;
        const char* button;  // "" : hidden
        const char* startsWith;
    };
    // The restaurant has to stay last: the food amount checked after the loop is read from the
    // description that the last click left behind.
    const Case cases[] = {
        {game->fire(), "", "篝火是部落最重要的资源"},
        {game->seekView(), "收集", "收集柴火，每次可以收集1根。"},
        {game->house(), "休息", "温暖的家"},
        {game->huntingView(), "打猎", "通过打猎让整个部落活下去！"},
        {game->restaurant(), "藏食", "食物堆放处"},
    };
    for (const Case& c : cases) {
        clickOn(c.place);
        SCOPED_TRACE(c.startsWith);
        EXPECT_TRUE(game->describeArea->visible());
        EXPECT_TRUE(game->describeArea->text().starts_with(c.startsWith));
        EXPECT_THAT(game->describeArea->text(), Not(HasSubstr("注意")));
        // The first character decides: for "" it is the terminating zero, so the button is
        // expected to be hidden, and its text is not compared.
        EXPECT_EQ(game->actionBtn->visible(), *c.button != 0);
        if (*c.button) {
            EXPECT_EQ(game->actionBtn->text(), c.button);
        }
    }
    EXPECT_THAT(game->describeArea->text(), EndsWith("当前食物数量：130.0"));

    press(GameView::KEY_REST);  // the day half: night comes next
    ASSERT_FALSE(game->game().isDaytime);
    // The half day just played has opened its story, which would take the clicks meant for the
    // field.
    clickOn(game->storyView->btn);
    clickOn(game->huntingView());
    // The expected ending begins with the last characters of the day text, so it also proves that
    // the warning is appended to that text and does not replace it.
    EXPECT_THAT(game->describeArea->text(), EndsWith("10。注意：晚上打猎非常危险。死亡率每次增加：15%"));
    clickOn(game->seekView());
    EXPECT_THAT(game->describeArea->text(), EndsWith("1根。注意：晚上收集非常危险。死亡率每次增加：15%"));

    // The ground: the hero walks there, and the description goes.
    click(100, 600);
    EXPECT_FALSE(game->describeArea->visible());
    EXPECT_FALSE(game->actionBtn->visible());
    // Time for the walk to finish. At 1136 by 640 the design area fills the stage at scale 1, so
    // the clicked point and the hero's own coordinates can be compared directly.
    wait(600);
    auto hero = game->memberViews().front();
    EXPECT_NEAR(hero->x(), 100, 1);
    EXPECT_NEAR(hero->y(), 600, 1);
}

TEST_F(GameViewTest, TheNightDarkensTheFieldAndHidesTheLiving) {
    auto game = openGame();
    // The opening story is still up here: unlike clicks on the field, the action keys work without
    // closing it first.
    press(GameView::KEY_HUNT);
    EXPECT_TRUE(game->nightMask->visible());
    EXPECT_TRUE(game->memberViews().front()->visible()) << "the hero stays in sight";
    // Index 0 is the hero, who stays visible at night, so the loop starts after him.
    for (size_t i = 1; i < game->memberViews().size(); ++i) EXPECT_FALSE(game->memberViews()[i]->visible());
    // The hunt has changed the food in the model, and the view has to show the new amount, not the
    // one it was opened with.
    EXPECT_EQ(game->restaurant()->currentFood(), game->game().currentFood);
    press(GameView::KEY_REST);
    EXPECT_FALSE(game->nightMask->visible());
    EXPECT_EQ(game->dayLabel->text(), "第2天");
    // Whether this ghost lives through the night depends on the rolls, so the check accepts both
    // ends: in sight again, or dead.
    EXPECT_TRUE(game->memberViews()[3]->visible() || !game->memberViews()[3]->isAlive());
}

TEST_F(GameViewTest, AfterTheHerosDeathOnlyTheContinueButtonPlaysOn) {
    auto game = openGame();
    clickOn(game->storyView->btn);
    auto hero = game->game().hero();
    // With a rate of 1 no draw can save him, and false is the answer for a member who died. He
    // dies outside a turn, so no half day has passed and the panel is still closed.
    ASSERT_FALSE(hero->roolDeath(1)) << "a certain death";
    auto heroView = game->memberViews().front();
    const double x = heroView->x(), y = heroView->y();

    press(GameView::KEY_HUNT);
    clickOn(game->huntingView());
    // As long as the walk in the ground test is given, so an unchanged position means that no walk
    // was started.
    wait(600);
    EXPECT_TRUE(game->game().isDaytime);
    EXPECT_FALSE(game->describeArea->visible()) << "clicks on the field do nothing";
    EXPECT_EQ(heroView->x(), x);
    EXPECT_EQ(heroView->y(), y);
    game->actionBtn->setText("打猎");
    // Calling the handler directly, with the label of a hunt, shows that it refuses by itself and
    // does not depend on the button being out of reach.
    game->onActionBtn();
    EXPECT_TRUE(game->game().isDaytime);

    // No turn has opened the panel since the death, so the test shows it by hand to reach the
    // continue button.
    game->storyView->setVisible(true);
    clickOn(game->storyView->btn);
    EXPECT_FALSE(game->game().isDaytime) << "continue played the day half";
    EXPECT_TRUE(game->storyView->visible()) << "with its story";
    clickOn(game->storyView->btn);
    // The second press plays the night half: the first took day 0 from day to night, this one
    // brings the morning of day 1.
    EXPECT_TRUE(game->game().isDaytime);
    EXPECT_EQ(game->game().currentDay, 1);
}

// A service that has no stored players and saves every result.
class SavingService {
public:
    // Cuts the scheme off the server's address, leaving the host and port in the form that
    // useService takes, the same as silentService returns.
    std::string host() const { return server.url("").substr(std::string("http://").size()); }

private:
    // A GET asks for stored players and gets an empty list; other methods count as saving a result
    // and get the statistics. The 4 under COUNT(Players) is the number the farewell story is later
    // checked for.
    test_support::RawHttpServer server{[](const test_support::RawRequest& r) -> test_support::RawResponse {
        if (r.method == "GET") return {200, {}, R"({"result":[]})", true};
        return {200, {}, R"j({"status":"success","data":{"COUNT(Players)":4,"COUNT(Survive)":1,"AVG(LiveDays)":3,"COUNT(Chief)":2}})j", true};
    }};
};

// Runs the screen's loop until the client's answer is in.
void awaitAnswer(screen_testing::GameScreen&, const std::function<bool()>& done, platform::MainLoop& loop) {
    // At most 500 steps of 20 ms, which is 10 seconds of loop time, ending early once the answer
    // is in. Running out of steps is not reported here, so the caller has to check the awaited
    // state itself.
    for (int i = 0; i < 500 && !done(); ++i) loop.advance(20);
}

TEST_F(GameViewTest, FarewellLeadsToAFreshGameAndTheOldScreenLetsGo) {
    SavingService service;
    useService(service.host());
    auto first = openGame();
    awaitAnswer(*this, [&] { return first->game().hero() != nullptr; }, loop());
    ASSERT_NE(first->game().hero(), nullptr);
    // The last night: one more half ends the winter.
    first->game().currentDay = SurvivalGame::TOTAL_DAY - 2;
    // The night half is the one that moves the day on, so with the day set above, a single key
    // press is enough to end the winter.
    first->game().isDaytime = false;
    press(GameView::KEY_REST);
    ASSERT_TRUE(first->game().isGameOver);
    EXPECT_FALSE(first->storyView->btn->visible()) << "until the result is saved";
    awaitAnswer(*this, [&] { return first->storyView->btn->visible(); }, loop());
    EXPECT_THAT(storyOf(*first), HasSubstr("这个冬天一共有4个原始人在求生。"));
    EXPECT_EQ(first->actionBtn->text(), "再见");

    press(GameView::KEY_HUNT);
    EXPECT_TRUE(first->game().isGameOver) << "the keys are released";
    clickOn(first->storyView->btn);
    clickOn(first->actionBtn);
    EXPECT_TRUE(first->left());
    // No time has passed since the first press, so the slide is still under way. A second name
    // screen would show in the child count below.
    clickOn(first->actionBtn);  // pressed again while the screens slide
    wait(600);
    EXPECT_EQ(stage().numChildren(), 1) << "one name screen";
    // The test still holds the old screen by its shared pointer, so the object lives on and can be
    // asked whether it has let go of the stage, the frame calls and the request events.
    EXPECT_EQ(first->parent(), nullptr) << "taken out when the switch ends";
    auto scene = std::dynamic_pointer_cast<view::InputScene>(stage().getChildAt(stage().numChildren() - 1));
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->textInput->text(), "小明");

    const uint64_t updates = first->updates();
    const std::string story = storyOf(*first);
    auto failure = std::make_shared<ketrane::events::RequestIOErrorEvent>(
        ketrane::events::RequestIOErrorEvent::IOERROR_EVENT, manager::GameManager::SUBMIT_URL);
    // The request manager is shared by the whole program. A listener left behind by the old screen
    // would receive this failed submission and could change its story.
    manager::Singletons::requestManager()->dispatchEvent(failure);
    wait(200);
    EXPECT_EQ(first->updates(), updates) << "no frame calls";
    EXPECT_EQ(storyOf(*first), story) << "no request failures";

    clickOn(scene->btn);
    wait(600);
    auto second = manager::GameManager::gameView.lock();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    awaitAnswer(*this, [&] { return second->game().hero() != nullptr; }, loop());
    EXPECT_EQ(second->game().currentDay, 0);
    EXPECT_FALSE(second->game().isGameOver);
    EXPECT_GT(second->updates(), 0u);
}

TEST_F(GameViewTest, OtherStageShapesCentreTheDesignAreaAndShowTheFieldBesideIt) {
    struct Case {
        int width, height;
        double scale, x, y;
        int besideX, besideY;  // a pixel beside the design area
    };
    // The scale is the smaller of width / 1136 and height / 640, and the rest is split evenly. For
    // 1920 by 1080 that is 1.6875, leaving 1.5 pixels on the left, so the pixel at x 0 still lies
    // beside the area. For 1024 by 768 it is about 0.901, leaving about 95.5 above, and 40 lies
    // within that.
    for (const Case& c : {Case{1920, 1080, 1080.0 / 640, (1920 - 1136 * 1080.0 / 640) / 2, 0, 0, 540},
                          Case{1024, 768, 1024.0 / 1136, 0, (768 - 640 * 1024.0 / 1136) / 2, 512, 40},
                          Case{1500, 640, 1, 182, 0, 90, 320}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        open(c.width, c.height);
        auto game = openGame();
        EXPECT_DOUBLE_EQ(game->gameLayer->scaleX(), c.scale);
        EXPECT_DOUBLE_EQ(game->gameLayer->scaleY(), c.scale);
        EXPECT_DOUBLE_EQ(game->gameLayer->x(), c.x);
        EXPECT_DOUBLE_EQ(game->gameLayer->y(), c.y);
        clickOn(game->storyView->btn);
        frame();
        // The snowy ground, as inside the design area.
        const uint32_t beside = backend().pixel(c.besideX, c.besideY);
        EXPECT_GT(beside & 0xFF, 0x80u) << std::hex << beside;
        EXPECT_NE(backend().pixel(static_cast<int>(c.x + 10), static_cast<int>(c.y + 10)), 0xFF000000u);
    }
}

// Dark pixels of the text and light ones of the field around it, by day
// and under the night mask, inside the label's box.
TEST_F(GameViewTest, TheDayLabelReadsOnTheFieldAtEveryStageShape) {
    for (const auto& [width, height] :
         std::vector<std::pair<int, int>>{{1136, 640}, {800, 600}, {1280, 1024}, {1920, 1080}, {2560, 1080}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        open(width, height);
        auto game = openGame();
        clickOn(game->storyView->btn);
        // Day has to come first: the night is reached by playing the day half of the same game.
        for (const bool night : {false, true}) {
            SCOPED_TRACE(night ? "night" : "day");
            if (night) {
                press(GameView::KEY_REST);
                clickOn(game->storyView->btn);
            }
            frame();
            ASSERT_EQ(game->nightMask->visible(), night);
            const platform::Box box = game->dayLabel->boundsIn(&stage());
            int dark = 0, light = 0;
            for (int y = static_cast<int>(box.top); y < static_cast<int>(box.bottom); ++y) {
                for (int x = static_cast<int>(box.left); x < static_cast<int>(box.right); ++x) {
                    const uint32_t p = backend().pixel(x, y);
                    const int grey = ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3;
                    if (grey < 30) ++dark;
                    // The mask darkens the field, so the bar for a light pixel drops from 160 to
                    // 70 at night. Greys between 30 and that bar, such as the soft edges of
                    // letters, count as neither.
                    if (grey > (night ? 70 : 160)) ++light;
                }
            }
            // The limits are shares of the box, so they hold at any text size: a box of 100 by 30
            // needs more than 30 dark pixels and more than 1500 light ones.
            const int area = static_cast<int>((box.right - box.left) * (box.bottom - box.top));
            EXPECT_GT(dark, area / 100) << "the text";
            EXPECT_GT(light, area / 2) << "the field behind it";
        }
    }
}

TEST_F(GameViewTest, AResizedWindowRefitsTheDesignAreaAndThePanel) {
    auto game = openGame();
    EXPECT_EQ(game->gameLayer->y(), 0);
    // Unlike open, this keeps the running game and changes the window under it, so the screen
    // itself has to fit its layout again.
    stage().setWindowSize(1024, 768);
    frame();
    const double f = 1024.0 / 1136;
    EXPECT_DOUBLE_EQ(game->gameLayer->scaleX(), f);
    EXPECT_DOUBLE_EQ(game->gameLayer->y(), (768 - 640 * f) / 2);
    // The design area now ends near y 672, so 760 lies in the strip below it, which a panel of the
    // old size would leave uncovered.
    EXPECT_EQ(backend().pixel(512, 760), 0xFF000000u) << "the panel still covers the taller stage";
    clickOn(game->storyView->btn);
    frame();
    EXPECT_GT(backend().pixel(512, 20) & 0xFF, 0x80u) << "the field above the design area";
    EXPECT_NE(backend().pixel(512, 384), 0xFF000000u);
}

}  // namespace
