// /healthz on PostgreSQL while every stored game fails.

#include <libpq-fe.h>

#include <atomic>
#include <thread>

#include "Fixture.hpp"

namespace leaderboard::testing {
namespace {

class PgHealthTest : public ::testing::TestWithParam<Backend> {
protected:
    PgHealthTest() : f(GetParam()) {}

    // Runs SQL on the service's database from a connection of the test's.
    void exec(const std::string& sql) {
        PGconn* db = PQconnectdb(f.database.c_str());
        ASSERT_EQ(PQstatus(db), CONNECTION_OK) << PQerrorMessage(db);
        PGresult* r = PQexec(db, sql.c_str());
        EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(db);
        PQclear(r);
        PQfinish(db);
    }

    ServiceFixture f;
};

// A write that changes nothing still works, so it proves nothing about
// stored games; /healthz must say 503 from the first failed submit on (not
// a second later, when its last answer would be renewed) until a game is
// stored again.
TEST_P(PgHealthTest, HealthzFollowsTheLastGameStored) {
    f.start();
    f.store(Game{"before", "before", "ab", 3, 1});
    ASSERT_EQ(healthz(f.port()).status, 200);
    exec("CREATE FUNCTION planted() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'planted fault'; END $$;"
         "CREATE TRIGGER planted BEFORE INSERT ON games FOR EACH ROW EXECUTE FUNCTION planted()");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(submit(f.port(), Game{"during-" + std::to_string(i), "during", "ab", 3, 1}.fields()).status, 503);
        const HttpAnswer health = healthz(f.port());
        EXPECT_EQ(health.status, 503) << health.body;
    }
    exec("DROP TRIGGER planted ON games");
    f.store(Game{"after", "after", "ab", 3, 1});
    const HttpAnswer health = healthz(f.port());
    EXPECT_EQ(health.status, 200) << health.body;
    EXPECT_EQ(health.json().at("storage").at("games"), 2);
}

// While other callers keep /healthz checking, an answer after a game this
// instance acknowledged must count it: a check that began before the game
// was stored is no answer to a call made after.
TEST_P(PgHealthTest, HealthzCountsEveryAcknowledgedGameWhileOthersCheck) {
    f.start();
    std::atomic<bool> done = false;
    std::vector<std::thread> flood;
    for (int t = 0; t < 4; ++t) {
        flood.emplace_back([&] {
            while (!done) healthz(f.port());
        });
    }
    std::vector<int64_t> behind;  // games counted short, by how many
    constexpr int GAMES = 60;
    for (int i = 1; i <= GAMES; ++i) {
        f.store(Game{"g-" + std::to_string(i), "g", "ab", 3, 1});
        const int64_t counted = f.storedGames();
        if (counted < i) behind.push_back(i - counted);
    }
    done = true;
    for (std::thread& t : flood) t.join();
    EXPECT_EQ(behind, std::vector<int64_t>{});
}

INSTANTIATE_TEST_SUITE_P(Postgres, PgHealthTest, ::testing::Values(Backend::Postgres), backendName);

}  // namespace
}  // namespace leaderboard::testing
