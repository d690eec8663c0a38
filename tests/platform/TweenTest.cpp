// Tweens on the headless loop's virtual clock: to and from, delays, easing,
// onComplete with its parameters, killing, overlapping tweens of one
// property, objects that die mid-tween, and the dynamic options object.

#include "platform/loop/Tween.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "HeadlessStage.hpp"
#include "platform/loop/Timer.hpp"
#include "platform/core/Clock.hpp"
#include "platform/core/Containers.hpp"
#include "platform/loop/Easing.hpp"
#include "platform/core/Errors.hpp"
#include "platform/pixels/Geometry.hpp"
#include "platform/display/Sprite.hpp"
#include "platform/loop/Timer.hpp"

namespace {

using platform::Callback;
using platform::make;
using platform::Sprite;
using platform::Tweens;
using platform::TweenVars;
using platform::Value;
namespace easing = platform::easing;

// --- Curves ----------------------------------------------------------------------

struct CurveCase {
    // One curve with its name and its values at a quarter, half and three quarters of the way.
    const char* name;
    easing::Curve curve;
    double at25, at50, at75;
};

// The expected values are exact fractions: quadOut at 0.25 is 1 - 0.75 * 0.75 = 0.4375, and
// cubicInOut there is 4 * 0.25^3 = 0.0625. The ends must be exactly 0 and 1.
TEST(Easing, CurvesRunFromZeroToOneThroughTheirKnownValues) {
    const CurveCase cases[] = {
        {"linear", easing::linear, 0.25, 0.5, 0.75},
        {"quadIn", easing::quadIn, 0.0625, 0.25, 0.5625},
        {"quadOut", easing::quadOut, 0.4375, 0.75, 0.9375},
        {"quadInOut", easing::quadInOut, 0.125, 0.5, 0.875},
        {"cubicIn", easing::cubicIn, 0.015625, 0.125, 0.421875},
        {"cubicOut", easing::cubicOut, 0.578125, 0.875, 0.984375},
        {"cubicInOut", easing::cubicInOut, 0.0625, 0.5, 0.9375},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.curve(0), 0);
        EXPECT_DOUBLE_EQ(c.curve(0.25), c.at25);
        EXPECT_DOUBLE_EQ(c.curve(0.5), c.at50);
        EXPECT_DOUBLE_EQ(c.curve(0.75), c.at75);
        EXPECT_EQ(c.curve(1), 1);
        EXPECT_EQ(easing::byName(c.name), c.curve);
    }
    // An unknown name gives null rather than a fallback curve, so the caller decides what to do
    // about it.
    EXPECT_EQ(easing::byName("bounceOut"), nullptr);
    EXPECT_EQ(easing::DEFAULT, easing::quadOut);
}

// --- On the loop -----------------------------------------------------------------

class TweenTest : public display_testing::HeadlessStage {
protected:
    void SetUp() override {
        // The base class goes first because the next statement already uses its stage.
        HeadlessStage::SetUp();
        // A frame every 125 ms, so frames fall on the times the tests name.
        stage().setFrameRate(8);
    }
    // Runs the loop until the virtual clock reads ms.
    void runUntil(double ms) { loop().advance(ms - platform::milliseconds()); }

    // A callback that records its two arguments and the node's x and y.
    Callback recorder(std::vector<std::string>& calls) {
        // The callback keeps references to calls and to the fixture, so calls must outlive the
        // tween. The node is read when the callback runs, which shows the values at that moment,
        // as in \"walked 3 at x=0.1 y=7\".
        return Callback::lambda([&calls, this](std::string what, double n) {
            calls.push_back(what + " " + platform::numberToText(n) + " at x=" + platform::numberToText(node->x()) +
                            " y=" + platform::numberToText(node->y()));
        });
    }

    // A new sprite for each test, since gtest builds a new fixture every time.
    std::shared_ptr<Sprite> node = make<Sprite>();
};

// A time on the virtual clock and the value expected then.
struct Sample {
    double ms;
    double value;
};

