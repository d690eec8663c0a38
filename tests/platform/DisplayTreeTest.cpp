// The display tree: the child API, tree notifications, event propagation,
// placement, bounds and coordinate conversion.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "HeadlessStage.hpp"
#include "platform/display/Shape.hpp"
#include "platform/display/Sprite.hpp"

namespace {

using platform::Callback;
using platform::DisplayObject;
using platform::Event;
using platform::make;
using platform::Point;
using platform::Shape;
using platform::Sprite;

// The fill starts at the node's own origin, so its local bounds are exactly w by h and the tests
// can work out sizes and positions by hand.
std::shared_ptr<Shape> box(double w, double h, const std::string& name = "") {
    auto s = make<Shape>();
    s->graphics()->beginFill(0xFF0000);
    s->graphics()->drawRect(0, 0, w, h);
    s->graphics()->endFill();
    s->setName(name);
    return s;
}

// Lists the names in child order, index 0 first, so that one comparison checks both membership and
// order.
std::vector<std::string> namesOf(const Sprite& parent) {
    std::vector<std::string> names;
    for (const auto& c : parent.children()) names.push_back(c->name());
    return names;
}

// --- Child API ----------------------------------------------------------------

TEST(DisplayChildren, AddRemoveAndReorder) {
    auto parent = make<Sprite>();
    auto a = box(1, 1, "a"), b = box(1, 1, "b"), c = box(1, 1, "c");
    parent->addChild(a);
    parent->addChild(c);
    // Inserting at 1 moves c from index 1 to index 2 rather than replacing it.
    parent->addChildAt(b, 1);
    EXPECT_EQ(namesOf(*parent), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(parent->getChildByName("c"), c);
    EXPECT_EQ(parent->getChildByName("zz"), nullptr);
    EXPECT_EQ(parent->getChildIndex(b), 1);

    parent->swapChildren(a, c);
    EXPECT_EQ(namesOf(*parent), (std::vector<std::string>{"c", "b", "a"}));
    // The child is taken out and put back at the new index, and the others close up: c, b, a
    // becomes a, c, b. A swap of the two places would have given a, b, c.
    parent->setChildIndex(a, 0);
    EXPECT_EQ(namesOf(*parent), (std::vector<std::string>{"a", "c", "b"}));
    // Adding a child again moves it to the top.
    parent->addChild(a);
    EXPECT_EQ(namesOf(*parent), (std::vector<std::string>{"c", "b", "a"}));
    parent->swapChildrenAt(0, 2);
    EXPECT_EQ(namesOf(*parent), (std::vector<std::string>{"a", "b", "c"}));

    EXPECT_EQ(parent->removeChildAt(1), b);
    EXPECT_EQ(b->parent(), nullptr);
    parent->removeChildren();
    EXPECT_EQ(parent->numChildren(), 0);
    EXPECT_EQ(a->parent(), nullptr);
}

TEST(DisplayChildren, ReparentingTakesTheNodeFromItsOldParent) {
    auto first = make<Sprite>(), second = make<Sprite>();
    auto child = box(1, 1);
    first->addChild(child);
    // A node has one parent at a time, so the second addition must also take it out of the first
    // list. Otherwise it would be a child of both.
    second->addChild(child);
    EXPECT_EQ(first->numChildren(), 0);
    EXPECT_EQ(child->parent(), second);
}

TEST(DisplayChildren, ContainsCoversTheWholeSubtree) {
    auto top = make<Sprite>(), middle = make<Sprite>();
    auto leaf = box(1, 1);
    top->addChild(middle);
    middle->addChild(leaf);
    EXPECT_TRUE(top->contains(leaf));
    // A node counts as part of its own subtree, but the relation never runs upwards, so middle
    // does not contain top. Off the stage, root() is the topmost ancestor.
    EXPECT_TRUE(top->contains(top.get()));
    EXPECT_FALSE(middle->contains(top.get()));
    EXPECT_EQ(leaf->root(), top);
}

TEST(DisplayChildren, MisuseRaisesErrors) {
    auto top = make<Sprite>(), middle = make<Sprite>();
    top->addChild(middle);
    auto stranger = box(1, 1);
    // Adding an ancestor, or the node itself, would close a loop in the tree, and a walk up the
    // parents would never end.
    EXPECT_THROW(middle->addChild(top), platform::ArgumentError);
    EXPECT_THROW(top->addChild(top), platform::ArgumentError);
    EXPECT_THROW(top->removeChild(stranger), platform::ArgumentError);
    EXPECT_THROW(top->getChildIndex(stranger), platform::ArgumentError);
    // With one child, an insertion may use index 0 or 1, so 5 is out of range. Reading or moving
    // needs a place already in use, so there index 1 is refused too.
    EXPECT_THROW(top->addChildAt(stranger, 5), platform::RangeError);
    EXPECT_THROW(top->getChildAt(1), platform::RangeError);
    EXPECT_THROW(top->removeChildAt(-1), platform::RangeError);
    EXPECT_THROW(top->setChildIndex(middle, 1), platform::RangeError);
    // None of the refused calls may have changed the list before throwing.
    EXPECT_EQ(top->numChildren(), 1);
}

// --- Notifications ------------------------------------------------------------

class TreeNotifications : public display_testing::HeadlessStage {
protected:
    // Records "<type>@<current target>:<target>" for each event heard.
    Callback recorder(const std::string& who) {
        // The name is copied into the callback because the string passed in may be a temporary.
        // The log is reached through the fixture, so all recorders write to one list and the order
        // between nodes can be compared.
        return Callback::lambda([this, who](const std::shared_ptr<Event>& e) {
            auto target = std::dynamic_pointer_cast<DisplayObject>(e->target());
            log.push_back(e->type() + "@" + who + ":" + (target ? target->name() : "?"));
        });
    }
    static std::shared_ptr<Sprite> sprite(const char* name) {
        auto s = make<Sprite>();
        s->setName(name);
        return s;
    }
    // These are listeners without capture, so a node hears its own events and those that bubble up
    // from below, but not ones merely passing down through it.
    void listen(const std::shared_ptr<DisplayObject>& node, const std::string& who) {
        for (const char* type : {Event::ADDED, Event::REMOVED, Event::ADDED_TO_STAGE, Event::REMOVED_FROM_STAGE})
            node->addEventListener(type, recorder(who));
    }
    std::vector<std::string> log;
};

TEST_F(TreeNotifications, AddedBubblesAndStageEventsReachEveryNode) {
    auto holder = sprite("holder");
    stage().addChild(holder);
    auto branch = sprite("branch");
    auto leaf = box(1, 1, "leaf");
    branch->addChild(leaf);
    listen(holder, "holder");
    listen(branch, "branch");
    listen(leaf, "leaf");

    // The leaf joined the branch before anyone listened, so its own "added" is not in the log.
    // "added" has the branch as target and bubbles to the holder. The stage events go to each node
    // of the branch, parent first, and do not bubble, so the holder logs none although it listens
    // for them.
    holder->addChild(branch);
    EXPECT_EQ(log, (std::vector<std::string>{"added@branch:branch", "added@holder:branch",
                                             "addedToStage@branch:branch", "addedToStage@leaf:leaf"}));
    EXPECT_EQ(leaf->stage(), loop().stage());

    log.clear();
    holder->removeChild(branch);
    EXPECT_EQ(log, (std::vector<std::string>{"removed@branch:branch", "removed@holder:branch",
                                             "removedFromStage@branch:branch", "removedFromStage@leaf:leaf"}));
    // Removing the branch must clear the stage for its descendants too, not only for the node that
    // was removed.
    EXPECT_EQ(leaf->stage(), nullptr);
    EXPECT_EQ(branch->parent(), nullptr);
}

// Nodes without a listener of their own get no stage event made; the ones a
// listener can hear still get theirs: through a capture listener above, or
// one that an earlier node's listener added during the same addition.
TEST_F(TreeNotifications, StageEventsReachEveryNodeAListenerCanHear) {
    auto holder = sprite("holder");
    stage().addChild(holder);
    auto branch = sprite("branch");
    auto quiet = box(1, 1, "quiet");
    auto late = box(1, 1, "late");
    branch->addChild(quiet);
    branch->addChild(late);
    for (const char* type : {Event::ADDED_TO_STAGE, Event::REMOVED_FROM_STAGE})
        holder->addEventListener(type, recorder("holder, capturing"), true);
    // This listener runs while the addition is still being announced. The branch is told first, so
    // late has its listener by the time its turn comes. A list of listening nodes fixed at the
    // start would miss it.
    branch->addEventListener(Event::ADDED_TO_STAGE, Callback::lambda([&] {
                                 late->addEventListener(Event::ADDED_TO_STAGE, recorder("late"));
                             }));

    holder->addChild(branch);
    EXPECT_EQ(log, (std::vector<std::string>{"addedToStage@holder, capturing:branch",
                                             "addedToStage@holder, capturing:quiet",
                                             "addedToStage@holder, capturing:late", "addedToStage@late:late"}));
    log.clear();
    holder->removeChild(branch);
    // The late node listens only for the addition, so the removal is logged by the capturing
    // listener alone, once for each of the three nodes.
    EXPECT_EQ(log, (std::vector<std::string>{"removedFromStage@holder, capturing:branch",
                                             "removedFromStage@holder, capturing:quiet",
                                             "removedFromStage@holder, capturing:late"}));
}

TEST_F(TreeNotifications, TheStageIsNobodysChild) {
    auto holder = make<Sprite>();
    // The refusal must come before any change: the holder stays empty and the stage still has no
    // parent.
    EXPECT_THROW(holder->addChild(loop().stage()), platform::ArgumentError);
    EXPECT_EQ(holder->numChildren(), 0);
    EXPECT_EQ(loop().stage()->parent(), nullptr);
}

TEST_F(TreeNotifications, OffStageAdditionSendsNoStageEvents) {
    auto holder = make<Sprite>();
    auto leaf = box(1, 1, "leaf");
    listen(leaf, "leaf");
    holder->addChild(leaf);
    // The leaf listens for all four events, so this one entry also shows that no stage event was
    // sent for a parent that is itself off the stage.
    EXPECT_EQ(log, (std::vector<std::string>{"added@leaf:leaf"}));
}

TEST_F(TreeNotifications, StageIsStillSetDuringRemovedFromStage) {
    auto leaf = box(1, 1, "leaf");
    stage().addChild(leaf);
    bool hadStage = false;
    // The flag is taken inside the listener because the stage is already null once removeChild
    // returns. Clean-up code in such a listener can therefore still reach the stage.
    leaf->addEventListener(Event::REMOVED_FROM_STAGE,
                           Callback::lambda([&]() { hadStage = leaf->stage() != nullptr; }));
    stage().removeChild(leaf);
    EXPECT_TRUE(hadStage);
}

TEST(DisplayEvents, CaptureTargetAndBubbleFollowTheTree) {
    auto top = make<Sprite>(), middle = make<Sprite>();
    auto leaf = box(1, 1);
    top->addChild(middle);
    middle->addChild(leaf);
    std::vector<std::string> order;
    // The digit added to each entry is the event's phase: 1 while capturing, 2 at the target, 3
    // while bubbling.
    auto note = [&](const std::string& what) {
        return Callback::lambda([&order, what](const std::shared_ptr<Event>& e) {
            order.push_back(what + std::to_string(static_cast<int>(e->eventPhase())));
        });
    };
    top->addEventListener("poke", note("top-capture"), true);
    middle->addEventListener("poke", note("middle-capture"), true);
    leaf->addEventListener("poke", note("leaf"));
    middle->addEventListener("poke", note("middle-bubble"));
    top->addEventListener("poke", note("top-bubble"));

    leaf->dispatchEvent(make<Event>("poke", true));
    EXPECT_EQ(order, (std::vector<std::string>{"top-capture1", "middle-capture1", "leaf2", "middle-bubble3",
                                               "top-bubble3"}));

    order.clear();
    // Without bubbling the event still passes down through the capture listeners; only the way
    // back up is dropped.
    leaf->dispatchEvent(make<Event>("poke", false));
    EXPECT_EQ(order, (std::vector<std::string>{"top-capture1", "middle-capture1", "leaf2"}));

    order.clear();
    // Stopping here does not silence the other capture listener on the same node, so
    // "middle-capture1" is still logged. The leaf and the way back up are not reached.
    middle->addEventListener("poke", Callback::lambda([](const std::shared_ptr<Event>& e) {
                                 if (e->eventPhase() == platform::EventPhase::Capturing) e->stopPropagation();
                             }),
                             true);
    leaf->dispatchEvent(make<Event>("poke", true));
    EXPECT_EQ(order, (std::vector<std::string>{"top-capture1", "middle-capture1"}));
}

TEST_F(TreeNotifications, EnterFrameReachesNodesOffTheStage) {
    auto loose = make<Sprite>();
    int ticks = 0;
    loose->addEventListener(Event::ENTER_FRAME, Callback::lambda([&]() { ++ticks; }));
    loop().step(3);
    EXPECT_EQ(ticks, 3);
    // This was the only owner of the node. If the broadcast held a strong reference, the node
    // would live on and the count would reach 4.
    loose.reset();  // a dead node is simply no longer told
    loop().step(1);
    EXPECT_EQ(ticks, 3);
}

// The frame broadcast keeps its receivers as listeners come and go: one
// added later is told from the next frame, one removed no more, and they
// hear it in the order the nodes were made.
TEST_F(TreeNotifications, EnterFrameFollowsListenersAddedAndRemoved) {
    std::vector<std::string> heard;
    auto first = make<Sprite>();
    auto second = make<Sprite>();
    auto third = make<Sprite>();
    auto tell = [&](const char* name) { return Callback::lambda([&heard, name] { heard.push_back(name); }); };
    // These two callbacks are kept in variables because removing a listener takes the same
    // callback that was added; another call to tell() would make a new one.
    Callback thirdHears = tell("third");
    Callback secondHears = tell("second");
    // The third node starts listening before the first, yet is told after it, because the order
    // follows the making of the nodes and not of the listeners.
    third->addEventListener(Event::ENTER_FRAME, thirdHears);
    bool added = false;
    first->addEventListener(Event::ENTER_FRAME, Callback::lambda([&] {
        heard.push_back("first");
        // The exchange returns the old flag, so second is added once only. Without the guard,
        // first would add secondHears again in every frame and undo its removal further down.
        if (!std::exchange(added, true)) second->addEventListener(Event::ENTER_FRAME, secondHears);  // next frame
    }));
    loop().step(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "third"}));
    heard.clear();
    loop().step(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second", "third"}));

    heard.clear();
    third->removeEventListener(Event::ENTER_FRAME, thirdHears);
    second->addEventListener(Event::ENTER_FRAME, tell("second again"));
    // The second node has two listeners for a moment. Removing one must not drop the node from the
    // broadcast while the other remains.
    second->removeEventListener(Event::ENTER_FRAME, secondHears);
    loop().step(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second again"}));

    heard.clear();
    third->addEventListener(Event::ENTER_FRAME, thirdHears);
    // The first node dies while its listener is still registered, and the frame must pass over it.
    // The third, listening again, is back in its old place after the second.
    first.reset();
    loop().step(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"second again", "third"}));
}

