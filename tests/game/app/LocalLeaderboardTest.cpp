// The game's own leaderboard, started on demand: with the real service on a
// free loopback port standing for the default address.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ChildProcess.hpp"
#include "RawHttpServer.hpp"
#include "game/app/LocalLeaderboard.hpp"

namespace {

using app::HealthAnswer;
using app::LocalLeaderboard;
using ::testing::HasSubstr;
using test_support::TempDir;

// HOST:PORT where nothing listens (a port just given up by a server).
std::string freeHost() {
    test_support::RawHttpServer closed([](const test_support::RawRequest&) { return test_support::RawResponse{}; });
    const std::string url = closed.url("");
    // A plan takes a bare HOST:PORT, so the scheme is cut off.
    return url.substr(std::string("http://").size());
}

// A file that cannot be opened gives an empty text, not an error, so a missing log shows up as a
// failed match in the caller.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

LocalLeaderboard::Plan planFor(const std::string& host, const std::filesystem::path& data) {
    LocalLeaderboard::Plan plan;
    // Equal hosts are one of the conditions for starting a service, so this plan is ready to start
    // one and a test only changes the field it is about.
    plan.host = plan.defaultHost = host;
    plan.program = KALDORA_LEADERBOARD_BINARY;
    plan.dataFolder = data;
    return plan;
}

TEST(LocalLeaderboard, StartsTheServiceWhenNobodyAnswersAndStopsItAtTheEnd) {
    TempDir dir;
    const LocalLeaderboard::Plan plan = planFor(freeHost(), dir.path / "data");
    std::ostringstream notes;
    auto service = LocalLeaderboard::startIfNeeded(plan, notes);
    ASSERT_NE(service, nullptr) << notes.str();
    EXPECT_EQ(notes.str(), "");
    // The probe follows at once, with no waiting or retrying here, so startIfNeeded may return
    // only when the service already answers.
    EXPECT_EQ(app::probeHealth(plan.host, std::chrono::seconds(5)), HealthAnswer::Healthy) << "ready on return";
    EXPECT_TRUE(std::filesystem::exists(plan.dataFolder / "leaderboard.db")) << "SQLite in the data folder";

    // The returned object owns the running service, and destroying it must wait until the port is
    // closed, since the next probe expects nobody there. The log is read after that, when the stop
    // has been written.
    service.reset();
    EXPECT_EQ(app::probeHealth(plan.host, std::chrono::seconds(5)), HealthAnswer::NobodyThere);
    EXPECT_THAT(readFile(plan.dataFolder / "leaderboard.log"), HasSubstr("stopped")) << "a clean stop on SIGTERM";
}

TEST(LocalLeaderboard, OfflinePlayAnotherHostOrARunningServiceStartNothing) {
    // Only the health path gets a 200, so a probe of another path would not take this server for a
    // healthy service.
    test_support::RawHttpServer running([](const test_support::RawRequest& r) {
        return test_support::RawResponse{r.target == "/healthz" ? 200 : 404, {}, R"({"status":"ok"})", true};
    });
    const std::string runningHost = running.url("").substr(std::string("http://").size());
    struct Case {
        const char* what;
        std::string host;
        std::string defaultHost;
        bool offline;
    };
    const std::string nobody = freeHost();
    // Each case leaves one reason not to start. Nobody listens in the first two, so only the
    // offline flag or the differing default host holds the service back; in the third the hosts
    // match and the answer itself does.
    const Case cases[] = {
        {"offline", nobody, nobody, true},
        {"another host", freeHost(), nobody, false},
        {"a service already answering", runningHost, runningHost, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        LocalLeaderboard::Plan plan = planFor(c.host, dir.path / "data");
        plan.defaultHost = c.defaultHost;
        plan.offline = c.offline;
        std::ostringstream notes;
        EXPECT_EQ(LocalLeaderboard::startIfNeeded(plan, notes), nullptr);
        EXPECT_EQ(notes.str(), "");
        // A service that was started leaves its log under this name, as the test above reads it,
        // so a missing log shows that no process ran even briefly.
        EXPECT_FALSE(std::filesystem::exists(plan.dataFolder / "leaderboard.log")) << "no service was started";
    }
    // Only the third case points at this server, and a single healthy answer must settle the
    // matter without further polling.
    ASSERT_EQ(running.received().size(), 1u) << "one look at the running service";
    EXPECT_EQ(running.received()[0].target, "/healthz");
}

TEST(LocalLeaderboard, AServiceThatIsMissingOrEndsAtOnceLeavesTheGameWithoutOne) {
    // The first path cannot be run at all. The second is a program that starts and ends at once
    // with a failure, so it never becomes ready and the note sends the reader elsewhere for
    // details.
    const struct {
        const char* program;
        const char* note;
    } cases[] = {
        {"/nonexistent/kaldora-leaderboard", "no kaldora-leaderboard is installed beside this program"},
        {"/bin/false", "is not ready; see "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        TempDir dir;
        LocalLeaderboard::Plan plan = planFor(freeHost(), dir.path / "data");
        plan.program = c.program;
        std::ostringstream notes;
        // A failed start is reported as null plus a note, not as an exception, so the game can go
        // on without a service.
        EXPECT_EQ(LocalLeaderboard::startIfNeeded(plan, notes), nullptr);
        EXPECT_THAT(notes.str(), HasSubstr(c.note));
    }
}

}  // namespace
