/*
 * Turns the shipped server block into one a test can run: regexes swap in a free loopback port,
 * the given service ports and the test's request rate, and a small main config includes the
 * result. The constructor writes both files and starts nginx on them; the destructor stops it
 * through the same folder and config, which name the pid file.
 */
#include "Nginx.hpp"

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "Fixture.hpp"

namespace leaderboard::testing {

Nginx::Nginx(const std::string& folder, const std::vector<int>& servicePorts, int requestsPerMinute)
    : folder_(folder + "/nginx"), port_(freeLoopbackPort()) {
    std::filesystem::create_directories(folder_);
    std::ifstream shipped(KALDORA_SOURCE_DIR "/deploy/nginx.conf");
    std::stringstream text;
    text << shipped.rdbuf();
    std::string conf = text.str();
    conf = std::regex_replace(conf, std::regex(R"(listen 80;)"), "listen 127.0.0.1:" + std::to_string(port_) + ";");
    // The shipped upstream's first server line, once per instance; the others go.
    std::smatch first;
    // Group 1 is the indentation, group 2 the rest of the line. If that rest were "max_fails=3;",
    // ports 5001 and 5002 would give two lines, each ending in "max_fails=3;".
    const std::regex serverLine(R"(\n(\s*)server 127\.0\.0\.1:8080 ([^\n]*))");
    if (!std::regex_search(conf, first, serverLine)) throw std::runtime_error("deploy/nginx.conf: no upstream server line");
    std::string servers;
    for (const int port : servicePorts) {
        servers += "\n" + first[1].str() + "server 127.0.0.1:" + std::to_string(port) + " " + first[2].str();
    }
    // Removed before the new lines go in: afterwards, an instance that listens on 8080 or 8081
    // would lose its line too.
    conf = std::regex_replace(conf, std::regex(R"(\n\s*server 127\.0\.0\.1:808[01] [^\n]*)"), "");
    conf = std::regex_replace(conf, std::regex(R"(upstream kaldora_leaderboard \{)"), "upstream kaldora_leaderboard {" + servers);
    conf = std::regex_replace(conf, std::regex(R"(rate=\d+r/m)"), "rate=" + std::to_string(requestsPerMinute) + "r/m");
    // One second's worth plus 20: 6000 a minute gives 6000 / 60 + 20 = 120.
    conf = std::regex_replace(conf, std::regex(R"(burst=\d+)"), "burst=" + std::to_string(requestsPerMinute / 60 + 20));
    // The temporary stream closes at the end of the statement, so the file is complete before
    // nginx reads it.
    std::ofstream(folder_ + "/server.conf") << conf;
    std::ofstream(folder_ + "/nginx.conf")
        << "pid " << folder_ << "/nginx.pid;\nerror_log " << folder_ << "/error.log;\n"
        << "events {}\nhttp {\n  access_log off;\n"
        << "  client_body_temp_path " << folder_ << "/body;\n  proxy_temp_path " << folder_ << "/proxy;\n"
        << "  include " << folder_ << "/server.conf;\n}\n";
    const ProgramRun started = runLogged({PROGRAM, "-p", folder_, "-c", folder_ + "/nginx.conf"}, folder_ + "/start.out");
    if (started.exitCode != 0) throw std::runtime_error("nginx did not start:\n" + started.output);
}

Nginx::~Nginx() { runLogged({PROGRAM, "-p", folder_, "-c", folder_ + "/nginx.conf", "-s", "stop"}, folder_ + "/stop.out"); }

std::string Nginx::errors() const {
    std::ifstream in(folder_ + "/error.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace leaderboard::testing
