/*
 * Chooses the address a request is attributed to: the peer's own, or the one in realIp when the
 * peer is a listed proxy.
 */
#include "leaderboard/ClientAddress.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <optional>

namespace leaderboard {

namespace {

// Comparing bytes instead of text makes different spellings of one IPv6 address equal.
std::optional<std::string> binary(const std::string& text) {
    unsigned char buffer[16];
    if (inet_pton(AF_INET, text.c_str(), buffer) == 1) return std::string(reinterpret_cast<char*>(buffer), 4);
    if (inet_pton(AF_INET6, text.c_str(), buffer) == 1) return std::string(reinterpret_cast<char*>(buffer), 16);
    return std::nullopt;
}

}  // namespace

ClientAddress::ClientAddress(const std::vector<std::string>& trustedProxies) {
    for (const std::string& proxy : trustedProxies) {
        // Entries that are not numeric addresses, such as host names, are left out.
        if (auto b = binary(proxy)) trusted_.push_back(*b);
    }
}

std::string ClientAddress::of(const std::string& peer, std::string_view realIp) const {
    if (realIp.empty() || trusted_.empty()) return peer;
    const auto peerBinary = binary(peer);
    if (!peerBinary || std::find(trusted_.begin(), trusted_.end(), *peerBinary) == trusted_.end()) return peer;
    const std::string header(realIp);
    // A header that does not parse falls back to the peer.
    return binary(header) ? header : peer;
}

}  // namespace leaderboard
