/*
 * Builds the tribe in a fixed order: the hero, then ghosts from the fetched records, then built-in
 * members until ten places are taken. The order matters because the game takes the first member as
 * its hero. Positions around the fire are computed separately from a member's number.
 */
#include "game/model/Tribe.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/model/SurvivalGame.hpp"
#include "ketrane/math/MathCore.hpp"

namespace model {

namespace {
constexpr BuiltInMember BUILT_IN[] = {
    {"Fireman", "dede"},
    {"GoodMan", "bebebebd"},
    {"Thief", "bebebebebcbebc"},
    {"Hero", "bebebebbddbebbde"},
    {"Lazy", "beeebeee"},
    {"Worker", "be"},
    {"Worker", "be"},
    {"Worker", "be"},
    {"AMan", "bebebebebedebe"},
};

constexpr size_t TRIBE_SIZE = SurvivalGame::numOfPlayer;

void addGhosts(std::vector<std::shared_ptr<TribeMember>>& tribe, const TribeSetup& setup) {
    // Only the first nine places are looked at; a skipped own record is not
    // made up for by a later one.
    size_t visited = std::min(setup.onlineData.size(), TRIBE_SIZE - 1);
    // With twelve records and the player's own among the first nine, eight ghosts join and one
    // place is left for a built-in member. An empty entry ends the search, even if records follow
    // it.
    for (size_t i = 0; i < visited; ++i) {
        const auto& record = setup.onlineData[i];
        if (!record) break;
        if (record->userGuid == setup.userGuid) continue;
        tribe.push_back(std::make_shared<TribeMember>(record->username, record->actions));
    }
}

void addBuiltIns(std::vector<std::shared_ptr<TribeMember>>& tribe, const TribeSetup& setup) {
    RandomInt randomInt = setup.randomInt ? setup.randomInt : RandomInt(ketrane::math::MathCore::getRandomInt);
    std::vector<std::shared_ptr<TribeMember>> pool;
    for (const auto& member : BUILT_IN) pool.push_back(std::make_shared<TribeMember>(member.name, member.actions));
    // Draws without putting back. The pool's nine members are just enough to fill the tribe when
    // no ghost joined, and its order decides which member a drawn number means.
    while (tribe.size() < TRIBE_SIZE && !pool.empty()) {
        int32_t k = randomInt(0, static_cast<int32_t>(pool.size()) - 1);
        // A source out of range must not read past the pool.
        auto index = static_cast<size_t>(std::clamp<int32_t>(k, 0, static_cast<int32_t>(pool.size()) - 1));
        tribe.push_back(pool[index]);
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(index));
    }
}
}  // namespace

std::span<const BuiltInMember> builtInMembers() { return BUILT_IN; }

std::vector<std::shared_ptr<TribeMember>> createChars(const TribeSetup& setup) {
    std::vector<std::shared_ptr<TribeMember>> tribe;
    tribe.push_back(std::make_shared<TribeMember>(setup.heroName, ""));
    addGhosts(tribe, setup);
    addBuiltIns(tribe, setup);
    return tribe;
}

FieldPosition placeAroundFire(int i, FieldPosition fire) {
    // Member 1 gets about 11.46 radians, which puts him near (594.7, 160.6) for the default fire.
    double angle = 36.0 * i / std::numbers::pi;
    return {fire.x + 100 * std::cos(angle), fire.y + 100 * std::sin(angle) + 50};
}

}  // namespace model