TEST_F(TweenTest, FromY640ToZeroWithCubicInOutSetsTheStartAtOnceAndEndsExactly) {
    // A from runs from the given value to the one the object has now, here 640 to 0. A quarter of
    // the way in, the curve is at 0.0625, so y is 640 * 0.9375 = 600.
    Tweens::from(node, 0.5, {.properties = {{"y", 640}}, .ease = easing::cubicInOut});
    EXPECT_EQ(node->y(), 640);
    for (const Sample s : {Sample{125, 600}, Sample{250, 320}, Sample{375, 40}, Sample{500, 0}}) {
        runUntil(s.ms);
        EXPECT_DOUBLE_EQ(node->y(), s.value) << "at " << s.ms << " ms";
    }
    EXPECT_FALSE(Tweens::isTweening(node));
}

TEST_F(TweenTest, ToStartsFromTheCurrentValuesWithTheDefaultEasingOnAnyReflectedObject) {
    auto position = make<platform::Point>(20, -40);  // not a display object
    Tweens::to(position, 1, {.properties = {{"x", 100}, {"y", 40}}});
    runUntil(500);
    // The default curve is quadOut, at 0.75 after half the time. Both coordinates travel 80 units,
    // so x is 20 + 60 = 80 and y is -40 + 60 = 20.
    EXPECT_DOUBLE_EQ(position->x, 20 + 80 * 0.75);
    EXPECT_DOUBLE_EQ(position->y, -40 + 80 * 0.75);
    runUntil(1000);
    EXPECT_EQ(position->x, 100);
    EXPECT_EQ(position->y, 40);
}

TEST_F(TweenTest, FromWithADelayHoldsItsStartValuesThroughTheDelay) {
    Tweens::from(node, 0.5, {.properties = {{"y", 640}}, .delay = 0.25, .ease = easing::cubicInOut});
    EXPECT_EQ(node->y(), 640);
    // The curve's time starts after the delay: at 375 ms only 125 of the 500 ms have run, which
    // gives 600 as in the test without a delay.
    for (const Sample s : {Sample{125, 640}, Sample{250, 640}, Sample{375, 600}, Sample{500, 320}, Sample{750, 0}}) {
        runUntil(s.ms);
        EXPECT_DOUBLE_EQ(node->y(), s.value) << "at " << s.ms << " ms";
    }
}

TEST_F(TweenTest, ToWithADelayStartsFromTheValueItFindsWhenTheDelayEnds) {
    Tweens::to(node, 0.5, {.properties = {{"x", 100}}, .delay = 0.25, .ease = easing::linear});
    runUntil(125);
    EXPECT_EQ(node->x(), 0);
    // Moves the node during the delay. The start is read at 250 ms, so the way is 50 to 100, and a
    // quarter of it at 375 ms gives 62.5. A start taken in the call would give 25.
    node->setX(50);
    for (const Sample s : {Sample{250, 50}, Sample{375, 62.5}, Sample{750, 100}}) {
        runUntil(s.ms);
        EXPECT_DOUBLE_EQ(node->x(), s.value) << "at " << s.ms << " ms";
    }
}

TEST_F(TweenTest, OnCompleteReceivesItsParametersOnceAfterTheExactEndValues) {
    node->setX(0.7);
    std::vector<std::string> calls;
    // 0.7 + (0.1 - 0.7) * 1 is not 0.1 in doubles: the end is set, not computed.
    Tweens::to(node, 0.25,
               {.properties = {{"x", 0.1}, {"y", 7}}, .onComplete = recorder(calls), .onCompleteParams = {"walked", 3}});
    runUntil(125);
    EXPECT_TRUE(calls.empty());
    // Runs to twice the tween's length, so a second call of onComplete would add another entry.
    runUntil(500);
    EXPECT_EQ(calls, std::vector<std::string>{"walked 3 at x=0.1 y=7"});
}

TEST_F(TweenTest, ZeroSecondsEndsOnTheNextFrameNotInsideTheCall) {
    std::vector<std::string> calls;
    // A negative delay counts as none. Even with no time to run, the call itself changes nothing,
    // so a caller can finish its own work before onComplete comes.
    Tweens::to(node, 0, {.properties = {{"x", 40}}, .delay = -1, .onComplete = recorder(calls), .onCompleteParams = {"now", 0}});
    EXPECT_EQ(node->x(), 0);
    EXPECT_TRUE(calls.empty());
    loop().step();
    EXPECT_EQ(calls, std::vector<std::string>{"now 0 at x=40 y=0"});
}

