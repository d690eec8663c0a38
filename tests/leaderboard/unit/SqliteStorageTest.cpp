#include "leaderboard/sqlite/SqliteStorage.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <latch>
#include <thread>

namespace leaderboard {
namespace {

class SqliteStorageTest : public ::testing::Test {
protected:
    SqliteStorageTest() {
        char pattern[] = "/tmp/kaldora-sqlite-XXXXXX";
        folder = mkdtemp(pattern);
        path = folder + "/sub/leaderboard.db";
    }
    ~SqliteStorageTest() override { std::filesystem::remove_all(folder); }

    static Submission game(const std::string& guid, int liveDays, const std::string& actions = "ab") {
        return {"名字", actions, liveDays, 1, guid};
    }

    std::string folder;
    std::string path;
    Settings settings;
};

TEST_F(SqliteStorageTest, KeepsGamesAndCountersAcrossReopening) {
    {
        SqliteStorage storage(path, settings);  // creates the missing folder too
        // The survivor is no chief and both chiefs died, so the two
        // counters cannot stand in for each other.
        storage.store(game("a", 15, "ab"));
        storage.store(game("b", 3, "cc"));
    }
    SqliteStorage reopened(path, settings);
    const Statistics after = reopened.store(game("a", 6, "ca"));
    EXPECT_EQ(after.players, 3);
    EXPECT_EQ(after.survivors, 1);
    EXPECT_EQ(after.liveDaysSum, 24);
    EXPECT_EQ(after.chiefs, 2);
    const std::vector<PlayerEntry> players = reopened.newestPlayers(0, 10);
    ASSERT_EQ(players.size(), 2u);
    EXPECT_EQ(players[0].userGuid, "a");
    EXPECT_EQ(players[0].actions, "ca");
    EXPECT_EQ(players[1].userGuid, "b");
    EXPECT_EQ(reopened.health().games, 3);
}

// Pages deep in the fetch are found through per-bucket counts of game ids;
// they must hold exactly what walking the whole order would, also after
// players moved to the top with a newer game, and after an upgrade from the
// schema without the counts.
TEST_F(SqliteStorageTest, PagesAtAnyDepthFollowTheNewestFirstOrder) {
    settings.sqliteSync = SqliteSync::Normal;
    std::vector<std::string> order;  // newest first
    const auto expectPages = [&](SqliteStorage& storage) {
        for (const int64_t skip : {0, 1, 300, 511, 512, 513, 1000, 1023, 1024, 1025, 1700, 2560, 2590, 2599, 2600}) {
            SCOPED_TRACE(skip);
            const std::vector<PlayerEntry> page = storage.newestPlayers(skip, 20);
            const auto from = order.begin() + std::min<int64_t>(skip, static_cast<int64_t>(order.size()));
            const std::vector<std::string> expected(from, from + std::min<std::ptrdiff_t>(20, order.end() - from));
            std::vector<std::string> got;
            for (const PlayerEntry& p : page) got.push_back(p.userGuid);
            EXPECT_EQ(got, expected);
        }
    };
    {
        SqliteStorage storage(path, settings);
        for (int i = 0; i < 2600; ++i) {
            const std::string guid = "p" + std::to_string(i);
            storage.store(game(guid, 3));
            order.insert(order.begin(), guid);
        }
        const auto playAgain = [&](int first, int step) {  // older players play again: they move to the top
            for (int i = first; i < 2600; i += step) {
                const std::string guid = "p" + std::to_string(i);
                storage.store(game(guid, 4));
                order.erase(std::find(order.begin(), order.end(), guid));
                order.insert(order.begin(), guid);
            }
        };
        playAgain(0, 7);
        expectPages(storage);
        // The same thread reads through the same connection, which keeps
        // the bucket counts between fetches: they must not outlive a store.
        playAgain(1, 11);
        expectPages(storage);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "DROP TABLE newest_buckets; PRAGMA user_version = 2", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    SqliteStorage upgraded(path, settings);
    expectPages(upgraded);
}

// The readers keep the ids of the buckets paged into across stores that
// did not touch them: one game at a time, a replay that empties a place in
// an old bucket or a new player, with deep pages read between.
TEST_F(SqliteStorageTest, DeepPagesStayExactWhileGamesComeInOneByOne) {
    settings.sqliteSync = SqliteSync::Normal;
    SqliteStorage storage(path, settings);
    std::vector<std::string> order;  // newest first
    const auto play = [&](const std::string& guid) {
        storage.store(game(guid, 3));
        if (const auto at = std::find(order.begin(), order.end(), guid); at != order.end()) order.erase(at);
        order.insert(order.begin(), guid);
    };
    for (int i = 0; i < 2000; ++i) play("p" + std::to_string(i));
    const auto expectPages = [&](int round) {
        for (const int64_t skip : {520, 700, 1030, 1500, 1990}) {
            SCOPED_TRACE(std::to_string(round) + " at " + std::to_string(skip));
            std::vector<std::string> got;
            for (const PlayerEntry& p : storage.newestPlayers(skip, 10)) got.push_back(p.userGuid);
            EXPECT_EQ(got, std::vector<std::string>(order.begin() + skip, order.begin() + skip + 10));
        }
    };
    for (int round = 0; round < 40; ++round) {
        play(round % 3 == 0 ? "new" + std::to_string(round) : "p" + std::to_string(round * 37 % 2000));
        // The readers share what they know of the buckets: every other
        // round another thread reads, on a connection of its own.
        if (round % 2 == 0) expectPages(round);
        else std::thread(expectPages, round).join();
    }
}

// Games queued at once are stored in batches, whose bucket counts are
// written together: players that move out of older buckets, and players
// that play twice within one batch, must leave the deep pages exact.
TEST_F(SqliteStorageTest, BatchedGamesKeepDeepPagesInOrder) {
    settings.sqliteSync = SqliteSync::Normal;
    std::vector<std::string> guids;
    for (int i = 0; i < 1600; ++i) guids.push_back("p" + std::to_string(i));
    for (int i = 0; i < 1600; i += 3) guids.push_back("p" + std::to_string(i));
    for (int i = 0; i < 40; ++i) guids.push_back("p" + std::to_string(1590 + i % 5));
    std::vector<std::string> order;  // newest first: the writer stores in queue order
    for (const std::string& guid : guids) {
        if (const auto at = std::find(order.begin(), order.end(), guid); at != order.end()) order.erase(at);
        order.insert(order.begin(), guid);
    }
    SqliteStorage storage(path, settings);
    std::latch stored(static_cast<std::ptrdiff_t>(guids.size()));
    std::atomic<int> failed = 0;
    for (const std::string& guid : guids) {
        storage.storeLater(game(guid, 2), [&](std::exception_ptr error, const Statistics&) {
            failed += error != nullptr;
            stored.count_down();
        });
    }
    stored.wait();
    ASSERT_EQ(failed, 0);
    for (const int64_t skip : {0, 511, 512, 900, 1023, 1024, 1500, 1590, 1599, 1600}) {
        SCOPED_TRACE(skip);
        std::vector<std::string> got;
        for (const PlayerEntry& p : storage.newestPlayers(skip, 20)) got.push_back(p.userGuid);
        const auto from = order.begin() + std::min<int64_t>(skip, static_cast<int64_t>(order.size()));
        EXPECT_EQ(got, std::vector<std::string>(from, from + std::min<std::ptrdiff_t>(20, order.end() - from)));
    }
}

// New players who play again at once: most of both games land in one
// batch, where the first is not yet a row when the second replaces it.
TEST_F(SqliteStorageTest, ANewPlayerPlayingTwiceInOneBatchKeepsOneRowWithTheNewerGame) {
    settings.sqliteSync = SqliteSync::Normal;
    constexpr int PLAYERS = 300;
    SqliteStorage storage(path, settings);
    std::latch stored(2 * PLAYERS);
    std::atomic<int> failed = 0;
    auto done = [&](std::exception_ptr error, const Statistics&) {
        failed += error != nullptr;
        stored.count_down();
    };
    for (int i = 0; i < PLAYERS; ++i) {
        storage.storeLater(game("n" + std::to_string(i), 2, "ab"), done);
        storage.storeLater(game("n" + std::to_string(i), 3, "cd"), done);
    }
    stored.wait();
    ASSERT_EQ(failed, 0);
    const std::vector<PlayerEntry> page = storage.newestPlayers(0, PLAYERS + 10);
    ASSERT_EQ(page.size(), size_t{PLAYERS});
    for (int i = 0; i < PLAYERS; ++i) {
        EXPECT_EQ(page[static_cast<size_t>(i)].userGuid, "n" + std::to_string(PLAYERS - 1 - i));
        EXPECT_EQ(page[static_cast<size_t>(i)].actions, "cd");
    }
    EXPECT_EQ(storage.newestPlayers(PLAYERS - 1, 5).size(), 1u);  // a deep page from the bucket counts
}

std::vector<std::string> guidsOf(const std::vector<PlayerEntry>& page) {
    std::vector<std::string> guids;
    for (const PlayerEntry& p : page) guids.push_back(p.userGuid);
    return guids;
}

// A database from before the writer kept the players' newest game ids
// itself: its players keep their places, and one who plays again moves to
// the top instead of appearing twice.
TEST_F(SqliteStorageTest, UpgradesTheNewestGamesFromTheIndexedSchema) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const char* old = R"sql(
CREATE TABLE games (id INTEGER PRIMARY KEY, user_guid TEXT NOT NULL, username TEXT NOT NULL, actions TEXT NOT NULL,
    live_days INTEGER NOT NULL, live_players INTEGER NOT NULL,
    stored_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')));
CREATE TABLE newest_games (game_id INTEGER PRIMARY KEY, user_guid TEXT NOT NULL UNIQUE, username TEXT NOT NULL,
    actions TEXT NOT NULL);
CREATE TABLE statistics (id INTEGER PRIMARY KEY CHECK (id = 1), players INTEGER NOT NULL, survivors INTEGER NOT NULL,
    live_days_sum INTEGER NOT NULL, chiefs INTEGER NOT NULL, newest_players INTEGER NOT NULL DEFAULT 0);
CREATE TABLE newest_buckets (bucket INTEGER PRIMARY KEY, players INTEGER NOT NULL);
INSERT INTO games (id, user_guid, username, actions, live_days, live_players) VALUES
    (1, 'a', 'x', 'ab', 3, 1), (2, 'b', 'x', 'ab', 3, 1), (3, 'a', 'x', 'cc', 3, 1), (4, 'c', 'x', 'ab', 3, 1);
INSERT INTO newest_games VALUES (2, 'b', 'x', 'ab'), (3, 'a', 'x', 'cc'), (4, 'c', 'x', 'ab');
INSERT INTO statistics VALUES (1, 4, 0, 12, 0, 3);
INSERT INTO newest_buckets VALUES (0, 3);
PRAGMA user_version = 3;
)sql";
    ASSERT_EQ(sqlite3_exec(db, old, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);

    SqliteStorage storage(path, settings);
    EXPECT_EQ(guidsOf(storage.newestPlayers(0, 10)), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(storage.store(game("b", 2)).players, 5);
    storage.store(game("d", 2));
    EXPECT_EQ(guidsOf(storage.newestPlayers(0, 10)), (std::vector<std::string>{"d", "b", "c", "a"}));
    EXPECT_EQ(guidsOf(storage.newestPlayers(3, 10)), (std::vector<std::string>{"a"}));
}

// The writer knows which players have a game; games another program
// stored in the same file must not make it store a player's game as a
// first one.
TEST_F(SqliteStorageTest, PlayersStoredByAnotherWriterStayUnique) {
    settings.sqliteSync = SqliteSync::Normal;
    SqliteStorage first(path, settings);
    first.store(game("a", 1));
    {
        SqliteStorage second(path, settings);
        second.store(game("b", 1));
        second.store(game("a", 1));
    }
    first.store(game("b", 2));
    first.store(game("c", 2));
    EXPECT_EQ(guidsOf(first.newestPlayers(0, 10)), (std::vector<std::string>{"c", "b", "a"}));
}

// The writer copies the log into the database itself, after answering a
// batch: the log must still be restarted instead of growing with every game.
TEST_F(SqliteStorageTest, TheLogStaysBoundedWhileGamesAreStored) {
    settings.sqliteSync = SqliteSync::Normal;
    SqliteStorage storage(path, settings);
    const std::string longActions(2000, 'a');  // about a page a game
    for (int i = 0; i < 3000; ++i) storage.store(game("p" + std::to_string(i), 2, longActions));
    EXPECT_LT(std::filesystem::file_size(path + "-wal"), uintmax_t{8} << 20);
    EXPECT_EQ(storage.newestPlayers(2999, 5).size(), 1u);
}

TEST_F(SqliteStorageTest, RefusesADatabaseFromANewerProgram) {
    { SqliteStorage storage(path, settings); }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    try {
        SqliteStorage storage(path, settings);
        ADD_FAILURE() << "opened";
    } catch (const StorageError& e) {
        EXPECT_NE(std::string(e.what()).find("schema version 99"), std::string::npos) << e.what();
    }
}

// Games stored together in one transaction still get the statistics as of
// each of them: the counts the callers see are 1..N, each once.
TEST_F(SqliteStorageTest, GroupedWritesEachSeeTheirOwnCount) {
    SqliteStorage storage(path, settings);
    constexpr int THREADS = 8;
    constexpr int EACH = 40;
    std::vector<std::vector<int64_t>> seen(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < EACH; ++i) seen[t].push_back(storage.store(game(std::to_string(t * EACH + i), 1)).players);
        });
    }
    for (std::thread& t : threads) t.join();
    std::vector<int64_t> all;
    for (const auto& s : seen) all.insert(all.end(), s.begin(), s.end());
    std::sort(all.begin(), all.end());
    std::vector<int64_t> expected(THREADS * EACH);
    for (size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<int64_t>(i) + 1;
    EXPECT_EQ(all, expected);
}

}  // namespace
}  // namespace leaderboard
