#pragma once
// One game of survival: the tribe's food and firewood, the day, whose turn
// comes next, and the resolution of every half-day turn into the story log.
// Display-free; the game screen owns one per game, feeds it the hero's
// choices and carries out the steps it announces through its observer.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/model/GameContext.hpp"
#include "game/model/GameObserver.hpp"
#include "game/model/StoryLog.hpp"
#include "game/model/Tribe.hpp"
#include "game/model/TribeMember.hpp"

namespace model {

class SurvivalGame final : public GameContext {
public:
    static constexpr double foodPerAte = 8.5;
    static constexpr double foodPerHunt = 10;
    static constexpr double foodPerHide = 8;
    static constexpr double woodPerSeek = 1;
    static constexpr double woodPerDay = 2;
    static constexpr int TOTAL_DAY = 15;  // the game ends at day index TOTAL_DAY − 1
    static constexpr int numOfPlayer = 10;
    static constexpr double nightDeathChance = 0.15;
    static constexpr double FREEZE_CHANCE = 0.75;
    static constexpr double FOOD_SHORT_BELOW = 30;
    static constexpr double WOOD_DANGEROUS_AT_MOST = 2;
    static constexpr double START_FOOD = 130;
    static constexpr double START_WOOD = 3;
    static constexpr FieldPosition TURN_WALK_TARGET{550, 300};
    static constexpr uint32_t SPRING_GROUND_COLOUR = 0xFF9DE624;

    // The four choices, as the action button and the keys name them.
    static constexpr std::string_view REST = "休息";
    static constexpr std::string_view HIDE_FOOD = "藏食";
    static constexpr std::string_view HUNT = "打猎";
    static constexpr std::string_view COLLECT = "收集";
    static constexpr std::string_view FAREWELL = "再见";
    static constexpr std::string_view NO_HIDING_BY_DAY = "不能在白天藏。";

    using RandomSource = std::function<double()>;

    // Death rolls draw from the source; an empty one means the platform's.
    explicit SurvivalGame(RandomSource random = {});
    ~SurvivalGame();
    SurvivalGame(const SurvivalGame&) = delete;
    SurvivalGame& operator=(const SurvivalGame&) = delete;

    // Not owned; must outlive the game or be replaced first. Null: nobody.
    void setObserver(GameObserver* observer);
    // Posts the result at the end of the game; may append to the story log.
    void setScoreSubmitter(std::function<void()> submitScore) { _submitScore = std::move(submitScore); }

    // Assembles the tribe and writes the opening story. Runs once; the
    // tribe of a game is never replaced.
    void startGame(const TribeSetup& setup);
    // The hero's choice for the coming half; it runs the turn. A choice
    // before the tribe exists, after the hero's death or the game's end, or
    // outside the four, does nothing.
    void runAction(std::string_view choice);
    // Resolves one half-day turn; nothing before the start or after the end.
    void pass();
    // Puts a member's hidden food back into the store at his death.
    void returnFood(TribeMember& member);
    std::vector<std::shared_ptr<TribeMember>> getAlivePlayers() const;
    // Writes the summary and ends the game; only the first call counts.
    void gameOver();

    const std::shared_ptr<TribeMember>& hero() const { return _hero; }
    StoryLog& story() { return _story; }
    const StoryLog& story() const { return _story; }

    double currentFood = START_FOOD;
    double currentWood = START_WOOD;
    int currentDay = 0;  // 0-based
    bool isDaytime = true;
    std::vector<std::shared_ptr<TribeMember>> players;  // the hero first
    bool isGameOver = false;

    // GameContext
    int dayIndex() const override { return currentDay; }
    double drawRandom() override;
    void memberDied(const TribeMember& member) override;

private:
    void passDay();
    void passNight();
    void nightWork(double& foodTally, double& woodTally, double& hiddenTally);
    void hideFood(TribeMember& member, double& hiddenTally);
    void burnFire();
    void shareFood(const std::vector<std::shared_ptr<TribeMember>>& alive);
    void writeOpeningStory();
    void writeSummary();

    RandomSource _random;
    GameObserver* _observer;
    std::function<void()> _submitScore;
    StoryLog _story;
    std::shared_ptr<TribeMember> _hero;
};

}  // namespace model