TEST_F(TweenTest, StepsOncePerFrameHoweverOftenTheLoopTurns) {
    stage().setFrameRate(60);
    int eased = 0;
    // The curve counts its calls. With one property it is called once per step, and ten seconds
    // are long enough for the tween not to end during the test.
    Tweens::to(node, 10, {.properties = {{"x", 1}}, .ease = [&eased](double t) {
                              ++eased;
                              return t;
                          }});
    // A timer every millisecond gives the loop many turns between frames.
    platform::setInterval(Callback::lambda([] {}), 1);
    loop().step(3);
    EXPECT_EQ(eased, 3);
}

// --- Killing and overlapping -------------------------------------------------------

TEST_F(TweenTest, KillTweensOfStopsEveryTweenOfThatObjectOnly) {
    auto other = make<Sprite>();
    std::vector<std::string> calls;
    Tweens::to(node, 1, {.properties = {{"x", 100}}, .ease = easing::linear, .onComplete = recorder(calls),
                         .onCompleteParams = {"x", 0}});
    // Still in its delay when the kill comes, but its start value was set in the call. Killing
    // must remove waiting tweens as well as running ones.
    Tweens::from(node, 1, {.properties = {{"alpha", 0}}, .delay = 0.5, .onComplete = recorder(calls),
                           .onCompleteParams = {"alpha", 0}});
    Tweens::to(other, 0.5, {.properties = {{"y", 10}}});
    runUntil(250);
    Tweens::killTweensOf(node);
    EXPECT_FALSE(Tweens::isTweening(node));
    EXPECT_TRUE(Tweens::isTweening(other));
    // Long after both killed tweens would have ended, so a survivor would have moved the node or
    // called back. x stays at the quarter it had reached, 100 * 0.25 = 25.
    runUntil(1500);
    EXPECT_EQ(node->x(), 25);     // where the kill left it
    EXPECT_EQ(node->alpha(), 0);  // the from's start value stays
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(other->y(), 10);
    EXPECT_EQ(Tweens::count(), 0u);
}

TEST_F(TweenTest, ANewTweenTakesOverSharedPropertiesAndTheOldKeepsTheRest) {
    std::vector<std::string> calls;
    Tweens::to(node, 1, {.properties = {{"x", 100}, {"y", 100}}, .ease = easing::linear,
                         .onComplete = recorder(calls), .onCompleteParams = {"first", 1}});
    runUntil(250);
    // Takes x over from 25, where the first tween has brought it, and leaves y alone. At 500 ms x
    // is halfway from 25 to 0, so 12.5, while y has gone on to 50.
    Tweens::to(node, 0.5, {.properties = {{"x", 0}}, .ease = easing::linear, .onComplete = recorder(calls),
                           .onCompleteParams = {"second", 2}});
    runUntil(500);
    EXPECT_EQ(node->x(), 12.5);
    EXPECT_EQ(node->y(), 50);
    runUntil(1000);
    // The second ends at 750 ms, with y at 75. The first still completes at 1000 ms because y is
    // left to it, and it doesn't touch x again.
    EXPECT_EQ(calls, (std::vector<std::string>{"second 2 at x=0 y=75", "first 1 at x=0 y=100"}));
}

TEST_F(TweenTest, ATweenThatLosesEveryPropertyEndsWithoutOnComplete) {
    std::vector<std::string> calls;
    Tweens::to(node, 1, {.properties = {{"alpha", 0}}, .ease = easing::linear, .onComplete = recorder(calls),
                         .onCompleteParams = {"lost", 0}});
    runUntil(250);
    Tweens::to(node, 0.25, {.properties = {{"alpha", 0.5}}, .ease = easing::linear});
    // The first tween is gone as soon as its one property is taken, before another frame runs. Its
    // onComplete stays silent even at 1250 ms, past its planned end.
    EXPECT_EQ(Tweens::count(), 1u);
    runUntil(1250);
    EXPECT_EQ(node->alpha(), 0.5);
    EXPECT_TRUE(calls.empty());
}