// --- Placement ----------------------------------------------------------------

TEST(DisplayPlacement, RotationIsKeptInTheHalfOpenCircle) {
    struct Case {
        double set, expected;
    } cases[] = {{0, 0}, {90, 90}, {180, 180}, {-180, 180}, {190, -170}, {-190, 170}, {540, 180}, {360, 0}, {-725, -5}};
    auto s = box(1, 1);
    for (const auto& c : cases) {
        // The result lies above -180 and up to and including 180, reached by whole turns: 190 -
        // 360 = -170, 540 - 360 = 180, -725 + 720 = -5. The one excluded end, -180, becomes 180.
        s->setRotation(c.set);
        EXPECT_DOUBLE_EQ(s->rotation(), c.expected) << "set " << c.set;
    }
}

TEST(DisplayPlacement, WidthAndHeightAreBoundsInTheParentAndSetByScaling) {
    auto s = box(40, 20);
    s->setScaleX(2);
    EXPECT_DOUBLE_EQ(s->width(), 80);
    // The new scale is the wanted size over the unscaled size, whatever the scale was before: 10 /
    // 40 = 0.25, and 60 / 20 = 3 for the height.
    s->setWidth(10);
    EXPECT_DOUBLE_EQ(s->scaleX(), 0.25);
    s->setHeight(60);
    EXPECT_DOUBLE_EQ(s->scaleY(), 3);
    s->setRotation(90);
    // The box is now 10 by 60 before rotation, so a quarter turn swaps the sides of its bounds.
    // The tolerance covers the rounding in the sine and cosine.
    EXPECT_NEAR(s->width(), 60, 1e-9);
    EXPECT_NEAR(s->height(), 10, 1e-9);
    // Nothing to scale: setting a size leaves an empty node as it was.
    auto empty = make<Sprite>();
    empty->setWidth(50);
    EXPECT_DOUBLE_EQ(empty->scaleX(), 1);
    EXPECT_DOUBLE_EQ(empty->width(), 0);
}

