/*
 * Exercises callbacks both as values and as calls. Equality and hashing rest on the object and
 * member, or on the owner and number given to a lambda, so a callback built twice can still be
 * found. Ownership is weak: once the object dies, calls do nothing. Arguments are converted or
 * dropped to suit the target, except that events are handed to listeners as the very same object,
 * and copies of a lambda share one state.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "platform/core/Callback.hpp"
#include "platform/core/Event.hpp"

using namespace platform;

namespace {

// Its members differ in parameters and result, giving bindings with no argument, with a converted
// number and with a return value.
struct Counter {
    int hits = 0;
    void hit() { ++hits; }
    void add(double n) { hits += static_cast<int>(n); }
    int value() const { return hits; }
};

void freeA() {}
void freeB() {}

TEST(Callback, IdentityIsObjectAndMember) {
    auto a = std::make_shared<Counter>();
    auto b = std::make_shared<Counter>();
    EXPECT_EQ(Callback::bind(a, &Counter::hit), Callback::bind(a, &Counter::hit));
    EXPECT_NE(Callback::bind(a, &Counter::hit), Callback::bind(b, &Counter::hit));
    EXPECT_NE(Callback::bind(a, &Counter::hit), Callback::bind(a, &Counter::add));
    EXPECT_EQ(Callback::of(&freeA), Callback::of(&freeA));
    EXPECT_NE(Callback::of(&freeA), Callback::of(&freeB));
    // Two equal callbacks built separately must also hash alike, or the set would keep both.
    std::unordered_set<Callback, CallbackHash> set{Callback::bind(a, &Counter::hit), Callback::bind(a, &Counter::hit)};
    EXPECT_EQ(set.size(), 1u);
}

TEST(Callback, LambdasCompareByTheIdentityGiven) {
    auto owner = std::make_shared<Counter>();
    auto anonymous = Callback::lambda([] {});
    // A lambda without an owner is equal to its own copies but not to another lambda with the same
    // empty body.
    EXPECT_EQ(anonymous, Callback(anonymous));
    EXPECT_NE(anonymous, Callback::lambda([] {}));
    // Owner and number alone decide: the two functions here even take different parameters.
    EXPECT_EQ(Callback::lambda(owner, 1, [] {}), Callback::lambda(owner, 1, [](double) {}));
    EXPECT_NE(Callback::lambda(owner, 1, [] {}), Callback::lambda(owner, 2, [] {}));
}

TEST(Callback, HoldsItsObjectWeakly) {
    auto c = std::make_shared<Counter>();
    Callback cb = Callback::bind(c, &Counter::hit);
    std::weak_ptr<Counter> watch = c;
    cb();
    EXPECT_EQ(c->hits, 1);
    // This drops the last strong reference, so the expired watch proves that the callback held
    // none.
    c.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(cb.alive());
    EXPECT_TRUE(cb().isUndefined());  // calling a dead callback does nothing

    auto owner = std::make_shared<Counter>();
    int calls = 0;
    // The body never uses the owner, yet the call is suppressed once the owner is gone.
    Callback owned = Callback::lambda(owner, 0, [&] { ++calls; });
    owner.reset();
    owned();
    EXPECT_EQ(calls, 0);
}

TEST(Callback, KnowsItsArityAndConvertsArguments) {
    auto c = std::make_shared<Counter>();
    EXPECT_EQ(Callback::bind(c, &Counter::hit).arity(), 0);
    EXPECT_EQ(Callback::bind(c, &Counter::add).arity(), 1);
    EXPECT_EQ(Callback::lambda([](const Value&, double) {}).arity(), 2);
    // The parameter is a double, so the text "4" is converted to a number before the call.
    Callback::bind(c, &Counter::add)(Value("4"));
    EXPECT_EQ(c->hits, 4);
    Value extra[] = {Value(1), Value(2)};
    Callback::bind(c, &Counter::hit)(std::span<const Value>(extra));  // extra arguments are dropped
    // 4 from add plus 1 from hit, which also shows that a member's result comes back to the
    // caller.
    EXPECT_EQ(Callback::bind(c, &Counter::value)().asNumber(), 5);
}

// Listeners of every form get the event itself, however they take it, and
// none is called once its object has died.
struct EventTaker {
    // Addresses are kept so the test can tell the event itself from an equal copy.
    std::vector<const Event*> heard;
    void byPointer(const std::shared_ptr<Event>& e) { heard.push_back(e.get()); }
    void byReference(Event& e) { heard.push_back(&e); }
};
std::vector<const Event*> freelyHeard;
void hearFreely(const std::shared_ptr<Event>& e) { freelyHeard.push_back(e.get()); }

TEST(Callback, EventListenersOfEveryFormGetTheEventItself) {
    auto taker = std::make_shared<EventTaker>();
    auto owner = std::make_shared<Counter>();
    std::vector<const Event*> lambdaHeard;
    const std::vector<Callback> listeners = {
        Callback::bind(taker, &EventTaker::byPointer),
        Callback::bind(taker, &EventTaker::byReference),
        Callback::lambda(owner, 7, [&](const std::shared_ptr<Event>& e) { lambdaHeard.push_back(e.get()); }),
        Callback::lambda([&](Event& e) { lambdaHeard.push_back(&e); }),
        Callback::of(&hearFreely),
    };
    auto event = make<Event>("t");
    for (const Callback& c : listeners) c.callWithEvent(event);
    EXPECT_EQ(taker->heard, (std::vector<const Event*>{event.get(), event.get()}));
    EXPECT_EQ(lambdaHeard, (std::vector<const Event*>{event.get(), event.get()}));
    EXPECT_EQ(freelyHeard, std::vector<const Event*>{event.get()});

    // The event stays alive on purpose; what has died is the objects behind the first three
    // listeners.
    taker.reset();
    owner.reset();
    lambdaHeard.clear();
    // The fourth listener has no owner and would still write to lambdaHeard, so the loop stops
    // before it.
    for (size_t i = 0; i < 3; ++i) listeners[i].callWithEvent(event);
    EXPECT_TRUE(lambdaHeard.empty()) << "the owner of the third listener died";
}

TEST(Callback, CopiesOfALambdaShareItsState) {
    const Callback counting = Callback::lambda([n = 0]() mutable { return ++n; });
    const Callback copy = counting;
    EXPECT_EQ(counting().asNumber(), 1);
    // The copy continues at 2 because both callbacks reach the same counter; a copied lambda would
    // have started again at 1.
    EXPECT_EQ(copy().asNumber(), 2);
}

}  // namespace
