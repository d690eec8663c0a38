/*
 * Plays the survival game turn by turn: the hero's choice is written into his action string, then
 * the coming half-day is resolved for every living member from such a string. Days only gather;
 * nights work, burn wood, advance the day and share out food, in that order. Members roll for
 * their own deaths but draw through the game and report back to it, so both sides stay linked
 * until the destructor cuts the tie. Results go to the story log, and the observer hears which
 * screen steps to take.
 */
#include "game/model/SurvivalGame.hpp"

#include <source_location>

#include "game/model/NumberFormat.hpp"
#include "game/model/PlayerAction.hpp"
#include "game/powerTrace.hpp"
#include "platform/core/Random.hpp"

namespace model {

namespace {
using NumberFormat::oneDecimal;
using NumberFormat::plain;
using NumberFormat::whole;

// Stands in for a missing observer, so _observer is never null and is called without a check.
GameObserver& nobody() {
    static GameObserver none;
    return none;
}

// Named after the half that met the code, not after this helper.
void traceUnlisted(const std::string& code, const std::source_location& where = std::source_location::current()) {
    powerTrace<std::string>("不该出现的动作：" + code, where);
}

// The code a choice writes, or none for a name outside the four.
std::string_view codeOf(std::string_view choice) {
    if (choice == SurvivalGame::REST) return PlayerAction::SLEEP;
    if (choice == SurvivalGame::HIDE_FOOD) return PlayerAction::HIDE;
    if (choice == SurvivalGame::HUNT) return PlayerAction::HUNT_ALL;
    if (choice == SurvivalGame::COLLECT) return PlayerAction::SEEK;
    return {};
}

bool isNightWork(std::string_view code) {
    return code == PlayerAction::HUNT_ALL || code == PlayerAction::HUNT_SELF || code == PlayerAction::SEEK;
}
}  // namespace

SurvivalGame::SurvivalGame(RandomSource random)
    : _random(random ? std::move(random) : RandomSource(platform::random)), _observer(&nobody()) {}

SurvivalGame::~SurvivalGame() {
    // Members may outlive the game in their views; they must not point back.
    for (const auto& member : players) member->joinGame(nullptr);
}

void SurvivalGame::setObserver(GameObserver* observer) { _observer = observer ? observer : &nobody(); }

double SurvivalGame::drawRandom() { return _random(); }

void SurvivalGame::memberDied(const TribeMember& member) { _observer->memberDied(member); }

void SurvivalGame::startGame(const TribeSetup& setup) {
    // A second start would replace the tribe, so an existing hero ends the call here.
    if (_hero) return;
    players = createChars(setup);
    for (const auto& member : players) member->joinGame(this);
    _hero = players.front();
    writeOpeningStory();
    _observer->storyShown();
    _observer->continueButtonShown(true);
    isGameOver = false;
}

void SurvivalGame::writeOpeningStory() {
    _story.set(
        "寒冬已至，吃的越来越少，柴火也越来越难找。。。\n生死攸关的寒冬，十个原始人组成了一个小部落。\n"
        "带着仅剩的火种和资源，谁能够活过这个寒冬？");
    _story.append("\n--------------------------");
    _story.append("\n游戏目标：生存下去。");
    _story.append("\n注意：1.早上来临前，要保证充足的食物和柴火。2.晚上工作有生命危险！");
}

void SurvivalGame::runAction(std::string_view choice) {
    if (!_hero || !_hero->isAlive() || isGameOver) return;
    // Two entries per day, even for daylight and odd for night: on the third day currentDay is 2,
    // which gives 4 by day and 5 by night. passDay and nightWork read with the same formula.
    int position = 2 * currentDay + (isDaytime ? 0 : 1);
    // Refused before anything is written, so the half-day is not used up and the player can choose
    // again.
    if (choice == HIDE_FOOD && isDaytime) {
        _observer->hidingRefused(NO_HIDING_BY_DAY);
        return;
    }
    std::string_view code = codeOf(choice);
    if (code.empty()) return;
    _hero->writeAction(position, code);
    pass();
}

void SurvivalGame::pass() {
    if (!_hero || isGameOver) return;
    _observer->heroWalksTo(TURN_WALK_TARGET);
    _observer->controlsHidden();
    if (isDaytime) passDay();
    else passNight();
    _observer->sceneRefreshed();
    // passNight has already advanced the day, so the last index, 14, is reached after the
    // fourteenth night. A tribe that dies out ends the game sooner.
    if (currentDay == TOTAL_DAY - 1 || getAlivePlayers().empty()) gameOver();
}

void SurvivalGame::passDay() {
    _observer->storyShown();
    auto alive = getAlivePlayers();
    double dayFood = 0;
    double dayWood = 0;
    _story.clear();
    for (const auto& member : alive) {
        const std::string& code = member->actionAt(2 * currentDay);
        if (code == PlayerAction::HUNT_ALL) {
            dayFood += foodPerHunt;
            _story.append("\n" + member->playerName() + "取得食物" + plain(foodPerHunt) + "。");
        } else if (code == PlayerAction::HUNT_SELF) {
            member->food += foodPerHunt;
        } else if (code == PlayerAction::SEEK) {
            dayWood += woodPerSeek;
            _story.append("\n" + member->playerName() + "取得柴火" + plain(woodPerSeek) + "。");
        } else if (code == PlayerAction::SLEEP) {
            _story.append("\n" + member->playerName() + "赖在屋子里。");
        } else {
            // Hiding has no daytime branch, so that code, like an empty or unknown one, gathers
            // nothing and is only traced.
            traceUnlisted(code);
        }
    }
    currentFood += dayFood;
    currentWood += dayWood;
    _story.append("\n一共收集了食物" + plain(dayFood) + "。");
    _story.append("\n一共收集了柴火" + plain(dayWood) + "。");
    _story.append("\n食物剩余" + oneDecimal(currentFood) + "。");
    if (currentFood > 0 && currentFood < FOOD_SHORT_BELOW) _story.append("渐渐不够了。");
    _story.append("\n柴火剩余" + oneDecimal(currentWood) + "。");
    if (currentWood > 0 && currentWood <= WOOD_DANGEROUS_AT_MOST) _story.append("相当危险！");
    isDaytime = false;
    _story.append("\n----白天结束----");
    _story.append("\n存活人数：" + std::to_string(alive.size()));
    _story.append("\n-----天黑了-----");
    _story.append("\n森林里传来了野兽的叫声。");
}

void SurvivalGame::passNight() {
    _story.set("第" + std::to_string(currentDay + 1) + "天的夜晚");
    _observer->storyShown();
    double foodTally = 0;
    double woodTally = 0;
    double hiddenTally = 0;
    // The tallies reach the store only after everyone has acted, so food hunted tonight can't be
    // hidden tonight. Hiding and food returned from the dead change the store at once.
    nightWork(foodTally, woodTally, hiddenTally);
    currentFood += foodTally;
    currentWood += woodTally;
    if (foodTally > 0) _story.append("\n某些人冒险收集了食物" + oneDecimal(foodTally) + "份。");
    if (woodTally > 0) _story.append("\n某些人冒险收集了柴火" + oneDecimal(woodTally) + "份。");
    if (hiddenTally > 0) _story.append("\n某些人偷偷藏起了食物" + oneDecimal(hiddenTally) + "份。");
    burnFire();
    // Listed after the beasts and the frost, so only survivors are fed. Those who starve below are
    // still in the count printed here.
    auto alive = getAlivePlayers();
    _story.append("\n食物剩余" + oneDecimal(currentFood) + "。");
    _story.append("\n柴火剩余" + oneDecimal(currentWood) + "。");
    _story.append("\n--------天亮了--------");
    _story.append("\n存活人数：" + std::to_string(alive.size()));
    // The day moves on before the meal, so a death by hunger on the first morning is recorded with
    // liveDays 2, while one during the first night gets 1.
    ++currentDay;
    isDaytime = true;
    shareFood(alive);
}

void SurvivalGame::nightWork(double& foodTally, double& woodTally, double& hiddenTally) {
    for (const auto& member : getAlivePlayers()) {
        const std::string& code = member->actionAt(2 * currentDay + 1);
        if (isNightWork(code)) {
            // The risk adds up over the game: without any hunger, the first night out rolls
            // against 0.15 and the third against 0.45.
            member->deathChance += nightDeathChance;
            bool lives = member->roolDeath(member->deathChance);
            // The hero comes first, so this replaces only the night's heading.
            if (member == _hero) _story.set("你的死亡率：" + whole(member->deathChance * 100) + "%");
            if (lives && code == PlayerAction::HUNT_ALL) foodTally += foodPerHunt;
            if (lives && code == PlayerAction::HUNT_SELF) member->food += foodPerHunt;
            if (lives && code == PlayerAction::SEEK) woodTally += woodPerSeek;
        } else if (code == PlayerAction::HIDE) {
            hideFood(*member, hiddenTally);
        } else if (code != PlayerAction::SLEEP) {
            traceUnlisted(code);
        }
        if (!member->isAlive()) {
            _story.append("\n" + member->playerName() + "死于野兽");
            returnFood(*member);
        }
    }
}

void SurvivalGame::hideFood(TribeMember& member, double& hiddenTally) {
    // Takes at most what is there: from a store of 5 he hides 5, which leaves 0 and not a debt.
    double hidden = currentFood > foodPerHide ? foodPerHide : currentFood;
    member.food += hidden;
    hiddenTally += hidden;
    currentFood -= hidden;
}

void SurvivalGame::burnFire() {
    // The starting 3 units cover the first night and leave 1, so without new wood the second night
    // goes cold.
    if (currentWood >= woodPerDay) {
        _story.append("\n篝火熊熊燃烧，又度过一夜。");
        currentWood -= woodPerDay;
        return;
    }
    _story.append("\n柴火全烧完，篝火熄灭了。");
    for (const auto& member : getAlivePlayers()) {
        // The frost roll uses its own fixed chance and leaves deathChance as it was.
        if (member->roolDeath(FREEZE_CHANCE)) continue;
        _story.append("\n" + member->playerName() + "被冻死了。");
        returnFood(*member);
    }
    currentWood = 0;
}

void SurvivalGame::shareFood(const std::vector<std::shared_ptr<TribeMember>>& alive) {
    _story.append("\n--------平分食物--------");
    // Ten eaters need 85, so a store of 130 falls to 45. With nobody alive the need is 0 and the
    // early return is taken, which keeps the division below from a zero count.
    double need = static_cast<double>(alive.size()) * foodPerAte;
    if (currentFood >= need) {
        currentFood -= need;
        _story.append("\n今天吃掉了" + plain(need) + "份食物。");
        return;
    }
    // A store of 42.5 for ten gives 4.25 each, shown as 50%. The figure leaves out hidden food,
    // which ate() counts in and which can soften a member's own rise.
    double share = currentFood / static_cast<double>(alive.size());
    _story.append("\n每人只能吃到" + oneDecimal(share) + "食物，死亡率增加" + whole((1 - share / foodPerAte) * 100) +
                  "%");
    for (const auto& member : alive) {
        member->ate(share);
        if (!member->isAlive()) _story.append("\n我的上帝！" + member->playerName() + "饿死了。");
    }
    if (_hero->isAlive()) _story.append("\n你的死亡率:" + whole(_hero->deathChance * 100) + "%");
    currentFood = 0;
}

void SurvivalGame::returnFood(TribeMember& member) {
    if (member.food <= 0) return;
    currentFood += member.food;
    _story.append("\n" + member.playerName() + "的屋子里搜出食物" + oneDecimal(member.food) + "份。");
    member.food = 0;
}

// Builds a separate list in tribe order, so deaths during a caller's loop don't disturb it.
std::vector<std::shared_ptr<TribeMember>> SurvivalGame::getAlivePlayers() const {
    std::vector<std::shared_ptr<TribeMember>> alive;
    for (const auto& member : players)
        if (member->isAlive()) alive.push_back(member);
    return alive;
}

void SurvivalGame::gameOver() {
    if (isGameOver || !_hero) return;
    _story.append("\n--------游戏结束--------");
    writeSummary();
    _observer->continueButtonShown(false);
    _observer->farewellOffered(FAREWELL);
    // Set before the score is posted, so the submitter already meets a finished game and a
    // repeated call stops at the top.
    isGameOver = true;
    // The leaderboard client posts the result here and appends its texts.
    if (_submitScore) _submitScore();
    _observer->keyboardReleased();
}

void SurvivalGame::writeSummary() {
    // Reaching index 14 counts as spring even when nobody lived to see it; the count then reads 0
    // and no names follow.
    if (currentDay < TOTAL_DAY - 1) {
        _story.append("\n春天近在咫尺，可是没有人看到了。");
        return;
    }
    _observer->springArrived(SPRING_GROUND_COLOUR);
    auto alive = getAlivePlayers();
    _story.append("\n活下来的人有" + std::to_string(alive.size()) + "个");
    if (!alive.empty()) {
        _story.append("，分别是：");
        for (const auto& member : alive) _story.append(member->playerName() + " ");
    }
    if (_hero->isAlive()) _story.append("\n恭喜你成功活到了春天来临。");
}

}  // namespace model
