// Deferred calls: order, identity, arguments, early runs, cancelling, calls
// deferred during a pass, errors, and the end-of-pass announcement.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "DebugCapture.hpp"
#include "ToolkitStage.hpp"
#include "platform/core/Event.hpp"
#include "platform/display/Sprite.hpp"
#include "vornui/events/VornUIEvent.hpp"
#include "vornui/managers/RenderManager.hpp"

namespace {

using platform::Callback;
using platform::Value;
using vornui::managers::RenderManager;

// Records the calls of its methods as "name" or "name(arg)".
struct Recorder {
    // Points at the fixture's log, which both recorders share, so one list shows the order of
    // calls across objects.
    std::vector<std::string>* log;
    // Optional hook, empty unless a test sets it. It lets a test defer calls or start a pass while
    // a() is still on the stack.
    std::function<void()> duringA;
    void record(const std::string& name, const Value& arg) {
        // An undefined argument leaves the bare name: a call deferred with {1} logs "a(1)", one
        // deferred without arguments logs "a".
        log->push_back(arg.isUndefined() ? name : name + "(" + arg.toString() + ")");
    }
    void a(Value arg) {
        // Recorded before the hook runs, so whatever the hook triggers appears after this entry in
        // the log.
        record("a", arg);
        if (duringA) duringA();
    }
    void b(Value arg) { record("b", arg); }
    void c(Value arg) { record("c", arg); }
    // Throws without recording, so a failing call leaves no entry in the log and shows up only in
    // the captured debug output.
    void fails(Value) { throw std::runtime_error("broken"); }
};

// Two recorders write into one log, and the tests compare that log before and after pass().
// Nothing here calls a recorder directly: each entry in the log got there through the render
// manager.
class DeferredCalls : public vornui_testing::ToolkitStage {
public:
    void SetUp() override {
        open(400, 300);
        rec = std::make_shared<Recorder>(Recorder{&log, {}});
        other = std::make_shared<Recorder>(Recorder{&log, {}});
    }
    RenderManager& render() { return vornui::VornUI::render(); }
    // Builds a new Callback on each call. The tests defer with one and cancel or query with
    // another, so the manager has to match calls by object and method, not by Callback instance.
    Callback a() { return Callback::bind(rec, &Recorder::a); }
    Callback b() { return Callback::bind(rec, &Recorder::b); }
    Callback c() { return Callback::bind(rec, &Recorder::c); }

