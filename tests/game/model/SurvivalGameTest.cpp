// The survival rules played through the game's public operations, with
// whole story logs compared exactly and every death roll scripted.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DebugCapture.hpp"

#include <memory>
#include <string>
#include <vector>

#include "RuleTestSupport.hpp"
#include "game/model/SurvivalGame.hpp"
#include "platform/core/Debug.hpp"

namespace {

using model::SurvivalGame;
using ruletest::ghostTribe;
using ruletest::nine;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The order of the tribe, hero first. Log lines and scripted death draws both follow it, so on a
// cold night the second draw belongs to G1.
const std::vector<std::string> ALL = {"我", "G1", "G2", "G3", "G4", "G5", "G6", "G7", "G8", "G9"};
const std::vector<std::string> GHOSTS = {"G1", "G2", "G3", "G4", "G5", "G6", "G7", "G8", "G9"};

// One line per name: "\n", what comes before the name, the name, what follows.
std::string each(const std::vector<std::string>& names, const std::string& suffix, const std::string& prefix = "") {
    // Each line starts with its own newline, so the result can be appended directly to earlier
    // text, and an empty list adds nothing.
    std::string lines;
    for (const auto& name : names) lines += "\n" + prefix + name + suffix;
    return lines;
}

// The whole log right after startGame. The first played half replaces it, and a refused choice
// leaves it standing.
const std::string OPENING =
    "寒冬已至，吃的越来越少，柴火也越来越难找。。。\n生死攸关的寒冬，十个原始人组成了一个小部落。\n"
    "带着仅剩的火种和资源，谁能够活过这个寒冬？\n--------------------------\n游戏目标：生存下去。\n"
    "注意：1.早上来临前，要保证充足的食物和柴火。2.晚上工作有生命危险！";

// The count of ten is fixed in this text, so it fits only a day that ends with everybody alive;
// after a death the test must spell out its own ending.
const std::string NIGHTFALL = "\n----白天结束----\n存活人数：10\n-----天黑了-----\n森林里传来了野兽的叫声。";

// Every test plays one game through this fixture. The log holds only the latest half, day or
// night, so expected texts start afresh after each runAction.
class SurvivalGameTest : public ::testing::Test {
protected:
    // Observer and submitter are attached before startGame, because the opening already announces
    // screen steps that would otherwise go unrecorded.
    void start(const std::vector<std::string>& ghostActions) {
        game.setObserver(&screen);
        game.setScoreSubmitter([this] { screen.steps.push_back("submit"); });
        game.startGame(ghostTribe(ghostActions));
    }
    // Refers to the game's live text, so a test that compares before and after has to keep a copy.
    const std::string& log() const { return game.story().text(); }
    // Index 0 is the hero and 1 to 9 are G1 to G9; at() throws on a wrong index instead of reading
    // past the end.
    std::shared_ptr<model::TribeMember> member(size_t i) const { return game.players.at(i); }
    // Days in which the hero makes the same choice by day and by night.
    void playDays(int days, std::string_view dayChoice, std::string_view nightChoice) {
        // Must begin in daytime, since the first choice of each pair is spent on the day half.
        // Afterwards log() shows only the last night.
        for (int d = 0; d < days; ++d) {
            game.runAction(dayChoice);
            game.runAction(nightChoice);
        }
    }
    // ScriptedRandom fails on a draw too many and this check on a draw too few, so together they
    // pin the exact number of rolls in each test.
    void TearDown() override { EXPECT_EQ(dice.left(), 0u) << "scripted draws left unused"; }

