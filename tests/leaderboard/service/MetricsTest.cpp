// The operators' view: /metrics on its own address, off by default.

#include <regex>

#include "Fixture.hpp"

namespace leaderboard::testing {
namespace {

class MetricsTest : public ::testing::Test {
protected:
    MetricsTest() : f(Backend::Sqlite) {}

    int metricsPort() {
        const std::string log = f.service().log();
        std::smatch m;
        if (!std::regex_search(log, m, std::regex(R"(metrics on 127\.0\.0\.1:(\d+)/metrics)"))) return 0;
        return std::stoi(m[1]);
    }

    // The value of one sample line ("name{labels}"), -1 when missing.
    static double sample(const std::string& text, const std::string& series) {
        const size_t at = text.find("\n" + series + " ");
        if (at == std::string::npos) return -1;
        return std::stod(text.substr(at + series.size() + 2));
    }

    ServiceFixture f;
};

TEST_F(MetricsTest, CountsRequestsByRouteAndStatusOnItsOwnAddress) {
    f.start({"--metrics-listen", "127.0.0.1:0", "--fetch-limit", "2"});
    const int port = metricsPort();
    ASSERT_GT(port, 0) << f.service().log();
    ASSERT_NE(port, f.port());
    f.store(Game{"m-1", "name", "ab", 3, 1});
    for (int i = 0; i < 3; ++i) fetch(f.port());  // the third is over the limit
    submit(f.port(), Game{"m-2", "name", "abc", 3, 1}.fields());  // odd actions: 400
    sendRaw(f.port(), requestText("GET", "/nowhere"));
    EXPECT_EQ(sendRaw(f.port(), requestText("GET", "/metrics")).status, 404) << "metrics on the public address";

    const HttpAnswer answer = sendRaw(port, requestText("GET", "/metrics"));
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(answer.headers.at("content-type"), "text/plain; version=0.0.4; charset=utf-8");
    const std::string& text = answer.body;
    const struct {
        std::string series;
        double value;
    } expected[] = {
        {R"(kaldora_leaderboard_requests_total{route="getPlayers",status="200"})", 2},
        {R"(kaldora_leaderboard_requests_total{route="getPlayers",status="429"})", 1},
        {R"(kaldora_leaderboard_requests_total{route="submitPlayer",status="200"})", 1},
        {R"(kaldora_leaderboard_requests_total{route="submitPlayer",status="400"})", 1},
        {R"(kaldora_leaderboard_requests_total{route="other",status="404"})", 2},
        {R"(kaldora_leaderboard_request_duration_seconds_bucket{route="getPlayers",le="+Inf"})", 3},
        {R"(kaldora_leaderboard_request_duration_seconds_count{route="getPlayers"})", 3},
        {"kaldora_leaderboard_rate_limited_total", 1},
        {"kaldora_leaderboard_storage_failures_total", 0},
        {"kaldora_leaderboard_log_lines_dropped_total", 0},
    };
    for (const auto& e : expected) EXPECT_EQ(sample(text, e.series), e.value) << e.series << "\n" << text;
    EXPECT_GE(sample(text, "kaldora_leaderboard_open_connections"), 0) << text;
    EXPECT_NE(text.find("# TYPE kaldora_leaderboard_request_duration_seconds histogram\n"), std::string::npos);
    EXPECT_EQ(sendRaw(port, requestText("GET", "/other")).status, 404);
}

TEST_F(MetricsTest, OffByDefault) {
    f.start();
    EXPECT_EQ(metricsPort(), 0) << f.service().log();
}

}  // namespace
}  // namespace leaderboard::testing
