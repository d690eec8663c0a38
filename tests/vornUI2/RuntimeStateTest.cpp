// What a program keeps for its life belongs to its runtime: one loop fills
// every registry there is (the back stack, a local store, the embedded
// pictures, both toolkit roots and the class style functions, the request
// manager's loaders, the singletons), and the next loop finds them all
// empty, with no reset called in between.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../vornui/PictureBytes.hpp"
#include "ketrane/manager/RequestManager.hpp"
#include "ketrane/utils/Singleton.hpp"
#include "platform/backends/HeadlessBackend.hpp"
#include "platform/core/Callback.hpp"
#include "platform/display/Stage.hpp"
#include "platform/loop/MainLoop.hpp"
#include "platform/net/IOErrorEvent.hpp"
#include "platform/store/LocalStore.hpp"
#include "vornUI2/VornUI2.hpp"
#include "vornUI2/components/Button.hpp"
#include "vornUI2/theme/VornTheme.hpp"
#include "vornui/VornTheme.hpp"
#include "vornui/VornUI.hpp"
#include "vornui/components/Component.hpp"
#include "vornui/managers/BackManager.hpp"
#include "vornui/utils/PictureLoader.hpp"

namespace {

using platform::Callback;
using platform::make;
using vornui::VornUI;
using vornui::managers::BackManager;
using vornui::utils::PictureLoader;
using vornUI2::VornUI2;

constexpr const char* STORE = "runtime-state-test";
constexpr const char* PICTURE = "runtime-state-test/embedded.png";
// Nothing listens there; the request only has to be made, not answered.
constexpr const char* URL = "http://127.0.0.1:9/runtime-state-test";

// Each call builds a whole program around its own headless backend and a 600 by 400 stage. The
// caller owns the loop, and destroying it ends that program.
std::unique_ptr<platform::MainLoop> newProgram() {
    auto loop = std::make_unique<platform::MainLoop>(std::make_unique<platform::HeadlessBackend>(), 600, 400);
    loop->stage()->setScaleMode(platform::Stage::NO_SCALE);
    return loop;
}

// "complete" or "ioError", whichever the loader reports first.
std::string loadPicture(platform::MainLoop& loop) {
    // The result stays empty if neither event arrives within the one advance, so silence fails the
    // check for "complete" as well as the one for "ioError".
    auto loader = make<PictureLoader>();
    std::string heard;
    loader->addEventListener(platform::Event::COMPLETE, Callback::lambda([&] { heard = "complete"; }));
    loader->addEventListener(platform::IOErrorEvent::IO_ERROR, Callback::lambda([&] { heard = "ioError"; }));
    loader->load(PICTURE);
    loop.advance(10);
    return heard;
}

// The first program fills the registries inside a block and is destroyed at its end, before the
// second is made. The second then looks for the same names, so whatever it finds must have
// outlived the first loop.
TEST(RuntimeState, TwoProgramsOneAfterAnotherShareNoRegistry) {
    // The picture's bytes outlive both programs, so the later load cannot fail merely because they
    // are gone.
    static const std::string picture = vornui_testing::solidPng(4, 4, 0x3366CC);
    // The token is held outside the block and is still alive when the second program counts its
    // back handlers. The empty stack is therefore due to the change of program and not to the
    // token's end.
    auto token = platform::makeLifetimeToken();
    std::weak_ptr<ketrane::manager::RequestManager> firstSingleton;
    {
        auto first = newProgram();
        BackManager::regFun(Callback::lambda(token, 1, [] {}));
        platform::LocalStore::open(STORE)->data()->set("seen", true);  // never flushed
        PictureLoader::registerEmbedded(PICTURE, picture);
        VornUI::init(first->stage(), std::make_shared<vornui::VornTheme>("minLength"));
        VornUI2::init(first->stage(), std::make_shared<vornUI2::theme::VornTheme>("minLength"));
        vornui::components::Component::setClassStyleFactory("test::Styled", [](const auto&) {});
        auto requests = make<ketrane::manager::RequestManager>();
        requests->post(URL, nullptr);
        // Only a weak pointer is kept, as a shared one would itself hold the singleton alive past
        // its program. The comparison below also proves that something else owns it: were the
        // pointer already expired, lock() would give null and the later check for expiry would
        // show nothing.
        firstSingleton = ketrane::utils::getSingleton<ketrane::manager::RequestManager>();
        ASSERT_EQ(ketrane::utils::getSingleton<ketrane::manager::RequestManager>(), firstSingleton.lock());

        // These checks make the second half meaningful, since a registry that was never filled
        // would also be found empty afterwards. They are assertions that stop the test, so the
        // second program is not examined after a failed setup.
        ASSERT_EQ(BackManager::size(), 1u);
        ASSERT_EQ(loadPicture(*first), "complete");
        ASSERT_NE(VornUI::stage(), nullptr);
        ASSERT_NE(VornUI2::theme(), nullptr);
        ASSERT_TRUE(vornUI2::components::Button::defaultStyleFactory()) << "installed by the second theme";
        ASSERT_TRUE(requests->hasLoader(URL));
    }
    auto next = newProgram();
    EXPECT_EQ(BackManager::size(), 0u);
    // The value was set only in memory, so seeing it here would mean that the opened store object
    // itself had been carried over.
    EXPECT_TRUE(platform::LocalStore::open(STORE)->data()->get("seen").isUndefined());
    EXPECT_EQ(loadPicture(*next), "ioError") << "the embedded picture went with the first program";
    EXPECT_EQ(VornUI::stage(), nullptr);
    EXPECT_EQ(VornUI::theme(), nullptr);
    EXPECT_EQ(VornUI::stageWidth(), 0);
    EXPECT_EQ(VornUI::scale(), 1);
    EXPECT_EQ(VornUI2::stage(), nullptr);
    EXPECT_EQ(VornUI2::theme(), nullptr);
    EXPECT_FALSE(vornUI2::components::Button::defaultStyleFactory());
    EXPECT_FALSE(vornui::components::Component::classStyleFactory("test::Styled"));
    EXPECT_FALSE(make<ketrane::manager::RequestManager>()->hasLoader(URL));
    EXPECT_TRUE(firstSingleton.expired()) << "the first program's singleton went with it";
    // The new program must still be able to make a singleton of its own, so the old one's end does
    // not leave the class unusable.
    EXPECT_NE(ketrane::utils::getSingleton<ketrane::manager::RequestManager>(), nullptr);
}

}  // namespace
