// openURL against a stand-in for the desktop's opener: an xdg-open first on
// PATH that writes down the arguments it was given.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "ScopedRestore.hpp"
#include "platform/net/OpenUrl.hpp"

namespace {

namespace fs = std::filesystem;
using platform::isBrowserUrl;
using platform::openURL;

TEST(BrowserUrl, OnlyHttpAndHttpsLinksWithAHost) {
    const char* accepted[] = {
        "http://example.com",
        "https://weibo.com/u/123?x=1#top",
        "HTTPS://EXAMPLE.COM/",
        "http://user@host:8080/path",
        "https://example.com/?q=$(id)&r=`id`;s|t",
    };
    for (const char* url : accepted) EXPECT_TRUE(isBrowserUrl(url)) << url;
    const char* refused[] = {
        "",
        "example.com",
        "ftp://example.com",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "mailto:a@example.com",
        "http://",
        "http:///path",
        "https://:80/",
        "http:example.com",
        " http://example.com",
        "-http://example.com",
        "http://exa mple.com",
        "http://example.com/\n--help",
        "http://example.com/\x7f",
    };
    for (const char* url : refused) EXPECT_FALSE(isBrowserUrl(url)) << url;
}

class OpenUrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("kaldora-openurl-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        record_ = dir_ / "arguments";
        path_.set(dir_.string());
    }
    void TearDown() override { fs::remove_all(dir_); }

    // An opener that records its argument count and arguments, one a line.
    void installOpener() {
        const fs::path opener = dir_ / "xdg-open";
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << record_.string() << "'\n";
        fs::permissions(opener, fs::perms::owner_all);
    }
    // What the opener wrote, once it has finished writing (SDL may return
    // before the opener ends).
    std::string recorded() const {
        for (int tries = 0; tries < 500 && !complete(); ++tries) usleep(10'000);
        std::ifstream in(record_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    bool complete() const {
        std::ifstream in(record_);
        std::string count, argument;
        return std::getline(in, count) && std::getline(in, argument);
    }

    fs::path dir_, record_;
    test_support::ScopedEnv path_{"PATH"};
};

TEST_F(OpenUrlTest, TheUrlReachesTheOpenerAsOneUntouchedArgument) {
    installOpener();
    // Shell syntax in a link stays text: no shell reads it.
    const std::string url = "https://example.com/?q=$(touch%20pwned)&r=`id`;s|t'\"";
    EXPECT_TRUE(openURL(url));
    EXPECT_EQ(recorded(), "1\n" + url + "\n");
    EXPECT_FALSE(fs::exists(dir_ / "pwned"));
}

TEST_F(OpenUrlTest, ADesktopWithoutAnOpenerIsAFailure) { EXPECT_FALSE(openURL("https://example.com/")); }

TEST_F(OpenUrlTest, ARefusedUrlNeverReachesTheOpener) {
    installOpener();
    EXPECT_FALSE(openURL("file:///etc/passwd"));
    EXPECT_FALSE(fs::exists(record_));
}

}  // namespace
