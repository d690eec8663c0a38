// The service exposed without a proxy: clients that send slowly, far too
// much, or nothing at all for a while.

#include <poll.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "Fixture.hpp"
#include "TcpStates.hpp"

namespace leaderboard::testing {
namespace {

using Clock = std::chrono::steady_clock;

class ExposureTest : public ::testing::Test {
protected:
    ExposureTest() : f(Backend::Sqlite) {}

    static void closeAll(const std::vector<int>& sockets) {
        for (const int fd : sockets) close(fd);
    }

    // True when the service has closed the socket (end of stream or reset).
    static bool closedByPeer(int fd) {
        char byte;
        const ssize_t n = recv(fd, &byte, 1, MSG_DONTWAIT);
        return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }

    ServiceFixture f;
};

// Each trickler sends one byte of a request every 200 ms: never idle long
// enough for a per-read time-out, so only a deadline for the whole request
// ends it. Meanwhile they must not slow anyone else down.
TEST_F(ExposureTest, ClientsThatTrickleBytesNeitherHoldTheServiceNorStayForever) {
    constexpr int TRICKLERS = 300;
    // All from 127.0.0.1, so beyond one address's share of connections.
    f.start({"--read-timeout", "3", "--threads", "4", "--max-connections-per-address", "0"});
    std::vector<int> sockets;
    for (int i = 0; i < TRICKLERS; ++i) {
        const int fd = connectTo(f.port());
        ASSERT_GE(fd, 0);
        sockets.push_back(fd);
    }
    std::atomic<bool> done = false;
    std::atomic<int> rounds = 0;
    std::thread trickle([&] {
        const std::string request = std::string("POST ") + SUBMIT + " HTTP/1.1\r\nHost: x\r\nX-Padding: " +
                                    std::string(200, 'p');
        for (size_t i = 0; !done && i < request.size(); ++i) {
            for (const int fd : sockets) send(fd, &request[i], 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            ++rounds;
            rounds.notify_all();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the trickle itself
        }
    });
    rounds.wait(0);
    // Every trickler holds a connection of the service, in the middle of a request.
    ASSERT_TRUE(test_support::waitUntilServerHasRead(sockets, f.port())) << "the service did not take every trickler";
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        const HttpAnswer health = healthz(f.port());
        EXPECT_EQ(health.status, 200) << health.body;
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(1)) << "healthz waited behind the tricklers";
    }
    // The deadline is 3 s from the first byte; give it 10.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    size_t closed = 0;
    while (Clock::now() < deadline) {
        closed = static_cast<size_t>(std::count_if(sockets.begin(), sockets.end(), closedByPeer));
        if (closed == sockets.size()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    done = true;
    trickle.join();
    closeAll(sockets);
    EXPECT_EQ(closed, sockets.size()) << "connections still open past the request deadline";
}

// Connections from 127.0.0.2 that only wait, some after a request, some
// without ever sending one: they fill the table, and a client from
// 127.0.0.1 must still get its answers, as the one idle longest makes room.
TEST_F(ExposureTest, IdleConnectionsOfOneAddressMakeRoomForAnotherClient) {
    f.start({"--max-connections", "16", "--threads", "2"});
    std::vector<int> sockets;
    for (int i = 0; i < 40; ++i) {
        const int fd = connectFrom("127.0.0.2", f.port());
        ASSERT_GE(fd, 0);
        sockets.push_back(fd);
        if (i % 2 == 0) continue;  // silent
        ASSERT_TRUE(sendAll(fd, "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n"));
        readAnswers(fd, 1);
    }
    for (int i = 0; i < 5; ++i) {
        const HttpAnswer health = healthz(f.port());
        EXPECT_EQ(health.status, 200) << "a new client was locked out";
    }
    closeAll(sockets);
}

// Past its share, an address's newest connections are closed at once; its
// first ones and other clients are served.
TEST_F(ExposureTest, OneAddressGetsItsShareOfConnections) {
    f.start({"--max-connections-per-address", "8", "--threads", "2"});
    std::vector<int> sockets;
    for (int i = 0; i < 20; ++i) {
        const int fd = connectFrom("127.0.0.2", f.port());
        ASSERT_GE(fd, 0);
        sockets.push_back(fd);
    }
    // The newest ones are closed as they are accepted, after the first eight.
    const auto giveUp = Clock::now() + std::chrono::seconds(10);
    while (!std::all_of(sockets.begin() + 8, sockets.end(), closedByPeer) && Clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::vector<bool> closed;
    for (const int fd : sockets) closed.push_back(closedByPeer(fd));
    EXPECT_EQ(std::vector<bool>(closed.begin(), closed.begin() + 8), std::vector<bool>(8, false));
    EXPECT_EQ(std::vector<bool>(closed.begin() + 8, closed.end()), std::vector<bool>(12, true));
    ASSERT_TRUE(sendAll(sockets[0], "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_EQ(readAnswers(sockets[0], 1).at(0).status, 200);
    EXPECT_EQ(healthz(f.port()).status, 200);
    closeAll(sockets);
}

// A proxy may send the absolute form of a target, and an HTTP/1.0 client
// no Host header.
TEST_F(ExposureTest, AbsoluteFormTargetsAndHostlessHttp10AreServed) {
    f.start();
    f.store(Game{"absolute", "abs", "ab", 3, 1});
    const struct {
        const char* what;
        std::string request;
        const char* key;  // of the answer's JSON
    } cases[] = {
        {"absolute healthz", "GET http://127.0.0.1/healthz HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n",
         "storage"},
        {"absolute fetch",
         std::string("GET HTTP://example.org:8080") + FETCH +
             "?startIndex=0 HTTP/1.1\r\nHost: example.org\r\nConnection: close\r\n\r\n",
         "result"},
        {"HTTP/1.0 without Host", std::string("GET ") + FETCH + " HTTP/1.0\r\n\r\n", "result"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const HttpAnswer answer = sendRaw(f.port(), c.request);
        EXPECT_EQ(answer.status, 200) << answer.body;
        EXPECT_TRUE(answer.json().contains(c.key)) << answer.body;
    }
    EXPECT_EQ(sendRaw(f.port(), cases[1].request).json().at("result").size(), 1u);
}

// Requests far beyond the limits are refused as soon as the limit is
// passed: the service neither reads them whole nor keeps what it read.
TEST_F(ExposureTest, OversizedRequestsAreRefusedEarlyWithBoundedMemory) {
    f.start();
    const auto header = [](size_t count, size_t size) {
        std::string text = "GET /healthz HTTP/1.1\r\nHost: x\r\n";
        for (size_t i = 0; i < count; ++i) text += "X-Pad-" + std::to_string(i) + ": " + std::string(size, 'h') + "\r\n";
        return text + "\r\n";
    };
    const std::string chunkedHead = std::string("POST ") + SUBMIT +
                                    " HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                                    "Transfer-Encoding: chunked\r\n\r\n";
    const auto chunked = [&](size_t chunks, size_t size) {
        std::string text = chunkedHead;
        char line[32];
        std::snprintf(line, sizeof line, "%zx\r\n", size);
        const std::string chunk = line + std::string(size, 'x') + "\r\n";
        text.reserve(text.size() + chunks * chunk.size());
        for (size_t i = 0; i < chunks; ++i) text += chunk;
        return text + "0\r\n\r\n";
    };
    const struct {
        const char* what;
        std::string request;
        int status;
    } cases[] = {
        {"32 MB of headers", header(4000, 8000), 431},
        {"many small headers", header(5000, 1), 431},
        {"64 MB chunked body", chunked(8192, 8192), 413},
        {"one chunk of 4 GB", chunkedHead + "ffffffff\r\n" + std::string(100'000, 'x'), 413},
        {"Content-Length of 1 GB", std::string("POST ") + SUBMIT + " HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000000\r\n\r\n" + std::string(100'000, 'x'), 413},
    };
    const size_t before = f.service().peakMemory();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const HttpAnswer answer = sendRaw(f.port(), c.request);
        EXPECT_EQ(answer.status, c.status) << answer.body;
        EXPECT_EQ(answer.json().value("status", ""), "error") << answer.body;
    }
    const size_t after = f.service().peakMemory();
    EXPECT_LT(after - before, size_t{16} << 20) << "peak memory grew from " << before << " to " << after;
    EXPECT_EQ(f.storedGames(), 0);
}

// A client that opens a connection per request must not find the queue of
// connections not yet accepted full after a handful (it was 5).
TEST_F(ExposureTest, TheListenBacklogIsTheOneSet) {
    if (!std::filesystem::exists("/usr/bin/ss")) GTEST_SKIP() << "ss (iproute2) is not installed";
    f.start({"--backlog", "1000"});
    const ProgramRun listing = runLogged({"/usr/bin/ss", "-Hltn", "sport = :" + std::to_string(f.port())},
                                        f.folder + "/ss.out");
    ASSERT_EQ(listing.exitCode, 0) << listing.output;
    // State, Recv-Q, then Send-Q: for a listening socket, its backlog.
    std::istringstream columns(listing.output);
    std::string state, queued, backlog;
    columns >> state >> queued >> backlog;
    std::ifstream somaxconn("/proc/sys/net/core/somaxconn");
    int cap = 1000;
    somaxconn >> cap;
    EXPECT_EQ(backlog, std::to_string(std::min(1000, cap))) << listing.output;
}

// nginx keeps idle upstream connections for its keepalive_timeout and then
// reuses them; a service that closed them first made it fail requests. The
// pause lasts past the read time-out, which must not count while a kept
// connection waits for its next request: a connection opened after the
// answer that sends nothing is closed by that time-out, and then the idle
// one must still be served.
TEST_F(ExposureTest, AnIdleKeepAliveConnectionIsStillServedAfterAPause) {
    f.start({"--read-timeout", "1"});
    const int fd = connectTo(f.port());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(sendAll(fd, keepAliveSubmit(Game{"idle-1", "idle", "ab", 3, 1}.fields())));
    ASSERT_EQ(readAnswers(fd, 1).at(0).status, 200);
    const int witness = connectTo(f.port());
    ASSERT_GE(witness, 0);
    pollfd ended{witness, POLLIN, 0};
    ASSERT_EQ(poll(&ended, 1, 10'000), 1) << "the read time-out never closed the silent connection";
    EXPECT_TRUE(closedByPeer(witness));
    close(witness);
    ASSERT_TRUE(sendAll(fd, keepAliveSubmit(Game{"idle-2", "idle", "ab", 3, 1}.fields())));
    const std::vector<HttpAnswer> second = readAnswers(fd, 1);
    close(fd);
    ASSERT_EQ(second.size(), 1u) << "the connection was closed while idle";
    EXPECT_EQ(second[0].status, 200);
    EXPECT_EQ(f.storedGames(), 2);
}

// A full disk lets reads work while every write fails: /healthz must say
// so, and recover once space is back. Needs a small tmpfs (root).
TEST_F(ExposureTest, HealthzReportsWritesFailingOnAFullDisk) {
    const std::string disk = f.folder + "/disk";
    std::filesystem::create_directory(disk);
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=4m") != 0) {
        GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno) << "): run as root to test a full disk";
    }
    struct Unmount {
        std::string path;
        ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
    } unmount{disk};
    f.database = "sqlite:" + disk + "/leaderboard.db";
    f.start();
    f.store(Game{"disk-1", "disk", "ab", 3, 1});
    ASSERT_EQ(healthz(f.port()).status, 200);

    {
        std::ofstream filler(disk + "/filler", std::ios::binary);
        const std::string block(64 * 1024, 'f');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
        }
    }
    // Writes fail until one of them no longer finds room; a few submits of
    // new players grow the database past what is left.
    int refused = 0;
    for (int i = 0; i < 200 && refused == 0; ++i) {
        const HttpAnswer answer = submit(f.port(), Game{"full-" + std::to_string(i), "full", "ab", 3, 1}.fields());
        if (answer.status == 503) ++refused;
        else ASSERT_EQ(answer.status, 200) << answer.body;
    }
    ASSERT_GT(refused, 0) << "the disk never filled";
    const HttpAnswer failing = healthz(f.port());
    EXPECT_EQ(failing.status, 503) << failing.body;
    EXPECT_EQ(failing.json().at("storage").at("ok"), false);

    std::filesystem::remove(disk + "/filler");
    EXPECT_EQ(healthz(f.port()).status, 200);
    EXPECT_EQ(submit(f.port(), Game{"disk-2", "disk", "ab", 3, 1}.fields()).status, 200);
}

}  // namespace
}  // namespace leaderboard::testing
