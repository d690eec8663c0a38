/*
 * Drives a per-frame update loop by hand and checks which functions it calls and with what elapsed
 * time. A test moves the virtual clock, then sends an ENTER_FRAME event to the sprite the loop
 * listens to; registered functions get the seconds since the previous tick, multiplied by the time
 * scale. The fixture's list collects those seconds. Pausing, clearing or destroying the loop must
 * end the calls, and the last test uses a real main loop in place of the hand-sent events.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "FreshRuntime.hpp"
#include "ketrane/manager/UpdateManager.hpp"
#include "platform/backends/HeadlessBackend.hpp"
#include "platform/core/Clock.hpp"
#include "platform/core/Event.hpp"
#include "platform/display/Sprite.hpp"
#include "platform/loop/MainLoop.hpp"

using ketrane::manager::UpdateManager;
using platform::Callback;

namespace {

// Ticks sent by hand to a target on the virtual clock, so each elapsed time
// is exact.
class UpdateManagerTest : public ::testing::Test {
protected:
    // First, so the other members' services (clock, timers, HTTP, stores)
    // are this runtime's and go before it.
    test_support::FreshRuntime runtime_;
    void SetUp() override { platform::useVirtualClock(1000); }

    void tickAfter(double ms) {
        // The clock moves before the event goes out, since the loop works out the elapsed time
        // when the event reaches it.
        platform::advanceVirtualClock(ms);
        target->dispatchEvent(std::make_shared<platform::Event>(platform::Event::ENTER_FRAME));
    }
    // A function of one parameter that records what it got.
    Callback recorder() {
        // Each call makes a separate callback, so a test that needs to add or remove the same one
        // has to keep it in a variable.
        return Callback::lambda([this](double seconds) { received.push_back(seconds); });
    }

    std::shared_ptr<platform::Sprite> target = platform::make<platform::Sprite>();
    std::vector<double> received;
};

TEST_F(UpdateManagerTest, ScaledElapsedSecondsBetweenTicks) {
    auto loop = platform::make<UpdateManager>(target, true);
    EXPECT_EQ(loop->timeDelta(), 0);
    loop->timeScale = 0.5;
    loop->addFun(recorder());
    tickAfter(40);
    tickAfter(10);
    ASSERT_EQ(received.size(), 2u);
    // 40 ms at scale 0.5 is 20 ms, or 0.02 s; the second tick gives 10 ms at 0.5, or 0.005 s,
    // which timeDelta then keeps.
    EXPECT_DOUBLE_EQ(received[0], 0.02);
    EXPECT_DOUBLE_EQ(received[1], 0.005);
    EXPECT_DOUBLE_EQ(loop->timeDelta(), 0.005);
}

TEST_F(UpdateManagerTest, EachFunctionInTheFormItTakes) {
    auto loop = platform::make<UpdateManager>(target, true);
    int bare = 0;
    auto once = recorder();
    loop->addFun(once);
    // Adding the same callback again changes nothing: the tick below records one value, not two.
    loop->addFun(once);
    loop->addFun(Callback::lambda([&] { ++bare; }));
    tickAfter(16);
    EXPECT_EQ(received, std::vector<double>{0.016});
    EXPECT_EQ(bare, 1);
    loop->removeFun(once);
    tickAfter(16);
    EXPECT_EQ(received.size(), 1u);
    EXPECT_EQ(bare, 2);
}

TEST_F(UpdateManagerTest, ANewLoopIsPausedUnlessStartedAtOnce) {
    auto loop = platform::make<UpdateManager>(target);
    loop->addFun(recorder());
    EXPECT_TRUE(loop->isPaused());
    tickAfter(16);
    EXPECT_TRUE(received.empty());
}

TEST_F(UpdateManagerTest, AfterAPauseTheFirstTickCountsFromTheStart) {
    auto loop = platform::make<UpdateManager>(target, true);
    loop->addFun(recorder());
    tickAfter(20);
    loop->pause();
    tickAfter(500);
    EXPECT_EQ(received.size(), 1u);
    // None of this paused time may count. After the restart the 30 ms tick gives 0.03, where
    // counting from the last tick heard would give 1.53.
    platform::advanceVirtualClock(1000);
    loop->start();
    loop->start();  // subscribing twice changes nothing
    tickAfter(30);
    EXPECT_EQ(received, (std::vector<double>{0.02, 0.03}));
}

TEST_F(UpdateManagerTest, ClearDropsTheFunctionsAndNewOnesRunAfterStart) {
    auto loop = platform::make<UpdateManager>(target, true);
    loop->addFun(Callback::lambda([] { FAIL() << "cleared function called"; }));
    loop->clear();
    EXPECT_TRUE(loop->isPaused());
    tickAfter(16);
    // Adding a function does not resume a cleared loop; it is kept and first runs after start.
    loop->addFun(recorder());
    tickAfter(16);
    EXPECT_TRUE(received.empty());
    loop->start();
    tickAfter(16);
    EXPECT_EQ(received, std::vector<double>{0.016});
}

TEST_F(UpdateManagerTest, NoCallAfterDestroyNotEvenAfterStart) {
    auto loop = platform::make<UpdateManager>(target, true);
    loop->addFun(recorder());
    loop->destroy();
    EXPECT_EQ(loop->target(), nullptr);
    // After destroy both calls are harmless: the loop stays paused and does not subscribe to its
    // old target again.
    loop->addFun(recorder());
    loop->start();
    tickAfter(16);
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(loop->isPaused());
    EXPECT_FALSE(target->hasEventListener(platform::Event::ENTER_FRAME));
}

TEST_F(UpdateManagerTest, AFunctionRemovedDuringATickIsNotCalledInIt) {
    auto loop = platform::make<UpdateManager>(target, true);
    int calls = 0;
    // Both are declared first because each lambda refers to the other; the references are read
    // only when a tick runs them. Whichever runs first removes the other, so one call is right in
    // either order.
    Callback a, b;
    a = Callback::lambda([&] { ++calls, loop->removeFun(b); });
    b = Callback::lambda([&] { ++calls, loop->removeFun(a); });
    loop->addFun(a);
    loop->addFun(b);
    tickAfter(16);
    EXPECT_EQ(calls, 1);
}

TEST_F(UpdateManagerTest, AFunctionAddedDuringATickRunsFromTheNextOne) {
    auto loop = platform::make<UpdateManager>(target, true);
    auto late = recorder();
    // The second tick adds the same callback once more, which has no effect, so a single value is
    // recorded.
    loop->addFun(Callback::lambda([&] { loop->addFun(late); }));
    tickAfter(16);
    EXPECT_TRUE(received.empty());
    tickAfter(20);
    EXPECT_EQ(received, std::vector<double>{0.02});
}

TEST_F(UpdateManagerTest, AFaultyFunctionDoesNotStopTheOthers) {
    auto loop = platform::make<UpdateManager>(target, true);
    // Added ahead of the recorder and throwing on both ticks, so the recorder is reached only if
    // the error is contained each time.
    loop->addFun(Callback::lambda([] { throw std::runtime_error("broken update"); }));
    loop->addFun(recorder());
    tickAfter(16);
    tickAfter(16);
    EXPECT_EQ(received.size(), 2u);
}

TEST(UpdateManagerLoopTest, WithoutATargetItRunsOnTheLoopsFrames) {
    platform::MainLoop mainLoop(std::make_unique<platform::HeadlessBackend>(), 100, 100);
    auto loop = platform::make<UpdateManager>(nullptr, true);
    // Given no target, the loop supplies one of its own, which gets frames although it is on no
    // stage.
    ASSERT_NE(loop->target(), nullptr);
    EXPECT_EQ(loop->target()->stage(), nullptr);
    double total = 0;
    int ticks = 0;
    loop->addFun(Callback::lambda([&](double seconds) { total += seconds, ++ticks; }));
    mainLoop.advance(1000);
    // The bounds are loose because the frames need not divide the second evenly; the elapsed times
    // must still add up to about one second.
    EXPECT_GE(ticks, 55);
    EXPECT_NEAR(total, 1.0, 0.05);
    loop->destroy();
    int before = ticks;
    mainLoop.advance(100);
    EXPECT_EQ(ticks, before);
}

}  // namespace
