// The back stack and the device's Back key.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ToolkitStage.hpp"
#include "platform/core/Containers.hpp"
#include "platform/input/KeyboardEvent.hpp"
#include "vornui/managers/BackManager.hpp"

namespace {

using platform::Array;
using platform::Callback;
using platform::make;
using vornui::managers::BackManager;

class Back : public vornui_testing::ToolkitStage {
protected:
    void SetUp() override {
        open(400, 300);
        a = Callback::lambda(token, 1, [this] { ran.push_back("a"); });
        b = Callback::lambda(token, 2, [this](int n) { ran.push_back("b" + std::to_string(n)); });
    }
    // Presses a key on the stage; true when its default action was prevented.
    bool press(uint32_t keyCode) {
        auto e = make<platform::KeyboardEvent>(platform::KeyboardEvent::KEY_DOWN, true, true, 0, keyCode);
        stage().dispatchEvent(e);
        return e->isDefaultPrevented();
    }
    std::shared_ptr<platform::LifetimeToken> token = platform::makeLifetimeToken();
    Callback a, b;
    std::vector<std::string> ran;
};

// The stack goes from a, b(1), a to empty. The key runs the newest entry but leaves it in place,
// so removing b(1) takes the size from 3 to 2. One call without arguments drops another entry, and
// the last a is run and removed together.
TEST_F(Back, TheKeyRunsTheNewestEntryAndTheStackUnregistersByFunctionAndArguments) {
    BackManager::regFun(a);
    BackManager::regFun(b, make<Array>(Array{1}));
    BackManager::regFun(a);
    EXPECT_TRUE(press(vornui::VornUI::BACK_KEY));
    EXPECT_EQ(ran, std::vector<std::string>{"a"});
    BackManager::unregFun(b, make<Array>(Array{1}));  // another list, the same element
    EXPECT_EQ(BackManager::size(), 2u);
    BackManager::unregFun();
    BackManager::runLastAndUnreg();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "a"}));
    EXPECT_EQ(BackManager::size(), 0u);
}

// Function and arguments must both match. Neither b alone nor b with 8 removes the entry
// registered with 7, and running it passes that 7 on, hence "b7".
TEST_F(Back, AnEntryWithArgumentsIsNotRemovedWithoutThemAndRunsWithThem) {
    BackManager::regFun(b, make<Array>(Array{7}));
    BackManager::unregFun(b);
    BackManager::unregFun(b, make<Array>(Array{8}));
    ASSERT_EQ(BackManager::size(), 1u);
    BackManager::runLast();
    EXPECT_EQ(ran, std::vector<std::string>{"b7"});
}

// The key's default action is prevented even when the stack is empty.
TEST_F(Back, WithNothingRegisteredTheKeyDoesNothingButIsStillSuppressed) {
    EXPECT_TRUE(press(vornui::VornUI::BACK_KEY));
    EXPECT_TRUE(ran.empty());
}

// For a key other than BACK_KEY, the registered entry does not run and the default action stays
// allowed.
TEST_F(Back, OtherKeysAreIgnored) {
    BackManager::regFun(a);
    EXPECT_FALSE(press(27));
    EXPECT_TRUE(ran.empty());
}

}  // namespace