    std::vector<std::string> log;
    // Held by shared_ptr so that a test can drop one while a call on it is still queued. `other`
    // offers the same methods on a second object.
    std::shared_ptr<Recorder> rec, other;
};

using Step = std::function<void(DeferredCalls&)>;
// One row of the table: the steps run in order before the pass, and `ran` is the whole log
// expected after it. The name also becomes the test's name, so it has to be a unique identifier.
struct OrderCase {
    std::string name;
    std::vector<Step> steps;
    std::vector<std::string> ran;
};
// Found by GoogleTest through argument lookup; it prints a failing row by its name instead of
// dumping its bytes.
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class DeferredOrder : public DeferredCalls, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(DeferredOrder, RunsInThePass) {
    for (const auto& step : GetParam().steps) step(*this);
    // Checked before pass() because a call that ran at once could otherwise leave the same final
    // log.
    EXPECT_TRUE(log.empty()) << "nothing runs before the pass";
    pass();
    EXPECT_EQ(log, GetParam().ran);
}

// Returns a step that captures the method pointer and the arguments by value, since the table is
// built before the fixture it will run on exists. The Callback is made only when the step runs,
// from that fixture's recorder.
Step defer(Callback (DeferredCalls::*m)(), std::vector<Value> args = {}) {
    return [=](DeferredCalls& t) { t.render().callLater((t.*m)(), args); };
}
Step cancel(Callback (DeferredCalls::*m)()) {
    return [=](DeferredCalls& t) { t.render().clearCallLater((t.*m)()); };
}

// Cancelling empties a place in the queue without giving it up: after defer a, cancel a, defer b,
// defer a, the log is a, b and not b, a. Likewise a second deferral changes neither place nor
// arguments, so a(1) followed by a(2) runs once as a(1).
INSTANTIATE_TEST_SUITE_P(
    Table, DeferredOrder,
    ::testing::Values(
        OrderCase{"keepsTheFirstArguments", {defer(&DeferredCalls::a, {1}), defer(&DeferredCalls::a, {2})}, {"a(1)"}},
        OrderCase{"deferredAgainKeepsItsPlace",
                  {defer(&DeferredCalls::a), defer(&DeferredCalls::b), defer(&DeferredCalls::a)},
                  {"a", "b"}},
        OrderCase{"cancelledThenDeferredRunsAtTheEarlierPlace",
                  {defer(&DeferredCalls::a), cancel(&DeferredCalls::a), defer(&DeferredCalls::b),
                   defer(&DeferredCalls::a)},
                  {"a", "b"}},
        OrderCase{"cancelledDoesNotRun", {defer(&DeferredCalls::a), cancel(&DeferredCalls::a)}, {}},
        OrderCase{"sameMethodOfAnotherObjectIsAnotherCall",
                  {defer(&DeferredCalls::a, {1}),
                   [](DeferredCalls& f) { f.render().callLater(Callback::bind(f.other, &Recorder::a), {2}); }},
                  {"a(1)", "a(2)"}}),
    [](const ::testing::TestParamInfo<OrderCase>& i) { return i.param.name; });

TEST_F(DeferredCalls, ACallDeferredDuringThePassRunsInItAfterEverythingQueuedBefore) {
    // Runs while a() is executing, when b is still waiting. The single pass() below must therefore
    // pick up c as well, behind b.
    rec->duringA = [this] { render().callLater(c()); };
    render().callLater(a());
    render().callLater(b());
    pass();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
}

// The outer pass runs a(1), whose hook defers a(2) and runs it in a nested pass. When both have
// returned, the outer pass must neither run a again nor leave it pending.
TEST_F(DeferredCalls, ACallThatDefersItselfAndRunsAPassInsideRunsTwiceAndIsThenForgotten) {
    bool first = true;
    rec->duringA = [&] {
        // Lets only the first run through: exchange returns true once and false from then on.
        // Without it each run of a() would defer and render itself again without end.
        if (!std::exchange(first, false)) return;
        render().callLater(a(), {2});
        render().renderAll();
    };
    render().callLater(a(), {1});
    pass();
    EXPECT_EQ(log, (std::vector<std::string>{"a(1)", "a(2)"}));
    EXPECT_FALSE(render().isPending(a()));
    render().callLater(a(), {3});
    pass();
    EXPECT_EQ(log.back(), "a(3)") << "its record, kept while it ran, still works";
}

TEST_F(DeferredCalls, RunningEarlyRunsOnceAndOnlyWhenPending) {
    render().callLater(a(), {5});
    // Runs a at once with its deferred argument, which the log shows before any pass.
    render().exeCallLater(a());
    EXPECT_EQ(log, std::vector<std::string>{"a(5)"});
    render().exeCallLater(b());
    pass();
    EXPECT_EQ(log, std::vector<std::string>{"a(5)"}) << "the pass skips it, and b was never pending";
}

TEST_F(DeferredCalls, AFailingCallIsReportedAndTheRestOfThePassRuns) {
    // Must exist before the pass so that the error report lands in its lines.
    test_support::DebugCapture capture;
    // One good call is queued on each side of the failing one, so the log shows that neither is
    // lost.
    render().callLater(a());
    render().callLater(Callback::bind(rec, &Recorder::fails));
    render().callLater(b());
    pass();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(render().pendingCount(), 0u);
    // Asserted, because the next line indexes the first captured line.
    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_NE(capture.lines[0].find("broken"), std::string::npos) << capture.lines[0];
}

TEST_F(DeferredCalls, ACallOfAnObjectThatDiedIsSkipped) {
    render().callLater(Callback::bind(other, &Recorder::a));
    render().callLater(b());
    // Drops the fixture's own reference. A queued callback that owned its object would keep it
    // alive, and the log would read a, b.
    other.reset();
    pass();
    EXPECT_EQ(log, std::vector<std::string>{"b"});
}

TEST_F(DeferredCalls, EveryPassIsAnnouncedOnTheRenderTargetEvenWithNothingLeftToRun) {
    int announced = 0;
    stage().addEventListener(vornui::events::VornUIEvent::RENDER_COMPLETED, Callback::lambda([&] { ++announced; }));
    // Deferring subscribes the manager to the target, and cancelling does not undo that. The first
    // pass is thus announced with nothing to run, while the second, with no deferral before it, is
    // not.
    render().callLater(a());
    render().clearCallLater(a());
    pass();
    EXPECT_EQ(announced, 1);
    pass();
    EXPECT_EQ(announced, 1) << "idle: no subscription, no pass";
    render().callLater(b());
    pass();
    EXPECT_EQ(announced, 2);
}

TEST_F(DeferredCalls, ChangingTheTargetWhilePendingRunsOnTheNextDeferral) {
    render().callLater(a());
    // The call stays queued while the target is a sprite that is not on the stage, so the pass
    // below does not reach it. Deferring b after the switch back runs both, with a still in its
    // earlier place.
    render().setRenderED(platform::make<platform::Sprite>());
    pass();
    EXPECT_TRUE(log.empty()) << "unsubscribed from the old target";
    render().setRenderED(stagePtr());
    render().callLater(b());
    pass();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
}

TEST(VornUIEventTest, CopyKeepsTypePayloadBubblingAndCancelability) {
    auto e = platform::make<vornui::events::VornUIEvent>("scaleChange", 1.5, true, true);
    // The cast gives null if the clone is a plain event, which would have lost the payload.
    auto copy = std::dynamic_pointer_cast<vornui::events::VornUIEvent>(e->clone());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, e);
    EXPECT_EQ(copy->type(), "scaleChange");
    EXPECT_EQ(copy->data.toNumber(), 1.5);
    EXPECT_TRUE(copy->bubbles());
    EXPECT_TRUE(copy->cancelable());
}

}  // namespace
