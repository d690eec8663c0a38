// The service behind the shipped nginx configuration (deploy/nginx.conf),
// when nginx is installed.

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "Fixture.hpp"

namespace leaderboard::testing {
namespace {

constexpr const char* NGINX = "/usr/sbin/nginx";

// nginx in its own folder, with the shipped server block pointed at one
// service instance on loopback.
class Nginx {
public:
    Nginx(const std::string& folder, int servicePort) : folder_(folder + "/nginx"), port_(freeLoopbackPort()) {
        std::filesystem::create_directories(folder_);
        std::ifstream shipped(KALDORA_SOURCE_DIR "/deploy/nginx.conf");
        std::stringstream text;
        text << shipped.rdbuf();
        std::string conf = text.str();
        conf = std::regex_replace(conf, std::regex(R"(listen 80;)"), "listen 127.0.0.1:" + std::to_string(port_) + ";");
        conf = std::regex_replace(conf, std::regex(R"(server 127\.0\.0\.1:8080 )"),
                                  "server 127.0.0.1:" + std::to_string(servicePort) + " ");
        conf = std::regex_replace(conf, std::regex(R"(\n\s*server 127\.0\.0\.1:8081[^\n]*)"), "");
        // The test sends faster than one player would.
        conf = std::regex_replace(conf, std::regex(R"(rate=\d+r/m)"), "rate=6000r/m");
        std::ofstream(folder_ + "/server.conf") << conf;
        std::ofstream(folder_ + "/nginx.conf")
            << "pid " << folder_ << "/nginx.pid;\nerror_log " << folder_ << "/error.log;\n"
            << "events {}\nhttp {\n  access_log off;\n"
            << "  client_body_temp_path " << folder_ << "/body;\n  proxy_temp_path " << folder_ << "/proxy;\n"
            << "  include " << folder_ << "/server.conf;\n}\n";
        const ProgramRun started = runLogged({NGINX, "-p", folder_, "-c", folder_ + "/nginx.conf"}, folder_ + "/start.out");
        if (started.exitCode != 0) throw std::runtime_error("nginx did not start:\n" + started.output);
    }
    ~Nginx() { runLogged({NGINX, "-p", folder_, "-c", folder_ + "/nginx.conf", "-s", "stop"}, folder_ + "/stop.out"); }
    Nginx(const Nginx&) = delete;
    Nginx& operator=(const Nginx&) = delete;

    int port() const { return port_; }
    std::string errors() const {
        std::ifstream in(folder_ + "/error.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::string folder_;
    int port_;
};

// nginx keeps its upstream connections open between requests; spaced
// submits land on connections that have been idle for a while. None may
// be lost because the service closed one as nginx reused it.
TEST(NginxTest, SubmitsSpacedOutThroughNginxAreAllStored) {
    if (!std::filesystem::exists(NGINX)) GTEST_SKIP() << "nginx is not installed (scripts/install-deps.sh installs it)";
    ServiceFixture f(Backend::Sqlite);
    f.start({"--trusted-proxy", "127.0.0.1"});
    Nginx nginx(f.folder, f.port());
    // Its workers start after the master returns: the first answer says they run.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (healthz(nginx.port()).status != 200 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));

    constexpr int SUBMITS = 70;
    std::vector<int> failures;
    for (int i = 0; i < SUBMITS; ++i) {
        if (i > 0) std::this_thread::sleep_for(std::chrono::seconds(2));
        const HttpAnswer answer = submit(nginx.port(), Game{"via-nginx-" + std::to_string(i), "nginx", "ab", 2, 1}.fields());
        if (answer.status != 200) failures.push_back(answer.status);
    }
    EXPECT_TRUE(failures.empty()) << failures.size() << " of " << SUBMITS << " submits failed, the first with "
                                  << (failures.empty() ? 0 : failures.front()) << "\n" << nginx.errors();
    EXPECT_EQ(f.storedGames(), SUBMITS);
}

}  // namespace
}  // namespace leaderboard::testing
