#include "leaderboard/Log.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace leaderboard {
namespace {

// A pipe whose read end the test holds: what the log wrote, once it is
// gone, or nothing read at all, to stall it.
struct Pipe {
    int read = -1;
    int write = -1;
    Pipe() {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
        read = ends[0];
        write = ends[1];
    }
    ~Pipe() {
        close(read);
        if (write >= 0) close(write);
    }
    // All that was written, once the writer closed its end.
    std::string drained() {
        close(write);
        write = -1;
        std::string text;
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(read, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
        return text;
    }
};

size_t lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

TEST(LogTest, PrintableEscapesWhatCouldForgeALineAndCutsLongText) {
    EXPECT_EQ(printable("/healthz"), "/healthz");
    EXPECT_EQ(printable("/a\r\n2020 GET /x 200"), "/a%0D%0A2020%20GET%20/x%20200");
    // The percent sign is escaped too, so a literal "%41" stays distinct from an escaped byte.
    EXPECT_EQ(printable("/%41\x7f\xe5"), "/%2541%7F%E5");
    EXPECT_EQ(printable(std::string(300, 'a'), 10), "aaaaaaaaaa...");
}

TEST(LogTest, RequestLineHasMethodPathStatusAndDuration) {
    Pipe out;
    {
        Log log(out.write);
        log.request("POST", "/game/kaldora/v1.1/submitPlayer.php", 200, std::chrono::microseconds(1500));
    }
    const std::string line = out.drained();
    EXPECT_TRUE(line.ends_with(" POST /game/kaldora/v1.1/submitPlayer.php 200 1.500ms\n")) << line;
    EXPECT_EQ(line.find('\n'), line.size() - 1);
}

// Nobody reads the pipe: logging goes on without waiting (the test would
// hang otherwise), drops what does not fit and counts it, and the log
// still closes.
TEST(LogTest, AStalledReaderCostsLinesNotTime) {
    Pipe out;
    fcntl(out.write, F_SETPIPE_SZ, 4096);
    constexpr int REQUESTS = 100'000;  // about 7 MB of lines
    uint64_t dropped = 0;
    {
        Log log(out.write);
        for (int i = 0; i < REQUESTS; ++i) log.request("GET", "/healthz", 200, std::chrono::microseconds(10));
        log.info("still here");
        dropped = log.droppedLines();
    }
    EXPECT_GT(dropped, 0u);
    EXPECT_LT(dropped, static_cast<uint64_t>(REQUESTS));
}

// A thousand failures of one kind and a thousand refusals of the rate
// limits: the first failure in full, then one line with the count of each.
TEST(LogTest, RepeatedFailuresAndRateLimitRefusalsAreSummarised) {
    Pipe out;
    {
        Log log(out.write);
        for (int i = 0; i < 1000; ++i) log.failure("storage failed", "disk full " + std::to_string(i));
        for (int i = 0; i < 1000; ++i) log.request("POST", "/x", 429, std::chrono::microseconds(5));
    }
    const std::string text = out.drained();
    EXPECT_EQ(lines(text), 3u) << text;
    EXPECT_NE(text.find(" storage failed: disk full 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" storage failed: 999 more in the last second, the last: disk full 999\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find(" rate limits refused 1000 requests (429) in the last second\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace leaderboard
