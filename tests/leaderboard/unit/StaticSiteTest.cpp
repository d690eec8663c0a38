// The web root served beside the API: which file a path names, its media
// type and encoding, revalidation, and what stays out of reach.

#include "leaderboard/http/StaticSite.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "ChildProcess.hpp"

namespace leaderboard {
namespace {

namespace fs = std::filesystem;

// Compares names exactly, case included, and returns the first match. A missing header gives "",
// the same as an empty one, so a test that expects "" is expecting no such header.
std::string header(const ServiceReply& reply, const std::string& name) {
    for (const auto& [n, v] : reply.headers)
        if (n == name) return v;
    return "";
}

class StaticSiteTest : public ::testing::Test {
protected:
    // Loading comes last because the site must find every file and the link already in place. Each
    // form of kaldora.js holds different bytes, so a reply's body alone shows which one was
    // picked.
    void SetUp() override {
        write("index.html", "<!DOCTYPE html>");
        // The length is given because the bytes start with a NUL: built from the bare literal, the
        // string would be empty.
        write("kaldora.wasm", std::string("\0asm", 4));
        write("kaldora.js", "var Module;");
        write("kaldora.js.gz", "GZ-BYTES");
        write("kaldora.js.br", "BR-BYTES");
        write("pictures/title.jpg", "JPEG");
        write(".hidden", "secret");
        // Outside the root, and a link that leads there.
        std::ofstream(outside.path / "passwd") << "root:x:0:0";
        fs::create_directory_symlink(outside.path, root.path / "outside");
        site = StaticSite::load(root.path);
    }
    // Makes the parent folders first, so "pictures/title.jpg" needs no setup of its own. The
    // temporary stream closes at the end of the statement, so the bytes are written out before the
    // site loads.
    void write(const std::string& relative, const std::string& bytes) {
        fs::create_directories((root.path / relative).parent_path());
        std::ofstream(root.path / relative, std::ios::binary) << bytes;
    }
    // An empty optional means the site has no answer for the request, which is different from a
    // reply with an error status.
    std::optional<ServiceReply> get(std::string_view path, std::string_view acceptEncoding = "",
                                    std::string_view ifNoneMatch = "", std::string_view method = "GET") const {
        return site->answer({method, path, acceptEncoding, ifNoneMatch});
    }

    // Declared before the site, so the directories outlive it: members are destroyed in reverse
    // order.
    test_support::TempDir root, outside;
    std::unique_ptr<StaticSite> site;
};

TEST_F(StaticSiteTest, EachFileComesWithItsMediaTypeAndTheRootIsTheIndex) {
    struct Case {
        const char* path;
        const char* type;
        // A std::string, unlike its neighbours, because the wasm body contains a NUL that a C
        // string comparison would stop at.
        std::string body;
    };
    const Case cases[] = {
        {"/", "text/html; charset=utf-8", "<!DOCTYPE html>"},
        {"/index.html", "text/html; charset=utf-8", "<!DOCTYPE html>"},
        {"/kaldora.wasm", "application/wasm", std::string("\0asm", 4)},
        {"/kaldora.js", "text/javascript; charset=utf-8", "var Module;"},
        {"/pictures/title.jpg", "image/jpeg", "JPEG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto reply = get(c.path);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200);
        EXPECT_EQ(header(*reply, "Content-Type"), c.type);
        EXPECT_EQ(header(*reply, "Cache-Control"), "no-cache");
        EXPECT_EQ(reply->body, c.body);
    }
}

TEST_F(StaticSiteTest, APrecompressedFormGoesToClientsThatAcceptIt) {
    struct Case {
        const char* acceptEncoding;
        const char* body;
        const char* encoding;
    };
    // With both forms accepted, br wins although it is listed last; "br;q=0" refuses br outright,
    // so that request falls back to gzip.
    const Case cases[] = {
        {"", "var Module;", ""},
        {"gzip, deflate", "GZ-BYTES", "gzip"},
        {"gzip, deflate, br", "BR-BYTES", "br"},
        {"br;q=0, gzip", "GZ-BYTES", "gzip"},
        {"identity", "var Module;", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.acceptEncoding);
        const auto reply = get("/kaldora.js", c.acceptEncoding);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->body, c.body);
        EXPECT_EQ(header(*reply, "Content-Encoding"), c.encoding);
        EXPECT_EQ(header(*reply, "Content-Type"), "text/javascript; charset=utf-8");
        // Expected on the plain reply too: a shared cache must not hand one client's encoding to
        // another.
        EXPECT_EQ(header(*reply, "Vary"), "Accept-Encoding");
    }
    // A file without a compressed form is sent as it is, whatever is accepted.
    EXPECT_EQ(header(*get("/kaldora.wasm", "gzip, br"), "Content-Encoding"), "");
}

TEST_F(StaticSiteTest, AKnownEntityTagIsAnsweredWithNotModified) {
    const auto first = get("/kaldora.js", "gzip");
    const std::string etag = header(*first, "ETag");
    // Without a tag the next request would carry an empty If-None-Match, the same as sending none.
    ASSERT_FALSE(etag.empty());
    const auto again = get("/kaldora.js", "gzip", etag);
    EXPECT_EQ(again->status, 304);
    EXPECT_EQ(again->body, "");
    // The tag names one encoding: the plain form is another entity.
    EXPECT_EQ(get("/kaldora.js", "", etag)->status, 200);
    EXPECT_NE(header(*get("/kaldora.js"), "ETag"), etag);
}

TEST_F(StaticSiteTest, NothingOutsideTheFilesFoundAtStartIsServed) {
    for (const char* path : {"/missing.js", "/../passwd", "/outside/passwd", "/.hidden", "/pictures",
                             "/kaldora.js.gz/", "/game/kaldora/v1.1/getPlayers.php"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(get(path));
    }
    // Other methods go on to the service, which refuses them.
    EXPECT_FALSE(get("/index.html", "", "", "POST"));
    EXPECT_TRUE(get("/index.html", "", "", "HEAD"));
}

// Uses no fixture, since SetUp would first load a root that exists.
TEST(StaticSiteLoad, AMissingRootIsRefusedAtStart) {
    EXPECT_THROW(StaticSite::load("/nonexistent/kaldora-web-root"), std::runtime_error);
}

}  // namespace
}  // namespace leaderboard
