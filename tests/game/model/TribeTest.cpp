// Assembling the tribe: the hero, ghost players from stored records and
// built-in members drawn without repetition; and the places by the fire.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/model/Tribe.hpp"
#include "platform/core/Random.hpp"

namespace {

using model::createChars;
using model::OnlineData;
using model::PlayerRecord;
using model::TribeSetup;
using ::testing::UnorderedElementsAreArray;

// The current player's own id. A stored record that carries it is left out of the tribe, so he
// does not meet himself as a ghost.
const char* const OWN = "own-guid";

// An empty guid is replaced by one made from the index, so the records differ unless a test passes
// the same guid on purpose.
PlayerRecord record(int i, std::string guid = "") {
    return {guid.empty() ? "guid-" + std::to_string(i) : guid, "P" + std::to_string(i), "be"};
}

OnlineData records(int count) {
    OnlineData data;
    for (int i = 0; i < count; ++i) data.push_back(record(i));
    return data;
}

// Draws and remembers the bounds asked for.
struct RecordingDraw {
    std::vector<std::pair<int32_t, int32_t>> asked;
    // Both bounds count as valid picks, since max itself can be returned. The recorded pairs show
    // how the range shrinks as the pool is used up.
    int32_t pick(int32_t min, int32_t max, bool last) {
        asked.emplace_back(min, max);
        return last ? max : min;
    }
};

// Starting at 1 leaves out the hero, who holds index 0.
std::vector<std::string> names(const std::vector<std::shared_ptr<model::TribeMember>>& tribe, size_t from) {
    std::vector<std::string> out;
    for (size_t i = from; i < tribe.size(); ++i) out.push_back(tribe[i]->playerName());
    return out;
}

std::vector<std::string> builtInNames() {
    std::vector<std::string> out;
    for (const auto& m : model::builtInMembers()) out.emplace_back(m.name);
    return out;
}

// One expected roster. The ghosts and the built-ins add up to nine in each case, which with the
// hero makes the ten members.
struct RosterCase {
    const char* what;
    OnlineData onlineData;
    std::vector<std::string> ghosts;  // names of members 1.., before the built-ins
    size_t builtIns;
};

TEST(Tribe, RosterFromTheFetchedRecords) {
    OnlineData ownAtThree = records(12);
    // The first nine records are the candidates. Dropping the own one leaves eight ghosts, and the
    // free place goes to a built-in member, not to the record at index 9.
    ownAtThree[3]->userGuid = OWN;
    OnlineData gapAtTwo = records(4);
    // Index 3 still holds a record, yet the expected roster stops at P1: the first gap ends the
    // reading of ghosts.
    gapAtTwo[2].reset();
    // Repeated records are not merged; each one becomes a ghost of its own.
    OnlineData repeats = {record(1, "same"), record(1, "same"), record(1, "same")};

    RosterCase cases[] = {
        {"nothing fetched", {}, {}, 9},
        {"nine", records(9), {"P0", "P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8"}, 0},
        {"twelve", records(12), {"P0", "P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8"}, 0},
        {"own record at index 3 of twelve", ownAtThree, {"P0", "P1", "P2", "P4", "P5", "P6", "P7", "P8"}, 1},
        {"only indices 0 and 1", records(2), {"P0", "P1"}, 7},
        {"a gap at index 2", gapAtTwo, {"P0", "P1"}, 7},
        {"one player in three records", repeats, {"P1", "P1", "P1"}, 6},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingDraw draw;
        TribeSetup setup{"我", OWN, c.onlineData, [&](int32_t a, int32_t b) { return draw.pick(a, b, false); }};
        auto tribe = createChars(setup);

        ASSERT_EQ(tribe.size(), 10u);
        EXPECT_EQ(tribe[0]->playerName(), "我");
        EXPECT_EQ(tribe[0]->getActions(), "") << "the hero's string is written by his choices";
        std::vector<std::string> ghostNames = names(tribe, 1);
        // Cuts the list to the expected number of ghosts. The names after them are compared with
        // the built-in pool further down.
        ghostNames.resize(c.ghosts.size());
        EXPECT_EQ(ghostNames, c.ghosts);
        // Drawing index 0 each time takes the pool in its own order.
        std::vector<std::string> drawn = names(tribe, 1 + c.ghosts.size());
        std::vector<std::string> pool = builtInNames();
        pool.resize(c.builtIns);
        EXPECT_EQ(drawn, pool);
        EXPECT_EQ(draw.asked.size(), c.builtIns);
        // A drawn member leaves the pool, so the upper bound falls by one each time: 0 to 8, then
        // 0 to 7, down to 0 to 0 when all nine are needed.
        for (size_t k = 0; k < draw.asked.size(); ++k)
            EXPECT_EQ(draw.asked[k], std::make_pair(0, static_cast<int32_t>(8 - k))) << "draw " << k;
        // Compares pointers, because names may repeat: three built-ins are called "Worker" and one
        // case has three ghosts named "P1".
        for (size_t i = 0; i < tribe.size(); ++i)
            for (size_t j = i + 1; j < tribe.size(); ++j) EXPECT_NE(tribe[i], tribe[j]) << "each is his own member";
    }
}

TEST(Tribe, GhostsReplayTheirStoredStrings) {
    OnlineData data = {PlayerRecord{"g", "Old", "bcde"}, PlayerRecord{"h", "", ""}};
    auto tribe = createChars({"我", OWN, data, {}});
    EXPECT_EQ(tribe[1]->playerName(), "Old");
    EXPECT_EQ(tribe[1]->getActions(), "bcde");
    EXPECT_EQ(tribe[2]->playerName(), "") << "a record without a name";
    EXPECT_TRUE(tribe[2]->actions.empty()) << "a record without actions";
}

TEST(Tribe, BuiltInMembersAreDrawnWithoutRepetition) {
    // Pairs of name and actions are compared, so a member has to keep his own string when the
    // order of the pool changes.
    std::vector<std::pair<std::string, std::string>> table;
    for (const auto& m : model::builtInMembers()) table.emplace_back(m.name, m.actions);

    // Always the last one: the pool comes out reversed.
    auto reversed = createChars({"我", OWN, {}, [](int32_t, int32_t max) { return max; }});
    std::vector<std::pair<std::string, std::string>> got;
    for (size_t i = 1; i < reversed.size(); ++i) got.emplace_back(reversed[i]->playerName(), reversed[i]->getActions());
    // The parentheses make this a copy of the range between the two reverse iterators. With braces
    // it would be a vector of two iterators.
    EXPECT_EQ(got, std::vector(table.rbegin(), table.rend()));

    // Through the real source, under several seeds: each one exactly once.
    for (uint64_t seed : {1u, 2u, 3u, 42u}) {
        platform::seedRandom(seed);
        // With no draw function in the setup, createChars draws from the platform's random source,
        // which was seeded on the line before.
        auto tribe = createChars({"我", OWN, {}, {}});
        got.clear();
        for (size_t i = 1; i < tribe.size(); ++i) got.emplace_back(tribe[i]->playerName(), tribe[i]->getActions());
        EXPECT_THAT(got, UnorderedElementsAreArray(table)) << "seed " << seed;

        // Seeding again puts the source back to the same start, so a second tribe has to repeat
        // the first in the same order.
        platform::seedRandom(seed);
        EXPECT_EQ(names(createChars({"我", OWN, {}, {}}), 0), names(tribe, 0)) << "a seed replays the draw";
    }
}

// Each day uses two positions: day d reads 2d and its night 2d + 1. Fourteen days therefore read
// positions 0 to 27, and shorter strings start over on the way.
TEST(Tribe, BuiltInPatternsOverTheFourteenDays) {
    // What the cyclic reading gives each built-in member, one letter a day.
    struct {
        const char* name;
        const char* days;
        const char* nights;
    } expected[] = {
        {"Fireman", "dddddddddddddd", "eeeeeeeeeeeeee"}, {"GoodMan", "bbbbbbbbbbbbbb", "eeedeeedeeedee"},
        {"Thief", "bbbbbbbbbbbbbb", "eeeececeeeecec"},   {"Hero", "bbbbdbbdbbbbdb", "eeebdebeeeebde"},
        {"Lazy", "bebebebebebebe", "eeeeeeeeeeeeee"},    {"Worker", "bbbbbbbbbbbbbb", "eeeeeeeeeeeeee"},
        {"Worker", "bbbbbbbbbbbbbb", "eeeeeeeeeeeeee"},  {"Worker", "bbbbbbbbbbbbbb", "eeeeeeeeeeeeee"},
        {"AMan", "bbbbbdbbbbbbdb", "eeeeeeeeeeeeee"},
    };
    auto pool = model::builtInMembers();
    // Has to stop the test on a mismatch, since the loop indexes both tables with the same i.
    ASSERT_EQ(pool.size(), std::size(expected));
    for (size_t i = 0; i < pool.size(); ++i) {
        model::TribeMember member(pool[i].name, pool[i].actions);
        std::string days, nights;
        for (int d = 0; d < 14; ++d) {
            days += member.actionAt(2 * d);
            nights += member.actionAt(2 * d + 1);
        }
        EXPECT_EQ(member.playerName(), expected[i].name);
        EXPECT_EQ(days, expected[i].days) << expected[i].name;
        EXPECT_EQ(nights, expected[i].nights) << expected[i].name;
    }
}

// Six steps go a little more than once round the circle, so place 7 at (560.3, 150.5) falls beside
// place 1 at (594.7, 160.6) and not on top of it. That keeps all nine places apart.
TEST(Tribe, PlacesAroundTheFireAtRadianSteps) {
    struct {
        int i;
        double x, y;
    } table[] = {
        {1, 594.7, 160.6}, {2, 490.0, 170.0}, {3, 451.6, 267.9}, {4, 522.0, 346.0}, {5, 623.4, 318.0},
        {6, 643.6, 214.8}, {7, 560.3, 150.5}, {8, 465.7, 196.3}, {9, 464.2, 301.4},
    };
    for (const auto& row : table) {
        auto at = model::placeAroundFire(row.i, {550, 200});
        EXPECT_NEAR(at.x, row.x, 0.05) << row.i;
        EXPECT_NEAR(at.y, row.y, 0.05) << row.i;
    }
    // The result moves with the point passed in: 594.7 - 550 = 44.7 and 160.6 - 200 = -39.4, the
    // same offset as in the first row.
    auto moved = model::placeAroundFire(1, {0, 0});
    EXPECT_NEAR(moved.x, 44.7, 0.05);
    EXPECT_NEAR(moved.y, -39.4, 0.05);
}

}  // namespace
