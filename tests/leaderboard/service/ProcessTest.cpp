// How the service process behaves as a process: its stop, its command
// line.

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include "Fixture.hpp"
#include "TcpStates.hpp"

namespace leaderboard::testing {
namespace {

// Holds a SQLite fixture that is not yet started: each test decides when the service runs, or
// starts the binary itself with its own arguments.
class ProcessTest : public ::testing::Test {
protected:
    ProcessTest() : f(Backend::Sqlite) {}
    ServiceFixture f;
};

// Uses a raw socket so that one request can be cut in two, with SIGTERM sent between the parts.
// The service must still take the rest, answer 200, exit with 0 and have the game in its database.
TEST_F(ProcessTest, SigtermLetsTheRequestInFlightFinishThenStops) {
    f.start();
    const std::string request =
        requestText("POST", SUBMIT, formEncode(Game{"inflight", "name", "ab", 2, 1}.fields()),
                    {"Content-Type: application/x-www-form-urlencoded"});
    // All but the last 10 bytes: the headers are through and the service is left waiting for the
    // end of the form body.
    const size_t half = request.size() - 10;
    const int fd = connectTo(f.port());
    ASSERT_GE(fd, 0);
    ASSERT_EQ(send(fd, request.data(), half, MSG_NOSIGNAL), static_cast<ssize_t>(half));
    // Without this wait the signal could come before the service had read anything, and no request
    // would be in flight.
    ASSERT_TRUE(test_support::waitUntilServerHasRead(fd, f.port())) << "the service never read the first part";
    f.service().signal(SIGTERM);
    // The log line proves that the stop has begun, so the remaining bytes arrive during it and not
    // before.
    ASSERT_TRUE(f.service().waitForLog("stopping on SIGTERM")) << f.service().log();
    ASSERT_EQ(send(fd, request.data() + half, request.size() - half, MSG_NOSIGNAL),
              static_cast<ssize_t>(request.size() - half));
    // Read until recv returns 0, when the service closes the connection, or fails; the answer may
    // come in several pieces.
    std::string answer;
    char buffer[1024];
    ssize_t n = 0;
    while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, static_cast<size_t>(n));
    close(fd);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 OK")) << answer;
    EXPECT_EQ(f.service().wait(), 0);
    EXPECT_NE(f.service().log().find("stopped"), std::string::npos);

    // A second run on the same database shows that the game was stored, not merely acknowledged.
    f.start();
    EXPECT_EQ(f.storedGames(), 1);
}

// The service's stderr is a pipe that nobody reads once the port is
// known: requests must still be answered, and SIGTERM still obeyed.
TEST_F(ProcessTest, AStalledLogReaderStopsNeitherRequestsNorTheStop) {
    // The shell joins stderr to stdout, then exec replaces it with the service ("$0" is the
    // binary, "$@" its arguments), so the SIGTERM below reaches the service and not a shell around
    // it.
    test_support::Child child({"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", serviceBinary(), "--listen", "127.0.0.1:0",
                               "--db", f.database, "--threads", "2", "--healthz-limit", "0"},
                              test_support::environmentWith({{"KALDORA_WORD_LIST", f.folder + "/words.json"}}));
    const auto listening = child.waitForLineWith("listening on", test_support::in(std::chrono::seconds(60)));
    ASSERT_TRUE(listening);
    const int port = std::stoi(listening->substr(listening->rfind(':') + 1));
    // 20,000 request lines, some 1.5 MB: far past what the pipe holds.
    constexpr int CONNECTIONS = 20;  // each under the keep-alive maximum of 1000
    constexpr int BATCHES = 10;
    constexpr int PER_BATCH = 100;
    std::string batch;
    // The 100 requests go out in one write without waiting for answers; all 100 answers are then
    // read before the next batch.
    for (int i = 0; i < PER_BATCH; ++i) batch += "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n";
    size_t answered = 0;
    for (int c = 0; c < CONNECTIONS; ++c) {
        const int fd = connectTo(port);
        ASSERT_GE(fd, 0);
        for (int b = 0; b < BATCHES; ++b) {
            ASSERT_TRUE(sendAll(fd, batch));
            const size_t got = readAnswers(fd, PER_BATCH).size();
            answered += got;
            if (got < PER_BATCH) break;  // the service stopped answering
        }
        close(fd);
    }
    // 20 * 10 * 100 = 20,000. A batch cut short above ends its connection's loop and shows up here
    // as a smaller sum.
    ASSERT_EQ(answered, size_t{CONNECTIONS * BATCHES * PER_BATCH});
    child.signal(SIGTERM);
    // A service stuck writing to the full pipe would never exit; the deadline turns that into a
    // failed test instead of a hang.
    const auto status = child.waitForExit(test_support::in(std::chrono::seconds(30)));
    ASSERT_TRUE(status) << "SIGTERM was not obeyed";
    EXPECT_EQ(test_support::exitCode(*status), 0);
}

// Runs the binary to its end with various settings and tells two failures apart by exit code: 2
// for a setting it cannot read, 1 for a start that fails with readable settings.
TEST_F(ProcessTest, HelpAndBadSettings) {
    const ProgramRun help = runLogged({serviceBinary(), "--help"}, f.folder + "/help.out");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("--listen HOST:PORT"), std::string::npos) << help.output;

    const ProgramRun bad = runLogged({serviceBinary(), "--threads", "many"}, f.folder + "/bad.out");
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.output.find("--threads"), std::string::npos) << bad.output;

    // No arguments here, so the bad value can come only from the environment; it must end as a bad
    // option does.
    const ProgramRun badEnv =
        runLogged({serviceBinary()}, f.folder + "/env.out", {{"KALDORA_LEADERBOARD_LISTEN", "nowhere"}});
    EXPECT_EQ(badEnv.exitCode, 2);

    // A port in use is a failure to start, said as such, before any
    // database is opened (or created, or upgraded).
    LeaderboardProcess& running = f.start();
    // In a folder that does not exist yet, so that its absence afterwards shows the second process
    // never got as far as creating its storage.
    const std::string other = f.folder + "/other/leaderboard.db";
    const ProgramRun taken = runLogged(
        {serviceBinary(), "--listen", "127.0.0.1:" + std::to_string(running.port()), "--db", "sqlite:" + other},
        f.folder + "/taken.out", {{"KALDORA_WORD_LIST", f.folder + "/words.json"}});
    EXPECT_EQ(taken.exitCode, 1);
    EXPECT_NE(taken.output.find("cannot listen"), std::string::npos) << taken.output;
    EXPECT_FALSE(std::filesystem::exists(f.folder + "/other")) << "the storage was opened before the port was bound";

    // The port is free and the database is the fixture's own, which leaves the missing word list
    // as the reason to fail.
    const ProgramRun badWords = runLogged({serviceBinary(), "--listen", "127.0.0.1:0", "--db", f.database},
                                         f.folder + "/words.out", {{"KALDORA_WORD_LIST", f.folder + "/missing.json"}});
    EXPECT_EQ(badWords.exitCode, 1);
    EXPECT_NE(badWords.output.find("word list"), std::string::npos) << badWords.output;
}

}  // namespace
}  // namespace leaderboard::testing
