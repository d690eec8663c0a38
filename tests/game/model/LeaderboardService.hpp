#pragma once
// The real kaldora-leaderboard for the client's tests: started on a free
// loopback port with a database in a temporary folder, no rate limits, and
// stopped with SIGTERM at the end; and a way to store a game in it directly.

#include <string>

#include "ChildProcess.hpp"
#include "LeaderboardProcess.hpp"
#include "platform/core/Containers.hpp"
#include "platform/core/Event.hpp"
#include "platform/net/HttpClient.hpp"
#include "platform/net/IOErrorEvent.hpp"
#include "platform/net/URLLoader.hpp"

namespace leaderboard_testing {

class LeaderboardService {
public:
    LeaderboardService()
        : service_(KALDORA_LEADERBOARD_BINARY,
                   {"--listen", "127.0.0.1:0", "--db", "sqlite:" + (folder_.path / "lb.db").string(),
                    "--submit-limit", "0", "--fetch-limit", "0",
                    // One request per connection: an idle kept-alive connection
                    // would hold up the service's stop for seconds.
                    "--keep-alive-max", "1"},
                   {}, folder_.path / "log") {}
    ~LeaderboardService() { service_.stop(); }
    LeaderboardService(const LeaderboardService&) = delete;
    LeaderboardService& operator=(const LeaderboardService&) = delete;

    std::string host() const { return "127.0.0.1:" + std::to_string(service_.port()); }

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
    test_support::TempDir folder_;  // first: it outlives the service
    test_support::LeaderboardProcess service_;
};

}  // namespace leaderboard_testing
