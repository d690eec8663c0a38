#include "leaderboard/Settings.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

namespace leaderboard {
namespace {

class SettingsTest : public ::testing::Test {
protected:
    Settings parse(std::vector<const char*> args) const {
        const std::map<std::string, std::string>& vars = env;
        return parseSettings(args, [&vars](const char* name) -> const char* {
            const auto it = vars.find(name);
            return it == vars.end() ? nullptr : it->second.c_str();
        });
    }

    std::string error(std::vector<const char*> args) const {
        try {
            parse(std::move(args));
            return "";
        } catch (const SettingsError& e) {
            return e.what();
        }
    }

    std::map<std::string, std::string> env{{"HOME", "/home/cave"}};
};

TEST_F(SettingsTest, DefaultsListenLocallyOnSqliteInTheDataFolder) {
    const Settings s = parse({});
    EXPECT_EQ(s.listenHost, "127.0.0.1");
    EXPECT_EQ(s.listenPort, 8080);
    EXPECT_EQ(s.database, "sqlite:/home/cave/.local/share/kaldora/leaderboard.db");
    EXPECT_EQ(s.sqliteSync, SqliteSync::Full);
    EXPECT_GT(s.limits.submitPerMinute, 0);
    EXPECT_TRUE(s.trustedProxies.empty());
}

TEST_F(SettingsTest, DataFolderComesFromKaldoraThenXdgThenHome) {
    const struct {
        std::map<std::string, std::string> vars;
        const char* database;
    } cases[] = {
        {{{"HOME", "/h"}}, "sqlite:/h/.local/share/kaldora/leaderboard.db"},
        {{{"HOME", "/h"}, {"XDG_DATA_HOME", "/x"}}, "sqlite:/x/kaldora/leaderboard.db"},
        {{{"HOME", "/h"}, {"XDG_DATA_HOME", "relative"}}, "sqlite:/h/.local/share/kaldora/leaderboard.db"},
        {{{"HOME", "/h"}, {"XDG_DATA_HOME", "/x"}, {"KALDORA_DATA_DIR", "/k"}}, "sqlite:/k/leaderboard.db"},
    };
    for (const auto& c : cases) {
        env = c.vars;
        EXPECT_EQ(parse({}).database, c.database);
    }
    env.clear();  // no HOME either: the home folder from the password database
    EXPECT_THAT(parse({}).database, ::testing::EndsWith("/.local/share/kaldora/leaderboard.db"));
    EXPECT_EQ(parse({"--db", "sqlite:/tmp/x.db"}).database, "sqlite:/tmp/x.db");
}

TEST_F(SettingsTest, FlagBeatsEnvironmentBeatsDefault) {
    env["KALDORA_LEADERBOARD_THREADS"] = "12";
    env["KALDORA_LEADERBOARD_SUBMIT_LIMIT"] = "0";
    EXPECT_EQ(parse({}).threads, 12);
    EXPECT_EQ(parse({}).limits.submitPerMinute, 0);
    EXPECT_EQ(parse({"--threads", "20"}).threads, 20);
    EXPECT_EQ(parse({"--threads=21"}).threads, 21);
}

// A thread waits for each PostgreSQL statement, never for SQLite's disk.
TEST_F(SettingsTest, DefaultThreadsAreOnePerCoreAndWithPostgresqlOnePerConnection) {
    const int cores = std::max(2, static_cast<int>(std::thread::hardware_concurrency()));
    const char* pg = "postgresql://u@h/db";
    EXPECT_EQ(parse({"--db", "sqlite:/tmp/x.db", "--pg-connections", "500"}).threads, cores);
    EXPECT_EQ(parse({"--db", pg, "--pg-connections", "500"}).threads, 500);
    EXPECT_EQ(parse({"--db", pg, "--pg-connections", "1"}).threads, cores);
    EXPECT_EQ(parse({"--db", pg, "--pg-connections", "500", "--threads", "3"}).threads, 3);
}

TEST_F(SettingsTest, ReadsEveryKindOfValue) {
    const Settings s = parse({"--listen", "[::1]:0", "--db", "postgresql://u@h/db", "--sqlite-sync", "normal",
                              "--trusted-proxy", "10.0.0.1,::1", "--max-body", "4096", "--fetch-limit", "7",
                              "--read-timeout", "3", "--max-header", "16384", "--max-connections", "9",
                              "--backlog", "77", "--help"});
    EXPECT_EQ(s.listenHost, "::1");
    EXPECT_EQ(s.listenPort, 0);
    EXPECT_EQ(s.database, "postgresql://u@h/db");
    EXPECT_EQ(s.sqliteSync, SqliteSync::Normal);
    EXPECT_EQ(s.trustedProxies, (std::vector<std::string>{"10.0.0.1", "::1"}));
    EXPECT_EQ(s.maxBodyBytes, 4096u);
    EXPECT_EQ(s.limits.fetchPerMinute, 7);
    EXPECT_EQ(s.readTimeoutSeconds, 3);
    EXPECT_EQ(s.maxHeaderBytes, 16384u);
    EXPECT_EQ(s.maxConnections, 9);
    EXPECT_EQ(s.listenBacklog, 77);
    EXPECT_TRUE(s.help);
}

TEST_F(SettingsTest, RefusesBadValuesNamingWhereTheyCameFrom) {
    const struct {
        std::vector<const char*> args;
        const char* names;
    } cases[] = {
        {{"--listen", "8080"}, "--listen"},
        {{"--listen", "example.org:80"}, "--listen"},
        {{"--listen", "127.0.0.1:65536"}, "--listen"},
        {{"--db", "mysql://x"}, "--db"},
        {{"--db", "sqlite:"}, "--db"},
        {{"--threads", "1"}, "--threads"},
        {{"--threads", "ten"}, "--threads"},
        {{"--threads"}, "--threads needs a value"},
        {{"--sqlite-sync", "off"}, "--sqlite-sync"},
        {{"--trusted-proxy", "proxy.local"}, "--trusted-proxy"},
        {{"--submit-limit", "-1"}, "--submit-limit"},
        {{"--max-header", "100"}, "--max-header"},
        {{"--max-connections", "0"}, "--max-connections"},
        {{"--backlog", "many"}, "--backlog"},
        {{"--help=yes"}, "--help takes no value"},
        {{"--frobnicate"}, "unknown option \"--frobnicate\""},
        {{"positional"}, "unknown option"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names);
        EXPECT_NE(error(c.args).find(c.names), std::string::npos) << error(c.args);
    }
    env["KALDORA_LEADERBOARD_THREADS"] = "lots";
    EXPECT_NE(error({}).find("KALDORA_LEADERBOARD_THREADS"), std::string::npos);
}

TEST_F(SettingsTest, HelpListsEveryFlagWithItsVariableAndDefault) {
    const std::string help = helpText([](const char* name) -> const char* {
        return std::string(name) == "KALDORA_DATA_DIR" ? "/data" : nullptr;
    });
    for (const char* expected : {"--listen HOST:PORT", "KALDORA_LEADERBOARD_LISTEN", "[default: 127.0.0.1:8080]", "--db URL",
                                 "[default: sqlite:/data/leaderboard.db]", "--threads N", "--sqlite-sync", "--fetch-limit",
                                 "--submit-limit", "--healthz-limit", "--max-body", "--read-timeout", "--write-timeout",
                                 "--trusted-proxy", "--keep-alive-max", "--pg-connections", "--max-header", "--max-connections",
                                 "--backlog", "--help", "KALDORA_WORD_LIST"}) {
        EXPECT_NE(help.find(expected), std::string::npos) << expected;
    }
}

// nginx must close an idle upstream connection before the service does, or
// it may send a request on a connection the service is closing.
TEST_F(SettingsTest, IdleConnectionsOutlastTheShippedNginxUpstreamKeepAlive) {
    std::ifstream conf(KALDORA_SOURCE_DIR "/deploy/nginx.conf");
    ASSERT_TRUE(conf) << "deploy/nginx.conf is missing";
    std::stringstream text;
    text << conf.rdbuf();
    const std::string all = text.str();
    const size_t upstream = all.find("upstream kaldora_leaderboard {");
    ASSERT_NE(upstream, std::string::npos);
    const std::string block = all.substr(upstream, all.find('}', upstream) - upstream);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(block, m, std::regex(R"(keepalive_timeout\s+(\d+)s;)"))) << block;
    EXPECT_LT(std::stoi(m[1]), parse({}).keepAliveTimeoutSeconds);
}

}  // namespace
}  // namespace leaderboard