TEST(DisplayPlacement, MatrixRoundTripsPlacement) {
    auto s = box(1, 1);
    s->setX(5), s->setY(7), s->setScaleX(2), s->setScaleY(3), s->setRotation(30);
    auto m = s->matrix();
    auto t = box(1, 1);
    // The matrix holds only combined terms, so position, scales and angle have to be worked out of
    // it again. That goes through trigonometry, hence the tolerances.
    t->setMatrix(*m);
    EXPECT_NEAR(t->x(), 5, 1e-9);
    EXPECT_NEAR(t->y(), 7, 1e-9);
    EXPECT_NEAR(t->scaleX(), 2, 1e-9);
    EXPECT_NEAR(t->scaleY(), 3, 1e-9);
    EXPECT_NEAR(t->rotation(), 30, 1e-9);
}

TEST(DisplayPlacement, AlphaIsTheColourTransformsAlphaMultiplier) {
    auto s = box(1, 1);
    s->setAlpha(0.25);
    EXPECT_DOUBLE_EQ(s->colorTransform()->alphaMultiplier, 0.25);
    // Replacing the whole transform changes alpha too, and the colour offset comes back unchanged.
    // The two views must never disagree.
    s->setColorTransform(platform::ColorTransform(1, 1, 1, 0.5, 10, 0, 0, 0));
    EXPECT_DOUBLE_EQ(s->alpha(), 0.5);
    EXPECT_DOUBLE_EQ(s->colorTransform()->redOffset, 10);
}

