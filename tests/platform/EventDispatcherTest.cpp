#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/EventDispatcher.hpp"

using namespace platform;

namespace {

// A dispatcher with a parent, as the display tree will supply one.
class Node : public EventDispatcher {
public:
    std::weak_ptr<Node> parent;

protected:
    std::shared_ptr<EventDispatcher> propagationParent() const override { return parent.lock(); }
};

// Records what it hears, so member-function listeners can be tested.
struct Recorder {
    std::vector<std::string>* log;
    std::string name;
    void hear(Event& e) { log->push_back(name + ":" + e.type()); }
    void hearNothing() { log->push_back(name); }
};

class EventDispatcherTest : public ::testing::Test {
protected:
    std::vector<std::string> log;
    Callback note(const std::string& what) {
        return Callback::lambda([this, what](Event& e) {
            log.push_back(what + "@" + std::to_string(static_cast<int>(e.eventPhase())));
        });
    }
};

TEST_F(EventDispatcherTest, PrioritiesThenRegistrationOrder) {
    auto d = make<EventDispatcher>();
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
    d->addEventListener("t", Callback::bind(r, &Recorder::hear), false, 10);
    d->dispatchEvent(make<Event>("t"));
    EXPECT_EQ(log.size(), 1u);
    d->removeEventListener("t", Callback::bind(r, &Recorder::hear));
    EXPECT_FALSE(d->hasEventListener("t"));
}

TEST_F(EventDispatcherTest, ListenerOfADeadObjectIsSkipped) {
    auto d = make<EventDispatcher>();
    auto r = std::make_shared<Recorder>(Recorder{&log, "r"});
    d->addEventListener("t", Callback::bind(r, &Recorder::hearNothing));
    r.reset();
    EXPECT_FALSE(d->hasEventListener("t"));
    d->dispatchEvent(make<Event>("t"));
    EXPECT_TRUE(log.empty());
}

TEST_F(EventDispatcherTest, ChangesDuringADispatchWaitForTheNext) {
    auto d = make<EventDispatcher>();
    Callback late = note("late");
    Callback victim = note("victim");
    d->addEventListener("t", Callback::lambda([&](Event&) {
        log.push_back("first");
        d->addEventListener("t", late);
        d->removeEventListener("t", victim);
    }));
    d->addEventListener("t", victim);
    d->dispatchEvent(make<Event>("t"));
    EXPECT_EQ(log, (std::vector<std::string>{"first", "victim@2"}));
    log.clear();
    d->dispatchEvent(make<Event>("t"));
    EXPECT_EQ(log, (std::vector<std::string>{"first", "late@2"}));
}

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
        node->addEventListener("t", note(std::string(name) + "-capture"), true);
        node->addEventListener("t", note(name));
    }
    leaf->dispatchEvent(make<Event>("t", true));
    EXPECT_EQ(log, (std::vector<std::string>{"root-capture@1", "mid-capture@1", "leaf@2", "mid@3", "root@3"}));
    log.clear();
    leaf->dispatchEvent(make<Event>("t", false));  // no bubbling
    EXPECT_EQ(log, (std::vector<std::string>{"root-capture@1", "mid-capture@1", "leaf@2"}));
}

TEST_F(TreeTest, StopPropagationFinishesTheNodeAndStopImmediateDoesNot) {
    mid->addEventListener("t", Callback::lambda([&](Event& e) {
        log.push_back("mid1");
        e.stopPropagation();
    }));
    mid->addEventListener("t", note("mid2"));
    root->addEventListener("t", note("root"));
    leaf->dispatchEvent(make<Event>("t", true));
    EXPECT_EQ(log, (std::vector<std::string>{"mid1", "mid2@3"}));

    log.clear();
    leaf->addEventListener("u", Callback::lambda([&](Event& e) {
        log.push_back("leaf1");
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
    EXPECT_FALSE(leaf->dispatchEvent(make<Event>("t", true, true)));
    EXPECT_EQ(seenTarget, leaf);
    EXPECT_EQ(seenCurrent, root);
    EXPECT_TRUE(leaf->dispatchEvent(make<Event>("t", true, false)));  // not cancelable
    EXPECT_TRUE(leaf->willTrigger("t"));
    EXPECT_FALSE(mid->hasEventListener("t"));
}

TEST_F(TreeTest, NodesDroppedByACallbackSurviveTheDispatch) {
    root->addEventListener("t", note("root"));
    mid->addEventListener("t", Callback::lambda([&](Event&) {
        leaf.reset();
        mid.reset();
        root.reset();
        log.push_back("dropped");
    }));
    auto event = make<Event>("t", true);
    std::weak_ptr<Node> watch = leaf;
    leaf->dispatchEvent(event);
    EXPECT_EQ(log, (std::vector<std::string>{"dropped", "root@3"}));
    EXPECT_TRUE(watch.expired());
}

TEST_F(TreeTest, ASentEventIsCopiedWhenSentAgain) {
    std::vector<std::shared_ptr<Event>> seen;
    leaf->addEventListener("t", Callback::lambda([&](const std::shared_ptr<Event>& e) { seen.push_back(e); }));
    auto e = make<Event>("t", true, true);
    leaf->dispatchEvent(e);
    leaf->dispatchEvent(e);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], e);
    EXPECT_NE(seen[1], e);
    EXPECT_EQ(seen[1]->type(), "t");
    EXPECT_TRUE(seen[1]->bubbles());
    EXPECT_TRUE(seen[1]->cancelable());
}

}  // namespace