    ruletest::ScriptedRandom dice;
    ruletest::RecordingObserver screen;
    // Declared last so that it is destroyed first: the game calls back into dice and screen, which
    // must still exist while it lives.
    SurvivalGame game{[this] { return dice.next(); }};
};

TEST_F(SurvivalGameTest, OpeningStoryAndTribe) {
    start(nine("ee"));
    EXPECT_EQ(log(), OPENING);
    EXPECT_THAT(screen.steps, ElementsAre("story shown", "continue shown"));
    ASSERT_EQ(game.players.size(), 10u);
    EXPECT_EQ(game.hero(), member(0));
    EXPECT_EQ(game.hero()->playerName(), "我");
    EXPECT_EQ(game.hero()->getActions(), "");
    EXPECT_FALSE(game.isGameOver);

    // Copies the shared pointers, so the later comparison is of identity: a second startGame with
    // other action strings must leave the very same members in place.
    auto first = game.players;
    game.startGame(ghostTribe(nine("bb")));
    EXPECT_EQ(game.players, first) << "a game's tribe is never replaced";
}

TEST_F(SurvivalGameTest, ATurnAnnouncesItsScreenStepsInOrder) {
    start(nine("ee"));
    // Drops the two steps recorded by the opening, leaving only those of the turn.
    screen.steps.clear();
    game.runAction(SurvivalGame::REST);
    EXPECT_THAT(screen.steps, ElementsAre("walk 550,300", "controls hidden", "story shown", "scene refreshed"));
}

TEST_F(SurvivalGameTest, AllRestFirstDayAndNight) {
    start(nine("ee"));
    game.runAction("休息");
    EXPECT_EQ(log(), each(ALL, "赖在屋子里。") +
                         "\n一共收集了食物0。\n一共收集了柴火0。\n食物剩余130.0。\n柴火剩余3.0。" + NIGHTFALL);
    EXPECT_FALSE(game.isDaytime);

    // The night burns 2 wood, 3 to 1, and at dawn ten members eat 8.5 each: 130 − 85 = 45. With a
    // fire and enough food nobody rolls.
    game.runAction("休息");
    EXPECT_EQ(log(),
              "第1天的夜晚\n篝火熊熊燃烧，又度过一夜。\n食物剩余130.0。\n柴火剩余1.0。\n--------天亮了--------"
              "\n存活人数：10\n--------平分食物--------\n今天吃掉了85份食物。");
    EXPECT_EQ(game.currentFood, 45);
    EXPECT_EQ(game.currentWood, 1);
    EXPECT_EQ(game.currentDay, 1);
    EXPECT_TRUE(game.isDaytime);
    EXPECT_EQ(game.hero()->getActions(), "ee");
    EXPECT_EQ(dice.drawn, 0);
}

TEST_F(SurvivalGameTest, FireGoesOutOnTheSecondRestingNight) {
    start(nine("ee"));
    playDays(1, "休息", "休息");
    // The second day starts with 45 food and 1 wood. One is less than the 2 a night burns, so the
    // coming night has no fire.
    game.runAction("休息");
    EXPECT_EQ(log(), each(ALL, "赖在屋子里。") +
                         "\n一共收集了食物0。\n一共收集了柴火0。\n食物剩余45.0。\n柴火剩余1.0。相当危险！" + NIGHTFALL);

    // Cold at 0.75 for everybody: a draw of exactly 0.75 survives, 0.74 does
    // not. Then nine share 45: 5 each, a rise of 3.5 ÷ 8.5 for each.
    dice.script({0.75, 0.74});
    // These belong to G2 to G9, who all stay above the cold chance.
    dice.scriptRepeated(0.9, 8);
    // The hunger rolls of the nine still living: 0.5 lies above 3.5 ÷ 8.5, about 0.41, so nobody
    // starves.
    dice.scriptRepeated(0.5, 9);
    screen.steps.clear();
    game.runAction("休息");
    EXPECT_EQ(log(),
              "第2天的夜晚\n柴火全烧完，篝火熄灭了。\nG1被冻死了。\n食物剩余45.0。\n柴火剩余0.0。"
              "\n--------天亮了--------\n存活人数：9\n--------平分食物--------"
              "\n每人只能吃到5.0食物，死亡率增加41%\n你的死亡率:41%");
    EXPECT_FALSE(member(1)->isAlive());
    // He froze in the second night, before the day index moved on, and that day counts as lived.
    EXPECT_EQ(member(1)->liveDays, 2);
    EXPECT_EQ(member(1)->deathChance, 0) << "the cold roll neither uses nor changes a death chance";
    EXPECT_DOUBLE_EQ(member(2)->deathChance, 3.5 / 8.5);
    EXPECT_EQ(game.currentFood, 0);
    EXPECT_EQ(game.currentWood, 0);
    EXPECT_THAT(screen.steps, ::testing::Contains("died G1"));
}

TEST_F(SurvivalGameTest, DayReportWarnsOfLowStoresAtTheirEdges) {
    // The wood warning appears above 0 and up to 2 inclusive, the food warning above 0 and below
    // 30. An empty store gets no warning at all.
    struct Case {
        double food, wood;
        const char* report;
    } cases[] = {
        {130, 2, "\n食物剩余130.0。\n柴火剩余2.0。相当危险！\n"},
        {130, 2.5, "\n食物剩余130.0。\n柴火剩余2.5。\n"},
        {130, 0, "\n食物剩余130.0。\n柴火剩余0.0。\n"},
        {30, 3, "\n食物剩余30.0。\n柴火剩余3.0。\n"},
        {29.9, 3, "\n食物剩余29.9。渐渐不够了。\n柴火剩余3.0。\n"},
        {0, 3, "\n食物剩余0.0。\n柴火剩余3.0。\n"},
    };
    for (const auto& c : cases) {
        SurvivalGame g([] { return 0.5; });
        g.startGame(ghostTribe(nine("ee")));
        // Set after startGame, which brings its own stores. Everybody rests, so the report shows
        // exactly these amounts.
        g.currentFood = c.food, g.currentWood = c.wood;
        g.runAction("休息");
        EXPECT_THAT(g.story().text(), HasSubstr(c.report)) << c.food << ", " << c.wood;
    }
}

TEST_F(SurvivalGameTest, WoodOfExactlyTwoKeepsTheFireBurning) {
    start(nine("ee"));
    game.runAction("休息");
    // The edge of the fire rule: a store equal to the night's need still burns, leaving 0, and no
    // cold roll is made.
    game.currentWood = 2;
    game.runAction("休息");
    EXPECT_THAT(log(), HasSubstr("\n篝火熊熊燃烧，又度过一夜。\n食物剩余130.0。\n柴火剩余0.0。\n"));
    EXPECT_EQ(game.currentWood, 0);
    EXPECT_EQ(dice.drawn, 0);
}

TEST_F(SurvivalGameTest, DawnWithExactlyTheNeedIsEatenWithoutRisk) {
    start(nine("ee"));
    // Ten members at 8.5 need 85, so the store is emptied exactly and the shortage branch with its
    // hunger rolls is not taken.
    game.currentFood = 10 * 8.5;
    playDays(1, "休息", "休息");
    EXPECT_EQ(log(),
              "第1天的夜晚\n篝火熊熊燃烧，又度过一夜。\n食物剩余85.0。\n柴火剩余1.0。\n--------天亮了--------"
              "\n存活人数：10\n--------平分食物--------\n今天吃掉了85份食物。");
    EXPECT_EQ(game.currentFood, 0);
    for (const auto& m : game.players) EXPECT_EQ(m->deathChance, 0) << m->playerName();
    EXPECT_EQ(dice.drawn, 0);
}

TEST_F(SurvivalGameTest, DawnWithNoFoodKillsAllButTheOneWithHiddenFood) {
    // G1 hunts for his own house by day; G2 has no action string at all.
    std::vector<std::string> ghosts = nine("ee");
    ghosts[0] = "ae";
    ghosts[1] = "";
    start(ghosts);
    game.currentFood = 0;
    game.runAction("休息");
    EXPECT_EQ(log(), "\n我赖在屋子里。" + each({"G3", "G4", "G5", "G6", "G7", "G8", "G9"}, "赖在屋子里。") +
                         "\n一共收集了食物0。\n一共收集了柴火0。\n食物剩余0.0。\n柴火剩余3.0。" + NIGHTFALL);
    // Code a puts the 10 he hunted into his own house, which is why the day report counts 0 food
    // collected.
    EXPECT_EQ(member(1)->food, 10);

    // A rise of 100% kills whatever the draw.
    dice.scriptRepeated(0.999, 9);
    game.runAction("休息");
    std::vector<std::string> starved = ALL;
    // Removes G1, who eats from his own house. G2 stays in the list: without actions he still gets
    // hungry.
    starved.erase(starved.begin() + 1);
    EXPECT_EQ(log(),
              "第1天的夜晚\n篝火熊熊燃烧，又度过一夜。\n食物剩余0.0。\n柴火剩余1.0。\n--------天亮了--------"
              "\n存活人数：10\n--------平分食物--------\n每人只能吃到0.0食物，死亡率增加100%" +
                  each(starved, "饿死了。", "我的上帝！"));
    EXPECT_TRUE(member(1)->isAlive());
    // He eats his 8.5 out of the hidden 10, so he needs no share of the store and no roll.
    EXPECT_EQ(member(1)->food, 1.5);
    EXPECT_EQ(member(1)->deathChance, 0);
    EXPECT_EQ(member(2)->deathChance, 1);
    EXPECT_EQ(game.hero()->liveDays, 2) << "hunger kills after the day index has grown";
    EXPECT_EQ(game.currentFood, 0);
    EXPECT_FALSE(game.isGameOver) << "G1 still lives";

    // The dead hero's choices do nothing; the game goes on through pass.
    std::string before = log();
    game.runAction("打猎");
    EXPECT_EQ(log(), before);
    EXPECT_EQ(game.hero()->getActions(), "ee");
    game.pass();
    EXPECT_EQ(log(), "\n一共收集了食物0。\n一共收集了柴火0。\n食物剩余0.0。\n柴火剩余1.0。相当危险！"
                     "\n----白天结束----\n存活人数：1\n-----天黑了-----\n森林里传来了野兽的叫声。");
    // His string "ae" has only two codes, yet he hunts again on the second day: the string starts
    // over when used up. 1.5 + 10 = 11.5.
    EXPECT_EQ(member(1)->food, 11.5) << "his day hunt goes to his own house";
}

TEST_F(SurvivalGameTest, AnUnlistedCodeDoesNothingButLeavesADebugLine) {
    // Captures the debug output from here on, so it has to exist before the half that writes the
    // line.
    test_support::DebugCapture debug;
    const auto& lines = debug.lines;
    std::vector<std::string> ghosts = nine("ee");
    ghosts[0] = "ce";  // hiding at a day position
    start(ghosts);
    game.runAction("休息");

    EXPECT_EQ(log(), "\n我赖在屋子里。" + each({"G2", "G3", "G4", "G5", "G6", "G7", "G8", "G9"}, "赖在屋子里。") +
                         "\n一共收集了食物0。\n一共收集了柴火0。\n食物剩余130.0。\n柴火剩余3.0。" + NIGHTFALL);
    EXPECT_EQ(member(1)->food, 0);
    // Just the day half has been played, so one bad code gives one line; G1 is missing from the
    // log and gains nothing.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], HasSubstr("passDay"));
    EXPECT_THAT(lines[0], HasSubstr("不该出现的动作：c"));
}

TEST_F(SurvivalGameTest, AnEmptyActionStringActsNeverButStillFreezes) {
    test_support::DebugCapture debug;
    const auto& lines = debug.lines;
    std::vector<std::string> ghosts = nine("ee");
    ghosts[0] = "";
    start(ghosts);
    game.runAction("休息");
    EXPECT_EQ(log(), "\n我赖在屋子里。" + each({"G2", "G3", "G4", "G5", "G6", "G7", "G8", "G9"}, "赖在屋子里。") +
                         "\n一共收集了食物0。\n一共收集了柴火0。\n食物剩余130.0。\n柴火剩余3.0。" + NIGHTFALL);

    // Below the 2 needed, so the fire goes out and everybody rolls against the cold, G1 included
    // although he never acts.
    game.currentWood = 1;
    // The hero survives with 0.9 and G1 freezes with 0.1. The nine left eat 9 × 8.5 = 76.5.
    dice.script({0.9, 0.1});
    dice.scriptRepeated(0.9, 8);
    game.runAction("休息");
    EXPECT_EQ(log(),
              "第1天的夜晚\n柴火全烧完，篝火熄灭了。\nG1被冻死了。\n食物剩余130.0。\n柴火剩余0.0。"
              "\n--------天亮了--------\n存活人数：9\n--------平分食物--------\n今天吃掉了76.5份食物。");
    EXPECT_EQ(lines.size(), 2u) << "one unlisted code a half";
    for (const auto& line : lines) EXPECT_THAT(line, ::testing::EndsWith("不该出现的动作："));
}

TEST_F(SurvivalGameTest, HidingTakesAtMostEightFromTheStore) {
    // The hero hides from the store as it stood before the night's hunt is added: with 5 in store
    // he gets 5, although the nine ghosts bring home 90.
    struct Case {
        double store;
        const char* hidden;
        const char* dawnStore;
        double heroFood;
    } cases[] = {
        {130, "8.0", "212.0", 8},  // 130 − 8 + the night's 90
        {8, "8.0", "90.0", 8},     // the whole store
        {5, "5.0", "90.0", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.store);
        // Each case has its own dice and game, outside the fixture, so the leftover check of
        // TearDown is repeated by hand at the end of the loop.
        ruletest::ScriptedRandom nightRisk;
        SurvivalGame g([&] { return nightRisk.next(); });
        g.startGame(ghostTribe(nine("bb")));
        g.runAction("休息");
        g.currentFood = c.store;
        // One roll for each of the nine ghosts hunting at night, well above their 15% chance.
        // Hiding itself costs the hero no roll.
        nightRisk.scriptRepeated(0.9, 9);
        g.runAction("藏食");
        EXPECT_EQ(g.story().text(), std::string("第1天的夜晚\n某些人冒险收集了食物90.0份。\n某些人偷偷藏起了食物") +
                                        c.hidden + "份。\n篝火熊熊燃烧，又度过一夜。\n食物剩余" + c.dawnStore +
                                        "。\n柴火剩余1.0。\n--------天亮了--------\n存活人数：10"
                                        "\n--------平分食物--------\n今天吃掉了85份食物。");
        // The hidden food is untouched at dawn, because the store holds at least the 85 needed and
        // feeds him as well.
        EXPECT_EQ(g.hero()->food, c.heroFood);
        EXPECT_EQ(g.hero()->getActions(), "ec");
        EXPECT_EQ(nightRisk.left(), 0u);
    }
}

// G1–G5 hunt and G6–G9 collect by day; G6–G9 also collect at night.
std::vector<std::string> workingTribe() {
    // A day brings 50 food and 4 wood, and a night 4 more wood. Four ghosts work at night, so with
    // a working hero there are five rolls in tribe order: hero, G6, G7, G8, G9.
    return {"be", "be", "be", "be", "be", "dd", "dd", "dd", "dd"};
}

TEST_F(SurvivalGameTest, ThreeNightsOfWorkRollAtRisingChances) {
    start(workingTribe());
    // Each draw lies just above the hero's chance of that night, then below.
    dice.script({0.16, 0.99, 0.99, 0.99, 0.99});
    // Food: 130 + 50 + 10 = 190 before the meal. Wood: 3 + 4 + 4 − 2 = 9. When the hero works at
    // night, his chance opens the log in place of the night's heading.
    playDays(1, "休息", "打猎");
    EXPECT_EQ(log(),
              "你的死亡率：15%\n某些人冒险收集了食物10.0份。\n某些人冒险收集了柴火4.0份。\n篝火熊熊燃烧，又度过一夜。"
              "\n食物剩余190.0。\n柴火剩余9.0。\n--------天亮了--------\n存活人数：10\n--------平分食物--------"
              "\n今天吃掉了85份食物。");

    // A second working night doubles the chance to 30%, and 0.31 just clears it.
    dice.script({0.31, 0.99, 0.99, 0.99, 0.99});
    playDays(1, "休息", "打猎");
    EXPECT_THAT(log(), ::testing::StartsWith("你的死亡率：30%\n某些人冒险收集了食物10.0份。"));

    // The hero and G9 die at work: neither brings anything home.
    dice.script({0.44, 0.99, 0.99, 0.99, 0.1});
    // The third night stands at 45%, so 0.44 kills the hero and 0.1 kills G9. Only three
    // collectors bring wood: 15 + 4 + 3 − 2 = 20.
    playDays(1, "休息", "打猎");
    EXPECT_EQ(log(),
              "你的死亡率：45%\n我死于野兽\nG9死于野兽\n某些人冒险收集了柴火3.0份。\n篝火熊熊燃烧，又度过一夜。"
              "\n食物剩余130.0。\n柴火剩余20.0。\n--------天亮了--------\n存活人数：8\n--------平分食物--------"
              "\n今天吃掉了68份食物。");
    EXPECT_FALSE(game.hero()->isAlive());
    EXPECT_EQ(game.hero()->liveDays, 3);
    EXPECT_EQ(game.hero()->getActions(), "ebebeb") << "two codes for each day he lived";
    // G6 worked all three nights and lived: 3 × 0.15.
    EXPECT_DOUBLE_EQ(member(6)->deathChance, 0.45);
    // Five night workers over three nights; food never ran short, so no hunger roll is among them.
    EXPECT_EQ(dice.drawn, 15);
}

TEST_F(SurvivalGameTest, TheHerosHiddenFoodReturnsToTheStoreAtHisDeath) {
    start({"be", "be", "be", "be", "be", "de", "de", "de", "de"});
    // After the first night the store holds 130 + 50 − 8 − 85 = 87.
    playDays(1, "休息", "藏食");
    EXPECT_EQ(game.hero()->food, 8);
    // Only the hero works at night here, so one draw suffices. Hiding did not raise his chance,
    // which is still 15%.
    dice.script({0.1});
    playDays(1, "休息", "打猎");
    EXPECT_EQ(log(),
              "你的死亡率：15%\n我死于野兽\n我的屋子里搜出食物8.0份。\n篝火熊熊燃烧，又度过一夜。"
              "\n食物剩余145.0。\n柴火剩余7.0。\n--------天亮了--------\n存活人数：9\n--------平分食物--------"
              "\n今天吃掉了76.5份食物。");
    EXPECT_EQ(game.hero()->food, 0);
    // 87 + 50 + the returned 8 = 145, and nine members eat 76.5 of it.
    EXPECT_EQ(game.currentFood, 68.5);
}

TEST_F(SurvivalGameTest, EverybodyDeadBeforeTheLastNightEndsTheGame) {
    start(nine("ee"));
    game.runAction("休息");
    game.currentWood = 0;
    // Ten cold rolls and no more: with nobody left to feed, dawn makes no hunger rolls.
    dice.scriptRepeated(0.0, 10);
    screen.steps.clear();
    game.runAction("休息");
    EXPECT_EQ(log(), "第1天的夜晚\n柴火全烧完，篝火熄灭了。" + each(ALL, "被冻死了。") +
                         "\n食物剩余130.0。\n柴火剩余0.0。\n--------天亮了--------\n存活人数：0"
                         "\n--------平分食物--------\n今天吃掉了0份食物。\n--------游戏结束--------"
                         "\n春天近在咫尺，可是没有人看到了。");
    EXPECT_TRUE(game.isGameOver);
    // The closing steps come in a fixed order, with the score submitted after the farewell. No
    // spring arrives, as the game ended before the last night.
    std::vector<std::string> tail(screen.steps.end() - 5, screen.steps.end());
    EXPECT_THAT(tail, ElementsAre("scene refreshed", "continue hidden", "farewell 再见", "submit", "keyboard released"));
    EXPECT_THAT(screen.steps, ::testing::Not(::testing::Contains(HasSubstr("spring"))));

    // Over: nothing moves any more.
    std::string before = log();
    // Cleared so that any step announced by pass or a second gameOver would show up.
    screen.steps.clear();
    game.pass();
    game.gameOver();
    EXPECT_EQ(log(), before);
    EXPECT_TRUE(screen.steps.empty());
}

// The hero hunts by day and rests at night; G1–G7 hunt and G8, G9 collect
// by day: food falls by 5 a day from 130, wood stays level.
std::vector<std::string> enduringTribe() { return {"be", "be", "be", "be", "be", "be", "be", "de", "de"}; }

// One ending of the winter: whether the fire is out on the last night, the cold draws in tribe
// order, and the complete final log.
struct LastNight {
    const char* name;
    bool fireOut;
    std::vector<double> draws;
    std::string expected;
};

// Keeps the fixture's helpers and its leftover check, while WithParamInterface adds only GetParam.
class TheLastNight : public SurvivalGameTest, public ::testing::WithParamInterface<LastNight> {};

TEST_P(TheLastNight, EndsTheWinterWithItsSummary) {
    const LastNight& c = GetParam();
    start(enduringTribe());
    // Thirteen full days take the food from 130 to 65, while wood stays at 3: two collected, two
    // burned.
    playDays(13, "打猎", "休息");
    game.runAction("打猎");
    EXPECT_FALSE(game.isGameOver);
    // Done after the last day's work, since G8 and G9 would otherwise refill the store and keep
    // the fire going.
    if (c.fireOut) game.currentWood = 0;
    // script takes a braced list, so the row's vector is handed over one draw at a time. A row
    // without draws allows no roll at all.
    for (double draw : c.draws) dice.script({draw});
    screen.steps.clear();
    game.runAction("休息");

    EXPECT_EQ(log(), c.expected);
    EXPECT_TRUE(game.isGameOver);
    EXPECT_EQ(game.currentDay, 14);
    // Two codes for each of 14 days; the last night counts even when he freezes in it.
    EXPECT_EQ(game.hero()->getActions().size(), 28u);
    // The recorder writes the colour in decimal, so the expected step is built the same way.
    // Spring comes on the last night even if nobody is alive.
    EXPECT_THAT(screen.steps, ::testing::Contains("spring " + std::to_string(0xFF9DE624u)));
    EXPECT_THAT(screen.steps, ::testing::Contains("farewell 再见"));
}

// The 65 left after thirteen days plus the 80 hunted on the fourteenth, before the meal.
const std::string LAST_DAWN = "\n食物剩余145.0。";

// The congratulation needs a living hero, and with no survivors the list of names disappears too.
// The last argument names the cases, which GoogleTest limits to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    SurvivalGame, TheLastNight,
    ::testing::Values(
        LastNight{"AllSurvive", false, {},
                  "第14天的夜晚\n篝火熊熊燃烧，又度过一夜。" + LAST_DAWN +
                      "\n柴火剩余3.0。\n--------天亮了--------\n存活人数：10\n--------平分食物--------"
                      "\n今天吃掉了85份食物。\n--------游戏结束--------"
                      "\n活下来的人有10个，分别是：我 G1 G2 G3 G4 G5 G6 G7 G8 G9 \n恭喜你成功活到了春天来临。"},
        LastNight{"OnlyTheHeroFreezes", true, {0.0, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9},
                  "第14天的夜晚\n柴火全烧完，篝火熄灭了。\n我被冻死了。" + LAST_DAWN +
                      "\n柴火剩余0.0。\n--------天亮了--------\n存活人数：9\n--------平分食物--------"
                      "\n今天吃掉了76.5份食物。\n--------游戏结束--------"
                      "\n活下来的人有9个，分别是：G1 G2 G3 G4 G5 G6 G7 G8 G9 "},
        LastNight{"EverybodyFreezes", true, std::vector<double>(10, 0.0),
                  "第14天的夜晚\n柴火全烧完，篝火熄灭了。" + each(ALL, "被冻死了。") + LAST_DAWN +
                      "\n柴火剩余0.0。\n--------天亮了--------\n存活人数：0\n--------平分食物--------"
                      "\n今天吃掉了0份食物。\n--------游戏结束--------\n活下来的人有0个"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(SurvivalGameTest, ChoicesThatMustDoNothing) {
    struct Case {
        const char* choice;
        std::vector<std::string> steps;
    } cases[] = {
        {"跳舞", {}},
        {"", {}},
        {"e", {}},  // a code is no choice name
        {"藏食", {"refused 不能在白天藏。"}},
    };
    // Each choice is tried twice, before and after startGame. Hiding by day is answered with a
    // refusal, but like the others it neither records a code nor uses up the half.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        ruletest::RecordingObserver seen;
        SurvivalGame g([] { return 0.5; });
        g.setObserver(&seen);
        g.runAction(c.choice);  // before the tribe exists: nothing at all
        g.pass();
        EXPECT_TRUE(seen.steps.empty());
        EXPECT_EQ(g.story().text(), "");

        g.startGame(ghostTribe(nine("ee")));
        seen.steps.clear();
        g.runAction(c.choice);
        EXPECT_EQ(seen.steps, c.steps);
        EXPECT_EQ(g.story().text(), OPENING);
        EXPECT_EQ(g.hero()->getActions(), "");
        EXPECT_TRUE(g.isDaytime);
        EXPECT_EQ(g.currentDay, 0);
    }
}

TEST(SurvivalGameLifetime, AMemberOutlivingHisGameNoLongerPointsAtIt) {
    // Lives outside the inner block, so this shared pointer keeps the member alive after the game
    // is destroyed.
    std::shared_ptr<model::TribeMember> hero;
    {
        SurvivalGame game([] { return 0.5; });
        game.startGame(ghostTribe(nine("ee")));
        hero = game.hero();
        EXPECT_EQ(hero->game(), &game);
    }
    // The member does not own his game; its end clears the pointer, and roolDeath must cope with
    // having none.
    EXPECT_EQ(hero->game(), nullptr);
    EXPECT_FALSE(hero->roolDeath(1.0));
    EXPECT_EQ(hero->liveDays, 1);
}

TEST(SurvivalGameStory, MirrorsEveryChangeToItsListener) {
    SurvivalGame game([] { return 0.5; });
    std::vector<std::string> shown;
    // Attached before startGame, so the opening text reaches it. Only the last text shown is
    // compared, leaving open how many steps built it.
    game.story().setOnChange([&](const std::string& text) { shown.push_back(text); });
    game.startGame(ghostTribe(nine("ee")));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), OPENING);
}

}  // namespace
