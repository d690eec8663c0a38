#include "leaderboard/sqlite/SqliteNewestIds.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace leaderboard::sqlite {
namespace {

class SqliteNewestIdsTest : public ::testing::Test {
protected:
    SqliteNewestIdsTest() {
        db.exec("CREATE TABLE newest_games (game_id INTEGER PRIMARY KEY, user_guid TEXT NOT NULL, "
                "username TEXT NOT NULL, actions TEXT NOT NULL)");
        db.exec("INSERT INTO newest_games VALUES (10, 'a', 'x', 'ab'), (20, 'b', 'x', 'ab'), (30, 'c', 'x', 'ab')");
    }
    ~SqliteNewestIdsTest() override { std::filesystem::remove_all(folder); }

    static std::string tempFolder() {
        char pattern[] = "/tmp/kaldora-newest-XXXXXX";
        return mkdtemp(pattern);
    }

    std::string folder = tempFolder();
    Database db{folder + "/ids.db", 1000};
};

// Every player here has the same hash: the entry belongs to the first one
// read, and the others must still find their own rows, also once they move
// and after a transaction that was rolled back.
TEST_F(SqliteNewestIdsTest, PlayersSharingAHashEachFindTheirOwnGame) {
    NewestIds ids(db, [](std::string_view) { return uint64_t{7}; });
    ids.load();
    const auto expectFound = [&](std::string_view guid, int64_t gameId, bool keyed) {
        SCOPED_TRACE(guid);
        const NewestIds::Found found = ids.find(guid);
        EXPECT_EQ(found.gameId, gameId);
        EXPECT_EQ(found.keyed, keyed);
    };
    expectFound("a", 10, true);
    expectFound("b", 20, false);
    expectFound("c", 30, false);
    expectFound("d", 0, false);

    db.exec("UPDATE newest_games SET game_id = 40 WHERE game_id = 20");
    ids.set("b", 40, false);
    ids.keep();
    expectFound("b", 40, false);
    expectFound("a", 10, true);

    db.exec("BEGIN");
    db.exec("UPDATE newest_games SET game_id = 50 WHERE game_id = 10");
    ids.set("a", 50, true);
    expectFound("a", 50, true);  // the open transaction's own change
    db.exec("ROLLBACK");
    ids.drop();
    expectFound("a", 10, true);
}

// The table is split in parts that each grow on their own: loaded without
// room set aside and then grown game by game well past many doublings of
// every part, each player still finds the newest game.
TEST_F(SqliteNewestIdsTest, EveryPlayerIsFoundAfterTheTableGrew) {
    constexpr int LOADED = 3000;
    constexpr int ADDED = 20000;
    db.exec("DELETE FROM newest_games");
    db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(LOADED) +
            ") INSERT INTO newest_games SELECT i, 'p' || i, 'x', 'ab' FROM n");
    NewestIds ids(db);
    ids.load();
    db.exec("WITH RECURSIVE n(i) AS (SELECT " + std::to_string(LOADED + 1) + " UNION ALL SELECT i + 1 FROM n WHERE i < " +
            std::to_string(LOADED + ADDED) + ") INSERT INTO newest_games SELECT i, 'p' || i, 'x', 'ab' FROM n");
    for (int i = LOADED + 1; i <= LOADED + ADDED; ++i) {
        ids.set("p" + std::to_string(i), i, true);
        if (i % 100 == 0) ids.keep();  // in batches, as the writer commits
    }
    ids.keep();
    int wrong = 0;
    for (int i = 1; i <= LOADED + ADDED; ++i) wrong += ids.find("p" + std::to_string(i)).gameId != i;
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(ids.find("nobody").gameId, 0);
}

}  // namespace
}  // namespace leaderboard::sqlite
