#include "leaderboard/http/ClientAddress.hpp"

#include <gtest/gtest.h>

namespace leaderboard {
namespace {

TEST(ClientAddressTest, BelievesXRealIpOnlyFromANamedProxy) {
    const struct {
        std::vector<std::string> proxies;
        const char* peer;
        const char* realIp;
        const char* client;
    } cases[] = {
        {{}, "203.0.113.9", "", "203.0.113.9"},
        {{}, "203.0.113.9", "198.51.100.1", "203.0.113.9"},  // no proxy named: a header is just a header
        {{"127.0.0.1"}, "203.0.113.9", "198.51.100.1", "203.0.113.9"},
        {{"127.0.0.1"}, "127.0.0.1", "198.51.100.1", "198.51.100.1"},
        {{"127.0.0.1"}, "127.0.0.1", "", "127.0.0.1"},
        {{"127.0.0.1"}, "127.0.0.1", "not-an-address", "127.0.0.1"},
        {{"127.0.0.1"}, "127.0.0.1", "2001:db8::1", "2001:db8::/64"},
        {{"::1"}, "0:0:0:0:0:0:0:1", "198.51.100.1", "198.51.100.1"},  // one address, two spellings
        // IPv6 clients count by their /64, an IPv4-mapped one as IPv4.
        {{}, "2001:db8:1:2:aaaa:bbbb:cccc:dddd", "", "2001:db8:1:2::/64"},
        {{}, "2001:db8:1:2::7", "", "2001:db8:1:2::/64"},
        {{}, "2001:db8:1:3::7", "", "2001:db8:1:3::/64"},
        {{}, "::ffff:203.0.113.9", "", "203.0.113.9"},
        {{"127.0.0.1"}, "127.0.0.1", "2001:db8:1:2:ffff::1", "2001:db8:1:2::/64"},
        {{"10.0.0.1", "10.0.0.2"}, "10.0.0.2", "198.51.100.7", "198.51.100.7"},
    };
    for (const auto& c : cases) {
        // The trace names the peer and header of the row, since a failure would otherwise point at
        // the same line for every case.
        SCOPED_TRACE(std::string(c.peer) + " " + c.realIp);
        EXPECT_EQ(ClientAddress(c.proxies).of(c.peer, c.realIp), c.client);
    }
}

}  // namespace
}  // namespace leaderboard
