#pragma once
// The real kaldora-leaderboard for the client's tests: started on a free
// loopback port with a database in a temporary folder, no rate limits, and
// stopped with SIGTERM at the end; and a way to store a game in it directly.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Containers.hpp"
#include "platform/core/Event.hpp"
#include "platform/net/HttpClient.hpp"
#include "platform/net/IOErrorEvent.hpp"
#include "platform/net/URLLoader.hpp"

namespace leaderboard_testing {

class LeaderboardService {
public:
    LeaderboardService() {
        folder_ = std::filesystem::temp_directory_path() / ("kaldora-lb-" + std::to_string(::getpid()) + "-" +
                                                            std::to_string(++instances()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        start();
    }
    ~LeaderboardService() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        std::filesystem::remove_all(folder_);
    }
    LeaderboardService(const LeaderboardService&) = delete;
    LeaderboardService& operator=(const LeaderboardService&) = delete;

    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string log() const {
        std::ifstream in(folder_ / "log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Posts a finished game as the game would; false unless it was stored.
    bool store(const std::string& guid, const std::string& name, const std::string& actions, int liveDays,
               int livePlayers) const {
        auto loader = platform::make<platform::URLLoader>();
        platform::URLRequest request("http://" + host() + "/game/kaldora/v1.1/submitPlayer.php");
        request.setMethod("POST");
        request.setData(platform::makeObject({{"username", name},
                                              {"actions", actions},
                                              {"liveDays", liveDays},
                                              {"livePlayers", livePlayers},
                                              {"userGuid", guid}}));
        bool stored = false, ended = false;
        loader->addEventListener(platform::Event::COMPLETE,
                                 platform::Callback::lambda([&] { stored = ended = true; }));
        loader->addEventListener(platform::IOErrorEvent::IO_ERROR, platform::Callback::lambda([&] { ended = true; }));
        loader->load(request);
        platform::HttpClient::instance().runUntil([&] { return ended; }, 10000);
        return stored;
    }

private:
    static int& instances() {
        static int n = 0;
        return n;
    }

    void start() {
        const std::string log = (folder_ / "log").string();
        std::vector<std::string> args = {KALDORA_LEADERBOARD_BINARY, "--listen", "127.0.0.1:0",
                                         "--db", "sqlite:" + (folder_ / "lb.db").string(),
                                         "--submit-limit", "0", "--fetch-limit", "0",
                                         // One request per connection: an idle kept-alive connection
                                         // would hold up the service's stop for seconds.
                                         "--keep-alive-max", "1"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const pid_t parent = ::getpid();
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // no service outlives a crashed test
            if (::getppid() != parent) ::_exit(127);
            const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            ::dup2(out, 1);
            ::dup2(out, 2);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        awaitListening();
    }

    // Real time, only as a guard: the service starts in milliseconds.
    void awaitListening() {
        const std::regex listening(R"(listening on \S+:(\d+))");
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < giveUp) {
            std::smatch m;
            const std::string text = log();
            if (std::regex_search(text, m, listening)) {
                port_ = std::stoi(m[1]);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        throw std::runtime_error("the leaderboard service did not start:\n" + log());
    }

    std::filesystem::path folder_;
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace leaderboard_testing