// A fade out queued behind a running fade in, as a fade through black does.
TEST_F(TweenTest, AWaitingTweenTakesOverOnlyWhenItsDelayEnds) {
    std::vector<std::string> calls;
    // Made first but waiting until 500 ms. The fade in made after it must not remove it, though
    // both use alpha. When its delay ends it starts from the 1 it finds there, so alpha is 0.5 at
    // 750 ms.
    Tweens::to(node, 0.5, {.properties = {{"alpha", 0}}, .delay = 0.5, .ease = easing::linear,
                           .onComplete = recorder(calls), .onCompleteParams = {"out", 0}});
    node->setAlpha(0);
    Tweens::to(node, 0.5, {.properties = {{"alpha", 1}}, .ease = easing::linear});
    for (const Sample s : {Sample{250, 0.5}, Sample{500, 1}, Sample{750, 0.5}, Sample{1000, 0}}) {
        runUntil(s.ms);
        EXPECT_DOUBLE_EQ(node->alpha(), s.value) << "at " << s.ms << " ms";
    }
    EXPECT_EQ(calls, std::vector<std::string>{"out 0 at x=0 y=0"});
}

TEST_F(TweenTest, AFromOwnsItsPropertiesDuringItsDelay) {
    Tweens::to(node, 2, {.properties = {{"y", 100}}, .ease = easing::linear});
    runUntil(125);
    // At 125 ms the first tween has brought y to 100 / 16 = 6.25, which becomes this one's end. It
    // waits until 625 ms and ends at 1125.
    Tweens::from(node, 0.5, {.properties = {{"y", 640}}, .delay = 0.5, .ease = easing::linear});
    runUntil(500);
    // Still in the delay. Had the first tween kept y, it would have written 25 here.
    EXPECT_EQ(node->y(), 640);
    runUntil(875);
    EXPECT_DOUBLE_EQ(node->y(), 640 - (640 - 6.25) * 0.5);  // back to where it was when the from was made
    // The first tween would have ended at 2000 ms with y at 100. It doesn't get y back after the
    // from has finished.
    runUntil(2500);
    EXPECT_EQ(node->y(), 6.25);
}

// --- Objects that die, callbacks that intervene ---------------------------------------

TEST_F(TweenTest, AnObjectThatDiesMidTweenIsSkippedSilently) {
    std::vector<std::string> calls;
    auto doomed = make<Sprite>();
    Tweens::to(doomed, 0.5, {.properties = {{"x", 10}}, .onComplete = recorder(calls), .onCompleteParams = {"dead", 0}});
    // Nothing else holds this point, so it is gone when the statement ends: a tween doesn't keep
    // its target alive.
    Tweens::from(make<platform::Point>(), 0.5, {.properties = {{"x", 10}}, .delay = 0.25});  // dies at once
    runUntil(125);
    doomed.reset();
    runUntil(750);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(Tweens::count(), 0u);
}

TEST_F(TweenTest, OnCompleteMayChainATweenAndKillOthersDueInTheSameFrame) {
    auto other = make<Sprite>();
    std::vector<std::string> calls;
    // This tween was made first, and its callback kills the other before that one finishes in the
    // same frame. It also starts a tween while the loop is still stepping them, so both changes
    // must be allowed inside a callback.
    Tweens::to(node, 0.25, {.properties = {{"x", 10}}, .onComplete = Callback::lambda([&] {
                                Tweens::killTweensOf(other);
                                Tweens::to(node, 0.25, {.properties = {{"x", 20}}, .onComplete = recorder(calls),
                                                        .onCompleteParams = {"chained", 2}});
                            })});
    Tweens::to(other, 0.25, {.properties = {{"x", 10}}, .onComplete = Callback::lambda([&] { calls.push_back("other"); })});
    runUntil(750);
    EXPECT_EQ(calls, std::vector<std::string>{"chained 2 at x=20 y=0"});
    // The other was killed before its end value was set, so x stays short of 10.
    EXPECT_LT(other->x(), 10);
}

TEST_F(TweenTest, AFailingOnCompleteCostsTheOtherTweensNothing) {
    auto other = make<Sprite>();
    std::vector<std::string> calls;
    Tweens::to(node, 0.25, {.properties = {{"x", 10}},
                            .onComplete = Callback::lambda([] { throw std::runtime_error("broken handler"); })});
    Tweens::to(other, 0.25, {.properties = {{"x", 10}}, .onComplete = Callback::lambda([&] { calls.push_back("other"); })});
    ::testing::internal::CaptureStderr();
    // The exception stops at the tween: its message goes to stderr, and the second tween, due in
    // the same frame, still completes.
    runUntil(250);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("broken handler"), std::string::npos);
    EXPECT_EQ(calls, std::vector<std::string>{"other"});
    EXPECT_EQ(Tweens::count(), 0u);
}

