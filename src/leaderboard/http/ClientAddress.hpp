#pragma once
// Which address a request counts against. The peer address of the socket,
// unless that peer is a proxy named in the settings: then its X-Real-IP
// header. Any client can send any header, so it is believed from those
// proxies only. An IPv6 client counts by its /64 network: one host is
// usually given a whole /64, and would otherwise have endless addresses.

#include <string>
#include <string_view>
#include <vector>

namespace leaderboard {

class ClientAddress {
public:
    explicit ClientAddress(const std::vector<std::string>& trustedProxies);

    // `realIp` is the X-Real-IP header, empty when absent. A header that is
    // no IP address is ignored. An IPv4 address comes back as it is (also
    // from an IPv4-mapped IPv6 one), an IPv6 one as its network,
    // "2001:db8:1:2::/64".
    std::string of(const std::string& peer, std::string_view realIp) const;
    // Whether the socket's peer is one of the trusted proxies, which carry
    // many clients' connections.
    bool isTrustedProxy(const std::string& peer) const;

private:
    // Addresses in inet_pton's binary form, so spellings of one IPv6
    // address compare equal.
    std::vector<std::string> trusted_;
};

}  // namespace leaderboard
