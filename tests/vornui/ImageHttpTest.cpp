// Images loaded over HTTP: a picture is shown; an answer that is no picture
// or an error status shows nothing and is reported once.

#include <gtest/gtest.h>

#include <string>

#include "LocalHttpServer.hpp"
#include "PictureBytes.hpp"
#include "ToolkitStage.hpp"
#include "platform/core/Event.hpp"
#include "platform/net/HttpClient.hpp"
#include "platform/net/IOErrorEvent.hpp"
#include "vornui/components/Image.hpp"

namespace {

using platform::Callback;
using platform::make;
using vornui::components::Image;

// Serves a picture, a page of markup and an error status from a local server and loads each
// through an image on the stage. load() starts the request, drives the HTTP client until the image
// reports success or failure, then runs a pass so that the result is on display when it returns.
// The two counters are shared by every load in a test and also end the wait, so they must be zero
// before each call.
class ImageOverHttp : public vornui_testing::ToolkitStage {
protected:
    void SetUp() override { open(400, 300); }

    // Loads the path into a new image until it reports; counts its events.
    std::shared_ptr<Image> load(const std::string& path) {
        auto image = make<Image>();
        image->addEventListener(platform::Event::COMPLETE, Callback::lambda([this] { ++completed; }));
        image->addEventListener(platform::IOErrorEvent::IO_ERROR, Callback::lambda([this] { ++failed; }));
        stage().addChild(image);
        image->setUrl(server.url(path));
        // Either outcome ends the wait, and the limit keeps a silent image from blocking the run.
        // A timeout is recorded as a failure, but the function still returns the image.
        EXPECT_TRUE(platform::HttpClient::instance().runUntil([this] { return completed + failed > 0; }, 10000));
        pass();
        return image;
    }

    // Declared before the server because members are built in order and destroyed in reverse: the
    // picture handler reads these bytes, so they must outlive it.
    const std::string png = vornui_testing::solidPng(12, 9, 0x3366CC);
    test_support::LocalHttpServer server{[this](test_support::Router& s) {
        s.Get("/picture.png", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(png, "image/png");
        });
        s.Get("/page.html", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html>no picture</html>", "text/html");
        });
        // The answer has a status but no body, so the failure comes from the 404 and not from
        // undecodable data.
        s.Get("/missing.png", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    }};
    int completed = 0, failed = 0;
};

TEST_F(ImageOverHttp, APictureIsShown) {
    auto image = load("/picture.png");
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(failed, 0);
    ASSERT_TRUE(image->bitmap()->bitmapData());
    EXPECT_EQ(image->bitmap()->bitmapData()->width(), 12);
    // The source colour 0x3366CC comes back with full alpha in the top byte.
    EXPECT_EQ(image->bitmapData()->getPixel32(3, 3), 0xFF3366CCu);
}

TEST_F(ImageOverHttp, AnAnswerThatIsNoPictureOrAnErrorStatusShowsNothingAndIsReportedOnce) {
    for (const char* path : {"/page.html", "/missing.png"}) {
        // Without this reset the second load would find a failure already counted and return
        // before its own answer arrived.
        completed = failed = 0;
        auto image = load(path);
        EXPECT_EQ(failed, 1) << path;
        EXPECT_EQ(completed, 0) << path;
        EXPECT_FALSE(image->bitmapData()) << path;
    }
}

}  // namespace