// --- Checks at the start ---------------------------------------------------------------

TEST_F(TweenTest, PropertiesThatCannotBeTweenedAreRefusedBeforeAnythingChanges) {
    EXPECT_THROW(Tweens::to(node, 1, {.properties = {{"depth", 1}}}), platform::ReferenceError);
    EXPECT_THROW(Tweens::to(loop().stage(), 1, {.properties = {{"stageWidth", 1}}}), platform::ReferenceError);
    EXPECT_THROW(Tweens::to(node, 1, {.properties = {{"name", 1}}}), platform::TypeError);
    // x comes before the bad property and could be tweened. Since a from sets its start values at
    // once, x staying 0 shows that the whole list is checked before the first write.
    EXPECT_THROW(Tweens::from(node, 1, {.properties = {{"x", 50}, {"depth", 1}}}), platform::ReferenceError);
    EXPECT_THROW(Tweens::to(std::shared_ptr<Sprite>(), 1, {}), platform::ArgumentError);
    EXPECT_EQ(node->x(), 0);
    EXPECT_EQ(Tweens::count(), 0u);
}

// --- The dynamic form ------------------------------------------------------------------

TEST_F(TweenTest, AnOptionsObjectCarriesDelayEaseOnCompleteAndItsParameters) {
    std::vector<std::string> calls;
    // In the dynamic form the options share one object with the properties, so delay, ease,
    // onComplete and its parameters are told apart by key, and what remains is tweened if it is a
    // number.
    auto vars = platform::makeObject({
        {"x", 10},
        {"delay", 0.125},
        {"ease", "linear"},
        {"onComplete", platform::makeFunction(recorder(calls))},
        {"onCompleteParams", platform::makeArray({"done", 5})},
        {"direction", "up"},  // a caller's own key: not a number, not tweened
    });
    Tweens::to(Value(node), 0.25, Value(vars));
    // The delay takes 125 ms, so at 250 ms half of the 250 ms tween has run and linear gives x =
    // 5. It ends at 375.
    runUntil(250);
    EXPECT_EQ(node->x(), 5);
    runUntil(375);
    EXPECT_EQ(calls, std::vector<std::string>{"done 5 at x=10 y=0"});
}

TEST_F(TweenTest, AnOptionsObjectMayGiveItsEaseAsAFunction) {
    // Half the time gives 0.5 * 0.5 = 0.25 of the way from 100 to 0, so y is 75.
    auto square = platform::makeFunction(Callback::lambda([](double t) { return t * t; }));
    Tweens::from(Value(node), 0.5, Value(platform::makeObject({{"y", 100}, {"ease", square}})));
    runUntil(250);
    EXPECT_EQ(node->y(), 75);
}

TEST_F(TweenTest, MalformedOptionsAndTargetsAreRefused) {
    struct Case {
        const char* what;
        Value target;
        Value vars;
        bool argumentError;  // else a TypeError
    };
    const Value sprite(node);
    // A value of the wrong kind is a TypeError; a curve name that isn't known and a null target
    // are ArgumentErrors. The two target cases pass empty options, so the target alone can be
    // refused.
    const Case cases[] = {
        {"unknown curve", sprite, Value(platform::makeObject({{"ease", "wobble"}})), true},
        {"curve of a number", sprite, Value(platform::makeObject({{"ease", 3}})), false},
        {"onComplete not a function", sprite, Value(platform::makeObject({{"onComplete", "go"}})), false},
        {"parameters not an array", sprite, Value(platform::makeObject({{"onCompleteParams", 1}})), false},
        {"options not an object", sprite, Value("x"), false},
        {"null target", Value(nullptr), Value(), true},
        {"plain object target", Value(platform::makeObject({{"x", 1}})), Value(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.argumentError) EXPECT_THROW(Tweens::to(c.target, 1, c.vars), platform::ArgumentError);
        else EXPECT_THROW(Tweens::to(c.target, 1, c.vars), platform::TypeError);
    }
    // None of the refused calls may leave a tween behind.
    EXPECT_EQ(Tweens::count(), 0u);
}

}  // namespace