TEST(DisplayPlacement, PropertiesAreReachableByName) {
    auto s = make<Sprite>();
    platform::Value v(s);
    platform::setProperty(v, "x", platform::Value(12.0));
    platform::setProperty(v, "rotation", platform::Value(270.0));
    platform::setProperty(v, "buttonMode", platform::Value(true));
    EXPECT_DOUBLE_EQ(s->x(), 12);
    // A write by name follows the same rule as setRotation: 270 - 360 = -90.
    EXPECT_DOUBLE_EQ(s->rotation(), -90);
    EXPECT_TRUE(s->buttonMode());
    EXPECT_EQ(platform::getProperty(v, "mouseChildren").toBoolean(), true);
}

// --- Bounds and coordinates ---------------------------------------------------

TEST(DisplayBounds, BoundsInAnotherSpaceAndConversion) {
    auto top = make<Sprite>(), inner = make<Sprite>();
    top->addChild(inner);
    inner->setX(100), inner->setY(50), inner->setScaleX(2), inner->setScaleY(2);
    auto leaf = box(10, 5);
    leaf->setX(3), leaf->setY(4);
    inner->addChild(leaf);

    auto inTop = leaf->getBounds(top.get());
    // The leaf's offset is scaled by its parent before the parent's position is added: 100 + 2 × 3
    // = 106 and 50 + 2 × 4 = 58. The size doubles from 10 by 5 to 20 by 10.
    EXPECT_DOUBLE_EQ(inTop->x, 106);
    EXPECT_DOUBLE_EQ(inTop->y, 58);
    EXPECT_DOUBLE_EQ(inTop->width, 20);
    EXPECT_DOUBLE_EQ(inTop->height, 10);
    auto own = leaf->getBounds(leaf.get());
    EXPECT_DOUBLE_EQ(own->width, 10);
    // The container's bounds hold its children, in its parent's terms.
    EXPECT_DOUBLE_EQ(inner->width(), 20);

    auto global = leaf->localToGlobal(Point(1, 1));
    // The point is first moved by the leaf's offset, then scaled and placed by inner: 100 + 2 × (3
    // + 1) = 108 and 50 + 2 × (4 + 1) = 60.
    EXPECT_DOUBLE_EQ(global->x, 108);
    EXPECT_DOUBLE_EQ(global->y, 60);
    auto back = leaf->globalToLocal(*global);
    EXPECT_NEAR(back->x, 1, 1e-12);
    EXPECT_NEAR(back->y, 1, 1e-12);
}

