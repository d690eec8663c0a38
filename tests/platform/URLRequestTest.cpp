// What a request turns its data into, and the requests it refuses to make.

#include <gtest/gtest.h>

#include <string>

#include "platform/core/Containers.hpp"
#include "platform/core/Errors.hpp"
#include "platform/net/URLRequest.hpp"

namespace {

using platform::URLRequest;

// Pairs keep the order in which they were given. A space becomes %20 and not a plus sign, a real
// plus becomes %2B, and other characters are escaped byte by byte in UTF-8, so 名 gives the three
// escapes %E5%90%8D.
TEST(URLRequest, VariablesAreEncodedAsAForm) {
    struct {
        const char* what;
        platform::Value data;
        std::string encoded;
    } cases[] = {
        {"numbers", platform::makeObject({{"startIndex", 0}, {"len", 10}}), "startIndex=0&len=10"},
        {"reserved and multi-byte characters", platform::makeObject({{"a b", "1+1=2&"}, {"名", "中"}}),
         "a%20b=1%2B1%3D2%26&%E5%90%8D=%E4%B8%AD"},
        {"kept characters", platform::makeObject({{"k", "A-z_0.9~"}}), "k=A-z_0.9~"},
        {"null and a boolean by their text forms", platform::makeObject({{"n", nullptr}, {"b", true}}), "n=null&b=true"},
        {"a text as it is", "raw=1&x", "raw=1&x"},
        {"no data", nullptr, ""},
        {"an empty object", platform::makeObject(), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::encodeVariables(c.data), c.encoded) << c.what;
}

TEST(URLRequest, AGetCarriesTheDataInItsUrlAndAPostInItsBody) {
    URLRequest get("http://h/p");
    get.setData(platform::makeObject({{"a", 1}}));
    EXPECT_EQ(get.effectiveUrl(), "http://h/p?a=1");
    EXPECT_EQ(get.body(), "");
    // The data survives a change of URL and is joined at each call: with & here, because the new
    // URL already has a query, and with ? before.
    get.setUrl("http://h/p?x=0");
    EXPECT_EQ(get.effectiveUrl(), "http://h/p?x=0&a=1");

    URLRequest post("http://h/p");
    post.setMethod("POST");
    post.setData(platform::makeObject({{"a", 1}}));
    EXPECT_EQ(post.effectiveUrl(), "http://h/p");
    EXPECT_EQ(post.body(), "a=1");
}

TEST(URLRequest, RefusesOtherMethodsAndHeadersThatWouldSmuggleInAnother) {
    URLRequest request("http://h/");
    EXPECT_THROW(request.setMethod("PUT"), platform::ArgumentError);
    // A refused method leaves the earlier one in force.
    EXPECT_EQ(request.method(), "GET");
    // A line break in a value would end the header line and let the rest pass as another header.
    // The value with a NUL is built with its length, since a plain literal would stop at that
    // byte.
    for (auto [name, value] : {std::pair<std::string, std::string>{"X-A", "1\r\nX-B: 2"}, {"X-A", "1\n"},
                               {"X A", "1"}, {"", "1"}, {"X:A", "1"}, {"X-A", std::string("1\0", 2)}}) {
        EXPECT_THROW(request.addHeader(name, value), platform::ArgumentError) << name;
    }
    // Refused headers must not be stored, or the valid one below would not be alone.
    EXPECT_TRUE(request.requestHeaders().empty());
    request.addHeader("Range", "bytes=0-99");
    ASSERT_EQ(request.requestHeaders().size(), 1u);
}

}  // namespace
