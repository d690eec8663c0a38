/*
 * Checks the request log by its exact text: how untrusted text is escaped and how a request line
 * ends.
 */
#include "leaderboard/Log.hpp"

#include <gtest/gtest.h>

#include <cstdio>

namespace leaderboard {
namespace {

TEST(LogTest, PrintableEscapesWhatCouldForgeALineAndCutsLongText) {
    EXPECT_EQ(printable("/healthz"), "/healthz");
    EXPECT_EQ(printable("/a\r\n2020 GET /x 200"), "/a%0D%0A2020%20GET%20/x%20200");
    // The percent sign is escaped too, so a literal "%41" stays distinct from an escaped byte.
    EXPECT_EQ(printable("/%41\x7f\xe5"), "/%2541%7F%E5");
    EXPECT_EQ(printable(std::string(300, 'a'), 10), "aaaaaaaaaa...");
}

TEST(LogTest, RequestLineHasMethodPathStatusAndDuration) {
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    ASSERT_NE(out, nullptr);
    {
        // The inner block ends the Log before its stream is closed. Only after fclose are buffer
        // and size final.
        Log log(out);
        log.request("POST", "/game/kaldora/v1.1/submitPlayer.php", 200, std::chrono::microseconds(1500));
    }
    std::fclose(out);
    const std::string line(buffer, size);
    std::free(buffer);
    EXPECT_TRUE(line.ends_with(" POST /game/kaldora/v1.1/submitPlayer.php 200 1.500ms\n")) << line;
    EXPECT_EQ(line.find('\n'), line.size() - 1);
}

}  // namespace
}  // namespace leaderboard