TEST(DisplayBounds, StrokesCountInBoundsButNotInRect) {
    auto s = make<Shape>();
    s->graphics()->lineStyle(4, 0);
    s->graphics()->beginFill(0xFFFFFF);
    s->graphics()->drawRect(0, 0, 10, 10);
    s->graphics()->endFill();
    // The stroke is centred on the edge, so half of its 4 units lies outside on each side: 2 + 10
    // + 2 = 14. getRect measures the geometry alone.
    EXPECT_DOUBLE_EQ(s->getBounds(s.get())->width, 14);
    EXPECT_DOUBLE_EQ(s->getRect(s.get())->width, 10);
}

TEST(DisplayBounds, ScrollRectIsTheBoundsAndShiftsCoordinates) {
    auto view = make<Sprite>();
    view->addChild(box(100, 100));
    view->setX(50);
    view->setScrollRect(make<platform::Rectangle>(10, 20, 30, 40));
    EXPECT_DOUBLE_EQ(view->width(), 30);
    EXPECT_DOUBLE_EQ(view->height(), 40);
    // The window's top left corner is drawn at the node's own position, so content point (10, 20)
    // lands at (50 + 10 - 10, 0 + 20 - 20) = (50, 0).
    auto global = view->localToGlobal(Point(10, 20));
    EXPECT_DOUBLE_EQ(global->x, 50);
    EXPECT_DOUBLE_EQ(global->y, 0);
}

TEST(DisplayBounds, HitTestPointByBoundsOrByShape) {
    auto disc = make<Shape>();
    disc->graphics()->beginFill(0);
    disc->graphics()->drawCircle(50, 50, 50);
    auto top = make<Sprite>();
    top->addChild(disc);
    EXPECT_TRUE(disc->hitTestPoint(50, 50, true));
    EXPECT_TRUE(disc->hitTestPoint(3, 3, false));   // inside the box
    // The point is about 66 units from the centre (50, 50), beyond the radius of 50, though still
    // inside the bounding box.
    EXPECT_FALSE(disc->hitTestPoint(3, 3, true));   // outside the disc
    EXPECT_FALSE(disc->hitTestPoint(120, 50, false));
    EXPECT_TRUE(top->hitTestPoint(50, 90, true));  // through the child
    disc->setVisible(false);
    // A hidden child adds nothing to its parent's shape, so even the centre of the disc misses.
    EXPECT_FALSE(top->hitTestPoint(50, 50, true));
}

}  // namespace
