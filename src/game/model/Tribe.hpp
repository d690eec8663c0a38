#pragma once
// Assembling the tribe for a game: the hero first, then ghost players from
// the leaderboard's stored records, then built-in members drawn at random;
// and where each stands around the camp fire.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "game/model/TribeMember.hpp"

namespace model {

// One stored record of an earlier player. A missing name or action string
// arrives as "".
struct PlayerRecord {
    std::string userGuid;  // "UserGUID"
    std::string username;  // "Username"
    std::string actions;   // "Actions"
};

// The fetched records in the service's order; an entry that held no record
// is empty. Nothing fetched is an empty list.
using OnlineData = std::vector<std::optional<PlayerRecord>>;

// A whole number between both bounds, included.
using RandomInt = std::function<int32_t(int32_t min, int32_t max)>;

struct TribeSetup {
    std::string heroName;  // the stored player name
    std::string userGuid;  // this installation's player; his own records are skipped
    OnlineData onlineData;
    RandomInt randomInt;   // empty: MathCore's
};

struct BuiltInMember {
    const char* name;
    const char* actions;
};
// The pool of the draw, in the order it is made.
std::span<const BuiltInMember> builtInMembers();

// The tribe of ten, the hero first with an empty action string.
std::vector<std::shared_ptr<TribeMember>> createChars(const TribeSetup& setup);

struct FieldPosition {
    double x = 0;
    double y = 0;
};
inline constexpr FieldPosition FIRE_POSITION{550, 200};
inline constexpr FieldPosition HERO_START_POSITION{400, 400};
// Where member i (1 to 9) stands: 100 from the fire at 36·i/π radians (not
// degrees; the odd spread is the game's look), lowered by 50.
FieldPosition placeAroundFire(int i, FieldPosition fire = FIRE_POSITION);

}  // namespace model
