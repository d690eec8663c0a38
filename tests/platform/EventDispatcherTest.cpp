/*
 * Registers listeners on event dispatchers, sends events and compares the order in which the
 * listeners wrote to a log. The first group uses a single dispatcher and covers priority,
 * duplicate registration, dead listeners and changes made while a dispatch is running. The second
 * group links three nodes from root to leaf and follows events through capture, target and
 * bubbling, including stopping, cancelling and dropping nodes on the way. Most log entries end in
 * the number of the event phase, so one comparison checks both who heard the event and when.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/EventDispatcher.hpp"

using namespace platform;

namespace {

// A dispatcher with a parent, as the display tree will supply one.
class Node : public EventDispatcher {
public:
    // Weak, so a child does not keep its parent alive and a test can let go of the whole chain.
    std::weak_ptr<Node> parent;

protected:
    // The dispatcher asks here for the next node up. An unset or expired parent locks to null,
    // which is where the route ends.
    std::shared_ptr<EventDispatcher> propagationParent() const override { return parent.lock(); }
};

// Records what it hears, so member-function listeners can be tested.
struct Recorder {
    // Points at the fixture's log and does not own it, so a recorder must not be called after the
    // fixture is gone.
    std::vector<std::string>* log;
    std::string name;
    void hear(Event& e) { log->push_back(name + ":" + e.type()); }
    // Takes no event, so that binding a member function without parameters is covered as well as
    // one with them.
    void hearNothing() { log->push_back(name); }
};

class EventDispatcherTest : public ::testing::Test {
protected:
    std::vector<std::string> log;
    // Writes the label and the phase number, as in "low@2". The numbers are 1 for capture, 2 for
    // the target and 3 for bubbling. The label is copied into the callback, while the log is
    // reached through the fixture.
    Callback note(const std::string& what) {
        return Callback::lambda([this, what](Event& e) {
            log.push_back(what + "@" + std::to_string(static_cast<int>(e.eventPhase())));
        });
    }
};

TEST_F(EventDispatcherTest, PrioritiesThenRegistrationOrder) {
    auto d = make<EventDispatcher>();
    // Added first but with priority -1, so it has to run last. The two without a priority count as
    // 0 and keep their order of registration between the high and the low one.
    d->addEventListener("t", note("low"), false, -1);
    d->addEventListener("t", note("first"));
    d->addEventListener("t", note("high"), false, 5);
    d->addEventListener("t", note("second"));
    d->dispatchEvent(make<Event>("t"));
    EXPECT_EQ(log, (std::vector<std::string>{"high@2", "first@2", "second@2", "low@2"}));
}

TEST_F(EventDispatcherTest, TheSameListenerTwiceIsOneRegistration) {
    auto d = make<EventDispatcher>();
    auto r = std::make_shared<Recorder>(Recorder{&log, "r"});
    d->addEventListener("t", Callback::bind(r, &Recorder::hear));
    // Built anew, yet equal to the first because it binds the same object and the same method. The
    // different priority does not make it a second registration.
    d->addEventListener("t", Callback::bind(r, &Recorder::hear), false, 10);
    d->dispatchEvent(make<Event>("t"));
    EXPECT_EQ(log.size(), 1u);
    // One removal is enough to empty the type, which would not hold if the second add had been
    // stored.
    d->removeEventListener("t", Callback::bind(r, &Recorder::hear));
    EXPECT_FALSE(d->hasEventListener("t"));
}

TEST_F(EventDispatcherTest, ListenerOfADeadObjectIsSkipped) {
    auto d = make<EventDispatcher>();
    auto r = std::make_shared<Recorder>(Recorder{&log, "r"});
    d->addEventListener("t", Callback::bind(r, &Recorder::hearNothing));
    // The callback does not own the recorder, so this destroys it. The listener then counts as
    // absent even before a dispatch comes across it.
    r.reset();
    EXPECT_FALSE(d->hasEventListener("t"));
    d->dispatchEvent(make<Event>("t"));
    EXPECT_TRUE(log.empty());
}

TEST_F(EventDispatcherTest, ChangesDuringADispatchWaitForTheNext) {
    auto d = make<EventDispatcher>();
    Callback late = note("late");
    Callback victim = note("victim");
    // Runs again in the second dispatch, where adding late a second time and removing the absent
    // victim both change nothing.
    d->addEventListener("t", Callback::lambda([&](Event&) {
        log.push_back("first");
        d->addEventListener("t", late);
        d->removeEventListener("t", victim);
    }));
    d->addEventListener("t", victim);
    d->dispatchEvent(make<Event>("t"));
    // The victim still hears this event although it was removed before its turn, and late has to
    // wait.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "victim@2"}));
    log.clear();
    d->dispatchEvent(make<Event>("t"));
    EXPECT_EQ(log, (std::vector<std::string>{"first", "late@2"}));
}

// A change made by the first listener during a dispatch: the dispatch
// keeps the listener set it started with, the next one sees the change.
TEST_F(EventDispatcherTest, ChangesDuringADispatchAsATable) {
    // The during list is what the dispatch that makes the change must call, and the after list is
    // what the next dispatch must call.
    struct Case {
        const char* what;
        std::function<void(EventDispatcher&, std::map<std::string, Callback>&)> change;
        std::vector<std::string> during, after;
    };
    using Named = std::map<std::string, Callback>;
    const Case cases[] = {
        {"add a high priority one", [](EventDispatcher& d, Named& n) { d.addEventListener("t", n["new"], false, 9); },
         {"first", "b", "c"}, {"new", "first", "b", "c"}},
        {"remove a later one", [](EventDispatcher& d, Named& n) { d.removeEventListener("t", n["c"]); },
         {"first", "b", "c"}, {"first", "b"}},
        {"remove itself", [](EventDispatcher& d, Named& n) { d.removeEventListener("t", n["first"]); },
         {"first", "b", "c"}, {"b", "c"}},
        {"remove and add again: registered anew, last",
         [](EventDispatcher& d, Named& n) {
             // The running dispatch is not affected, but the registration itself is gone at once.
             // Adding it back therefore puts it behind c instead of returning it to its old place.
             d.removeEventListener("t", n["b"]);
             d.addEventListener("t", n["b"]);
         },
         {"first", "b", "c"}, {"first", "c", "b"}},
        {"add again with another priority: no effect",
         [](EventDispatcher& d, Named& n) { d.addEventListener("t", n["c"], false, 9); },
         {"first", "b", "c"}, {"first", "b", "c"}},
        {"remove all, add one",
         [](EventDispatcher& d, Named& n) {
             // The listener making the change is among those removed, and b and c still finish the
             // current dispatch.
             for (const char* name : {"first", "b", "c"}) d.removeEventListener("t", n[name]);
             d.addEventListener("t", n["new"]);
         },
         {"first", "b", "c"}, {"new"}},
        {"the other phase and another type are apart",
         [](EventDispatcher& d, Named& n) {
             // Asks for the capture registration, while b was added for the normal phase, so
             // nothing matches. The type "u" has no listeners at all.
             d.removeEventListener("t", n["b"], true);
             d.removeEventListener("u", n["c"]);
         },
         {"first", "b", "c"}, {"first", "b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto d = make<EventDispatcher>();
        std::vector<std::string> heard;
        Named named;
        bool changed = false;
        // The lambda keeps the pointer to the name, which is fine because string literals last for
        // the whole program.
        for (const char* name : {"b", "c", "new"})
            named[name] = Callback::lambda([&heard, name] { heard.push_back(name); });
        named["first"] = Callback::lambda([&] {
            heard.push_back("first");
            // The exchange returns the old value, so the change is made in the first dispatch and
            // the second one only shows its effect.
            if (!std::exchange(changed, true)) c.change(*d, named);
        });
        // The one called "new" is left out here, so it can be heard only if the change registers
        // it.
        for (const char* name : {"first", "b", "c"}) d->addEventListener("t", named[name]);
        d->dispatchEvent(make<Event>("t"));
        EXPECT_EQ(heard, c.during);
        heard.clear();
        d->dispatchEvent(make<Event>("t"));
        EXPECT_EQ(heard, c.after);
    }
}

// Many listeners of mixed priorities, half of them removed in a scattered
// order: the rest still run by priority, then registration.
TEST_F(EventDispatcherTest, ManyListenersKeepTheirOrderThroughRemovals) {
    auto d = make<EventDispatcher>();
    std::vector<int> heard;
    std::vector<Callback> callbacks;
    const int count = 300;
    for (int i = 0; i < count; ++i) {
        callbacks.push_back(Callback::lambda([&heard, i] { heard.push_back(i); }));
        // Priorities cycle through 0, 1 and 2, so neighbours in registration order are never
        // neighbours in running order.
        d->addEventListener("t", callbacks.back(), false, i % 3);
    }
    // The condition fails only when i is a multiple of 4, so 225 of the 300 are removed. Since 37
    // shares no factor with 300, the index visits every listener once in a scattered order: i = 1
    // removes 37, i = 9 removes 333 % 300 = 33. The 75 that stay are the multiples of 4.
    for (int i = 0; i < count; ++i)
        if ((i * 7) % 4 != 0) d->removeEventListener("t", callbacks[(i * 37) % count]);
    std::vector<int> expected;
    std::vector<bool> kept(count, true);
    for (int i = 0; i < count; ++i)
        if ((i * 7) % 4 != 0) kept[(i * 37) % count] = false;
    // Builds the expected order straight from the rule: highest priority first and rising
    // registration within each. It begins 8, 20, 32, the kept numbers that leave 2 when divided by
    // 3.
    for (int priority = 2; priority >= 0; --priority)
        for (int i = 0; i < count; ++i)
            if (kept[i] && i % 3 == priority) expected.push_back(i);
    d->dispatchEvent(make<Event>("t"));
    EXPECT_EQ(heard, expected);

    // Goes over all 300, including those already removed, for which the call must do nothing. The
    // dispatcher then has to accept a new listener as if it had never held any.
    for (int i = 0; i < count; ++i) d->removeEventListener("t", callbacks[i]);
    EXPECT_FALSE(d->hasEventListener("t"));
    heard.clear();
    d->addEventListener("t", callbacks[5]);
    d->dispatchEvent(make<Event>("t"));
    EXPECT_EQ(heard, std::vector<int>{5});
}

// A dispatch started from inside a listener sees the set as it is then; the
// outer one goes on with its own.
TEST_F(EventDispatcherTest, ANestedDispatchSeesTheChangesBeforeIt) {
    auto d = make<EventDispatcher>();
    Callback late = note("late");
    Callback victim = note("victim");
    bool nested = false;
    d->addEventListener("t", Callback::lambda([&] {
        log.push_back("outer");
        // True from the second call on, so the nested dispatch logs "outer" and returns here
        // instead of starting yet another one.
        if (std::exchange(nested, true)) return;
        d->removeEventListener("t", victim);
        d->addEventListener("t", late);
        d->dispatchEvent(make<Event>("t"));
    }));
    d->addEventListener("t", victim);
    d->dispatchEvent(make<Event>("t"));
    // The second "outer" and "late@2" come from the nested dispatch, which no longer has the
    // victim. The outer dispatch then resumes with its own set and still calls the victim.
    EXPECT_EQ(log, (std::vector<std::string>{"outer", "outer", "late@2", "victim@2"}));
}

// The fixture holds the owning pointers and the parent links are weak, so resetting these three
// members is enough to release the tree.
class TreeTest : public EventDispatcherTest {
protected:
    std::shared_ptr<Node> root = make<Node>();
    std::shared_ptr<Node> mid = make<Node>();
    std::shared_ptr<Node> leaf = make<Node>();
    void SetUp() override {
        mid->parent = root;
        leaf->parent = mid;
    }
};

TEST_F(TreeTest, CaptureTargetBubbleInOrder) {
    for (auto [node, name] : {std::pair{root, "root"}, {mid, "mid"}, {leaf, "leaf"}}) {
        // Every node gets a listener for both phases. The capture listener on the leaf never shows
        // up in the log, because at the target only the normal ones are called.
        node->addEventListener("t", note(std::string(name) + "-capture"), true);
        node->addEventListener("t", note(name));
    }
    leaf->dispatchEvent(make<Event>("t", true));
    EXPECT_EQ(log, (std::vector<std::string>{"root-capture@1", "mid-capture@1", "leaf@2", "mid@3", "root@3"}));
    log.clear();
    leaf->dispatchEvent(make<Event>("t", false));  // no bubbling
    EXPECT_EQ(log, (std::vector<std::string>{"root-capture@1", "mid-capture@1", "leaf@2"}));
}

TEST_F(TreeTest, CaptureListenersAddedTwiceOrRemovedAmongOthersStillHear) {
    const Callback a = note("a"), b = note("b");
    root->addEventListener("t", a, true);
    root->addEventListener("t", a, true);
    root->addEventListener("u", b, true);
    // A single removal undoes both adds, since the second was a duplicate. The capture listener
    // for the other type must stay in place, which the "b@1" entry confirms.
    root->removeEventListener("t", a, true);
    leaf->dispatchEvent(make<Event>("t", true));
    leaf->dispatchEvent(make<Event>("u", true));
    EXPECT_EQ(log, (std::vector<std::string>{"b@1"}));
    root->addEventListener("t", a, true);
    root->removeEventListener("u", b, true);
    leaf->dispatchEvent(make<Event>("t", true));
    EXPECT_EQ(log, (std::vector<std::string>{"b@1", "a@1"}));
}

TEST_F(TreeTest, AListenerAtTargetOnlyHearsItsOwnNodesEventsNotBubbledOnes) {
    const Callback rootOwn = note("root-own");
    // Marked to hear events sent to this very node. An event bubbling up from the leaf passes it
    // by, while the plain listener next to it hears that event in phase 3.
    root->addEventListener("t", rootOwn.atTargetOnly());
    root->addEventListener("t", note("root"));
    mid->addEventListener("t", note("mid-own").atTargetOnly());
    leaf->dispatchEvent(make<Event>("t", true));
    EXPECT_EQ(log, (std::vector<std::string>{"root@3"}));
    log.clear();
    root->dispatchEvent(make<Event>("t", true));
    EXPECT_EQ(log, (std::vector<std::string>{"root-own@2", "root@2"}));
    // Still the same listener: it is found, and removed, as the plain one.
    EXPECT_EQ(rootOwn, rootOwn.atTargetOnly());
    // Equal to the marked listener already registered, so no second entry appears and the one
    // removal below leaves just the plain "root" listener.
    root->addEventListener("t", rootOwn);
    root->removeEventListener("t", rootOwn);
    log.clear();
    root->dispatchEvent(make<Event>("t", true));
    EXPECT_EQ(log, (std::vector<std::string>{"root@2"}));
}

TEST_F(TreeTest, StopPropagationFinishesTheNodeAndStopImmediateDoesNot) {
    mid->addEventListener("t", Callback::lambda([&](Event& e) {
        log.push_back("mid1");
        // The event ends with the current node: mid2 on the same node still runs and the root is
        // not reached.
        e.stopPropagation();
    }));
    mid->addEventListener("t", note("mid2"));
    root->addEventListener("t", note("root"));
    leaf->dispatchEvent(make<Event>("t", true));
    EXPECT_EQ(log, (std::vector<std::string>{"mid1", "mid2@3"}));

    log.clear();
    leaf->addEventListener("u", Callback::lambda([&](Event& e) {
        log.push_back("leaf1");
        // Stronger than the case above, as even leaf2 on the same node is skipped.
        e.stopImmediatePropagation();
    }));
    leaf->addEventListener("u", note("leaf2"));
    mid->addEventListener("u", note("mid"));
    leaf->dispatchEvent(make<Event>("u", true));
    EXPECT_EQ(log, (std::vector<std::string>{"leaf1"}));
}

TEST_F(TreeTest, TargetsAndDefaultPrevention) {
    std::shared_ptr<EventDispatcher> seenTarget, seenCurrent;
    root->addEventListener("t", Callback::lambda([&](Event& e) {
        seenTarget = e.target();
        seenCurrent = e.currentTarget();
        e.preventDefault();
    }));
    // The result is false because a listener prevented the default of a cancelable event. The same
    // listener runs for the event sent below that cannot be cancelled, and there its call has no
    // effect on the result.
    EXPECT_FALSE(leaf->dispatchEvent(make<Event>("t", true, true)));
    EXPECT_EQ(seenTarget, leaf);
    EXPECT_EQ(seenCurrent, root);
    EXPECT_TRUE(leaf->dispatchEvent(make<Event>("t", true, false)));  // not cancelable
    // Looks along the parents as well, so the root's listener counts for the leaf. The check on
    // mid covers that node alone and finds none.
    EXPECT_TRUE(leaf->willTrigger("t"));
    EXPECT_FALSE(mid->hasEventListener("t"));
}

TEST_F(TreeTest, NodesDroppedByACallbackSurviveTheDispatch) {
    root->addEventListener("t", note("root"));
    mid->addEventListener("t", Callback::lambda([&](Event&) {
        // These were the last owners outside the dispatch, which has to keep its whole route alive
        // itself: mid is still running this callback and the root has yet to be called.
        leaf.reset();
        mid.reset();
        root.reset();
        log.push_back("dropped");
    }));
    auto event = make<Event>("t", true);
    std::weak_ptr<Node> watch = leaf;
    leaf->dispatchEvent(event);
    EXPECT_EQ(log, (std::vector<std::string>{"dropped", "root@3"}));
    // The event is still held at this point, so it must not go on owning its target once the
    // dispatch is over.
    EXPECT_TRUE(watch.expired());
}

TEST_F(TreeTest, ASentEventIsCopiedWhenSentAgain) {
    std::vector<std::shared_ptr<Event>> seen;
    // Takes the shared pointer instead of a reference, so the test can compare the identity of the
    // events it was given.
    leaf->addEventListener("t", Callback::lambda([&](const std::shared_ptr<Event>& e) { seen.push_back(e); }));
    auto e = make<Event>("t", true, true);
    leaf->dispatchEvent(e);
    leaf->dispatchEvent(e);
    ASSERT_EQ(seen.size(), 2u);
    // The first dispatch hands over the caller's own object. The second must use another one that
    // carries the same type and flags, so whoever kept the first does not see it change.
    EXPECT_EQ(seen[0], e);
    EXPECT_NE(seen[1], e);
    EXPECT_EQ(seen[1]->type(), "t");
    EXPECT_TRUE(seen[1]->bubbles());
    EXPECT_TRUE(seen[1]->cancelable());
}

}  // namespace
