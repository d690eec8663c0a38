/*
 * Turns a connection's peer address, or the address a trusted proxy reports for its client, into
 * the text key that client is counted by. The constructor keeps the proxies in binary form, of()
 * looks the peer up among them to choose which address to use, and keyOf() reduces that choice to
 * its key.
 */
#include "leaderboard/http/ClientAddress.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <optional>

namespace leaderboard {

namespace {

std::optional<std::string> binary(const std::string& text) {
    unsigned char buffer[16];
    if (inet_pton(AF_INET, text.c_str(), buffer) == 1) return std::string(reinterpret_cast<char*>(buffer), 4);
    if (inet_pton(AF_INET6, text.c_str(), buffer) == 1) return std::string(reinterpret_cast<char*>(buffer), 16);
    return std::nullopt;
}

// The text of the address's rate-limit key; anything unreadable stays as
// it is (it came from the socket, not from a client).
std::string keyOf(const std::string& address) {
    unsigned char bytes[16];
    if (inet_pton(AF_INET6, address.c_str(), bytes) != 1) return address;
    static constexpr unsigned char V4_MAPPED[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    char text[INET6_ADDRSTRLEN];
    if (std::equal(bytes, bytes + 12, V4_MAPPED)) {
        return inet_ntop(AF_INET, bytes + 12, text, sizeof text) ? std::string(text) : address;
    }
    // With the lower 8 bytes cleared, 2001:db8:1:2:3:4:5:6 and its whole network share the key
    // "2001:db8:1:2::/64".
    std::fill(bytes + 8, bytes + 16, 0);
    return inet_ntop(AF_INET6, bytes, text, sizeof text) ? std::string(text) + "/64" : address;
}

}  // namespace

ClientAddress::ClientAddress(const std::vector<std::string>& trustedProxies) {
    for (const std::string& proxy : trustedProxies) {
        if (auto b = binary(proxy)) trusted_.push_back(*b);
    }
}

bool ClientAddress::isTrustedProxy(const std::string& peer) const {
    const auto peerBinary = binary(peer);
    return peerBinary && std::find(trusted_.begin(), trusted_.end(), *peerBinary) != trusted_.end();
}

std::string ClientAddress::of(const std::string& peer, std::string_view realIp) const {
    if (realIp.empty() || trusted_.empty()) return keyOf(peer);
    if (!isTrustedProxy(peer)) return keyOf(peer);
    const std::string header(realIp);
    // Without a readable header the request counts against the proxy itself.
    return keyOf(binary(header) ? header : peer);
}

}  // namespace leaderboard
