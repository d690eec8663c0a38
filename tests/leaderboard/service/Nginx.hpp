#pragma once
// nginx in its own folder, with the shipped server block (deploy/nginx.conf)
// pointed at service instances on loopback.

#include <string>
#include <vector>

namespace leaderboard::testing {

class Nginx {
public:
    static constexpr const char* PROGRAM = "/usr/sbin/nginx";

    // `requestsPerMinute` replaces the shipped per-address rates (and a
    // second's worth their bursts): the tests send faster than one player
    // would.
    Nginx(const std::string& folder, const std::vector<int>& servicePorts, int requestsPerMinute = 6000);
    ~Nginx();
    Nginx(const Nginx&) = delete;
    Nginx& operator=(const Nginx&) = delete;

    int port() const { return port_; }
    std::string errors() const;

private:
    std::string folder_;
    int port_;
};

}  // namespace leaderboard::testing
