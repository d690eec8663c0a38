// A tribe member's own rules: his action string, eating and the death roll.

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "game/model/GameContext.hpp"
#include "game/model/TribeMember.hpp"

namespace {

using model::TribeMember;

// A game reduced to what a member reads from it.
class FakeGame final : public model::GameContext {
public:
    int dayIndex() const override { return day; }
    // Counts every call, so a test can tell whether a roll took place at all, and returns the
    // fixed value the test has set.
    double drawRandom() override {
        ++drawn;
        return draw;
    }
    void memberDied(const TribeMember& member) override { died.push_back(member.playerName()); }

    int day = 0;
    double draw = 0.5;
    int drawn = 0;
    std::vector<std::string> died;
};

TEST(TribeMember, ActionStringSplitsIntoOneCodePerCharacter) {
    struct {
        const char* text;
        std::vector<std::string> codes;
    } cases[] = {
        {"", {}},
        {"bebd", {"b", "e", "b", "d"}},
        {"b日e", {"b", "日", "e"}},  // a stored string may hold anything
    };
    for (const auto& c : cases) {
        TribeMember member("x", c.text);
        // The character "日" takes three bytes in UTF-8 but has to come out as one code, so the
        // split goes by character and not by byte.
        EXPECT_EQ(member.actions, c.codes) << c.text;
        EXPECT_EQ(member.getActions(), c.text);
    }
}

TEST(TribeMember, ActionsAreReadCyclically) {
    TribeMember member("x", "bebd");
    std::string read;
    // Ten reads run past the four codes: positions 4 and 8 start again at "b", which gives "bebd"
    // twice and then "be".
    for (int p = 0; p < 10; ++p) read += member.actionAt(p);
    EXPECT_EQ(read, "bebdbebdbe");
    EXPECT_EQ(TribeMember("x", "").actionAt(3), "") << "an empty string has no code for any half";
}

TEST(TribeMember, WritingAPositionGrowsTheString) {
    TribeMember hero("我");
    hero.writeAction(0, "e");
    hero.writeAction(1, "c");
    EXPECT_EQ(hero.getActions(), "ec");
    hero.writeAction(0, "b");
    EXPECT_EQ(hero.getActions(), "bc");
    // Position 3 lies beyond the two codes stored so far, so index 2 is filled with an empty code.
    // The check reads the vector, because the text "bcd" alone would not show the gap.
    hero.writeAction(3, "d");
    EXPECT_EQ(hero.actions, (std::vector<std::string>{"b", "c", "", "d"})) << "a skipped position is a missing code";
}

// A meal takes 8.5. A surplus stays hidden: 10 + 2 leaves 3.5. A shortage becomes the chance of
// death as a fraction of the meal: 5 + 0 lacks 3.5, so the chance is 3.5 / 8.5, about 0.41.
TEST(TribeMember, EatingTopsUpFromHiddenFoodAndRollsOnlyWhenShort) {
    struct {
        double share, hidden;
        double food, deathChance;
        bool rolled;
    } cases[] = {
        {8.5, 0, 0, 0, false},
        {10, 2, 3.5, 0, false},
        {5, 3.5, 0, 0, false},  // together exactly 8.5: no risk
        {5, 5, 1.5, 0, false},
        {5, 0, 0, 3.5 / 8.5, true},
        {0, 0, 0, 1, true},
        {0, 8.5, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.share << " + " << c.hidden);
        FakeGame game;
        // A draw this high kills at a chance of 1 but not at 0.41, so the row with no food at all
        // is the one that ends in death.
        game.draw = 0.999;
        TribeMember member("x");
        member.joinGame(&game);
        member.food = c.hidden;
        member.ate(c.share);
        EXPECT_DOUBLE_EQ(member.food, c.food);
        EXPECT_DOUBLE_EQ(member.deathChance, c.deathChance);
        EXPECT_EQ(game.drawn, c.rolled ? 1 : 0);
        EXPECT_EQ(member.isAlive(), c.deathChance < 0.999);
    }
}

// The comparison is strict: a draw equal to the chance spares the member, so a chance of 0 cannot
// kill even when the draw is 0. A chance above 1 is accepted and kills.
TEST(TribeMember, DeathRollComparesTheDrawBelowTheChance) {
    struct {
        double chance, draw;
        bool lives;
    } cases[] = {
        {0, 0, true},  {0.15, 0.15, true}, {0.15, 0.1499, false},
        {1, 0.9999, false}, {1.5, 0.9999, false},
    };
    for (const auto& c : cases) {
        FakeGame game;
        game.draw = c.draw;
        TribeMember member("x");
        member.joinGame(&game);
        EXPECT_EQ(member.roolDeath(c.chance), c.lives) << c.chance << " / " << c.draw;
        EXPECT_EQ(member.isAlive(), c.lives);
    }
}

TEST(TribeMember, DeathRecordsTheDayAndTellsTheGame) {
    FakeGame game;
    game.day = 4;
    TribeMember member("Thief");
    member.joinGame(&game);
    EXPECT_EQ(member.liveDays, 1);
    EXPECT_FALSE(member.roolDeath(1));
    // The day index counts from 0, so a death on index 4 is recorded as 5 days.
    EXPECT_EQ(member.liveDays, 5);
    EXPECT_EQ(game.died, std::vector<std::string>{"Thief"});

    // The dead stay dead: no further draw, record or notice.
    game.day = 9;
    EXPECT_FALSE(member.roolDeath(1));
    // Without food this would be a certain death for a living member. Here deathChance stays 0,
    // which also shows that roolDeath does not store the chance passed to it.
    member.ate(0);
    EXPECT_EQ(member.liveDays, 5);
    EXPECT_EQ(game.drawn, 1);
    EXPECT_EQ(game.died.size(), 1u);
    EXPECT_EQ(member.deathChance, 0);
}

}  // namespace
