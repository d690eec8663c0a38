// The service on a SQLite file that is not what it should be: cut short,
// empty, missing, or refusing every game stored.

#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "Fixture.hpp"

namespace leaderboard::testing {
namespace {

class SqliteFileTest : public ::testing::Test {
protected:
    SqliteFileTest() : f(Backend::Sqlite) {}

    std::string path() const { return f.database.substr(7); }

    // Runs SQL on the service's file from another connection.
    void exec(const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path().c_str(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 5000);
        char* error = nullptr;
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }

    ServiceFixture f;
};

// Fetches keep working while no game can be stored: /healthz must follow
// the games stored, not a write that stores nothing.
TEST_F(SqliteFileTest, HealthzFollowsTheLastGameStored) {
    f.start();
    f.store(Game{"before", "before", "ab", 3, 1});
    exec("CREATE TRIGGER planted BEFORE INSERT ON games BEGIN SELECT RAISE(ABORT, 'planted fault'); END");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(submit(f.port(), Game{"during-" + std::to_string(i), "during", "ab", 3, 1}.fields()).status, 503);
        const HttpAnswer health = healthz(f.port());
        EXPECT_EQ(health.status, 503) << health.body;
        EXPECT_EQ(health.json().at("storage").at("ok"), false);
    }
    EXPECT_EQ(fetch(f.port()).status, 200);
    exec("DROP TRIGGER planted");
    EXPECT_EQ(healthz(f.port()).status, 503) << "healthy again before a game was stored";
    f.store(Game{"after", "after", "ab", 3, 1});
    EXPECT_EQ(healthz(f.port()).status, 200);
    const std::string log = f.service().log();
    EXPECT_NE(log.find("storage failed: "), std::string::npos) << log;
}

// A file whose last page is cut off starts no service, and the log says why.
TEST_F(SqliteFileTest, AFileCutShortIsRefusedAtStart) {
    f.start();
    f.store(Game{"kept", "kept", "ab", 3, 1});
    ASSERT_EQ(f.service().stop(), 0);
    const auto size = std::filesystem::file_size(path());
    std::filesystem::resize_file(path(), size - 100);
    try {
        f.start();
        ADD_FAILURE() << "the service started on a file cut short";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("is cut short"), std::string::npos) << e.what();
    }
}

// A new database is said to be one, so that a wrong path or a lost file
// does not pass for an empty leaderboard.
TEST_F(SqliteFileTest, ANewDatabaseIsAnnounced) {
    const struct {
        const char* what;
        bool emptyFile;
        const char* said;
    } cases[] = {
        {"no file", false, "no database at "},
        {"an empty file", true, " is an empty file: making a new database in it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(path());
        if (c.emptyFile) std::ofstream(path()).flush();
        f.start();
        EXPECT_NE(f.service().log().find(c.said), std::string::npos) << f.service().log();
        f.store(Game{"new", "new", "ab", 3, 1});
        ASSERT_EQ(f.service().stop(), 0);
    }
}

// Each player's newest game is read at start, before the port is said to
// be ready, not by the first submit.
TEST_F(SqliteFileTest, PlayersNewestGamesAreReadBeforeThePortIsReady) {
    f.start();
    for (const char* guid : {"p1", "p2", "p1"}) f.store(Game{guid, "name", "ab", 3, 1});
    ASSERT_EQ(f.service().stop(), 0);
    f.start();
    const std::string log = f.service().log();
    const size_t read = log.find("storage: the newest games of 2 players read in ");
    ASSERT_NE(read, std::string::npos) << log;
    EXPECT_LT(read, log.find("listening on ")) << log;
}

}  // namespace
}  // namespace leaderboard::testing
