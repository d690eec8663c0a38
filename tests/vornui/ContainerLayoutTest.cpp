// The layout of a container against its parent: anchors, centres,
// fractions, design units, limits, and which setters clear which.

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ToolkitStage.hpp"
#include "platform/core/Containers.hpp"
#include "platform/core/Reflection.hpp"
#include "vornui/components/Container.hpp"
#include "vornui/events/VornUIEvent.hpp"

namespace {

using platform::make;
using vornui::components::Container;

// Gives the layout tests a stage of 1136 by 640. That size is also the basis of expected values
// where a container hangs directly from the stage or uses design units.
class ContainerLayout : public vornui_testing::ToolkitStage {
protected:
    void SetUp() override { open(1136, 640); }

    // A parent of that explicit size on the stage, laid out.
    std::shared_ptr<Container> parentOf(double w, double h) {
        // The explicit size keeps the parent from growing with its children. The pass at the end
        // uses up its own first resize, so later passes show only what a test changes.
        auto p = make<Container>();
        p->setSize(w, h);
        stage().addChild(p);
        pass();
        return p;
    }
};

// One row of the table. The parent's size is explicit, and the setters in `set` run in the order
// written, which matters because some of them reset others.
struct LayoutCase {
    std::string name;
    double parentW, parentH;
    std::function<void(Container&)> set;
    double x, y, width, height;  // NaN: not checked
};

// Marks a value that a case leaves open. It must be tested with isnan, since comparing NaN with
// NaN yields false.
const double ANY = std::nan("");

// The test library finds this by argument-dependent lookup, so it has to stay in the namespace of
// the type; failures then print the case's name instead of raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class LayoutTable : public ContainerLayout, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutTable, PlacesAndSizesAfterThePass) {
    const LayoutCase& c = GetParam();
    auto parent = parentOf(c.parentW, c.parentH);
    auto child = make<Container>();
    parent->addChild(child);
    // The child is attached before its setters run, so the layout of the coming pass already has a
    // parent to measure against.
    c.set(*child);
    pass();
    if (!std::isnan(c.x)) {
        EXPECT_NEAR(child->x(), c.x, 1e-9) << "x";
    }
    if (!std::isnan(c.y)) {
        EXPECT_NEAR(child->y(), c.y, 1e-9) << "y";
    }
    if (!std::isnan(c.width)) {
        EXPECT_NEAR(child->width(), c.width, 1e-9) << "width";
    }
    if (!std::isnan(c.height)) {
        EXPECT_NEAR(child->height(), c.height, 1e-9) << "height";
    }
}

// The numbers follow from the parent's size. Right 20 with width 300 gives x = 1136 - 20 - 300 =
// 816; a centred 400 gives (1136 - 400) / 2 = 368. A fraction and a distance add up: 0.1 * 1000 +
// 5 = 105 from the left, and 1000 - 100 - 5 - 200 = 695 from the right. A centre fraction shifts
// the centred place: (1000 - 200) / 2 + 100 = 500. Where setWidth meets setPercentRight it comes
// first, because it would reset the fraction.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, LayoutTable,
    ::testing::Values(
        LayoutCase{"leftAndRightStretch", 400, 300, [](Container& c) { c.setLeft(10), c.setRight(10); }, 10, ANY,
                   380, ANY},
        LayoutCase{"rightWithWidth", 1136, 640, [](Container& c) { c.setRight(20), c.setWidth(300); }, 816, ANY, 300,
                   ANY},
        LayoutCase{"centerXWithWidth", 1136, 640, [](Container& c) { c.setCenterX(0), c.setWidth(400); }, 368, ANY,
                   400, ANY},
        LayoutCase{"bottomZeroCountsAsSet", 1136, 640, [](Container& c) { c.setBottom(0), c.setHeight(140); }, ANY,
                   500, ANY, 140},
        LayoutCase{"percentLeftPlusLeft", 1000, 500, [](Container& c) { c.setPercentLeft(0.1), c.setLeft(5); }, 105,
                   ANY, ANY, ANY},
        LayoutCase{"percentLeftAndPercentRight", 1000, 500,
                   [](Container& c) { c.setPercentLeft(0.1), c.setPercentRight(0.2); }, 100, ANY, 700, ANY},
        LayoutCase{"percentTopAndPercentBottom", 1000, 500,
                   [](Container& c) { c.setPercentTop(0.1), c.setPercentBottom(0.2); }, ANY, 50, ANY, 350},
        LayoutCase{"percentRightPlusRight", 1000, 500,
                   [](Container& c) { c.setWidth(200), c.setPercentRight(0.1), c.setRight(5); }, 695, ANY, 200, ANY},
        LayoutCase{"percentCenterX", 1000, 500, [](Container& c) { c.setWidth(200), c.setPercentCenterX(0.1); }, 500,
                   ANY, 200, ANY},
        LayoutCase{"maxWidthLimitsPercentWidth", 1136, 640,
                   [](Container& c) { c.setPercentWidth(1), c.setMaxWidth(300); }, ANY, ANY, 300, ANY},
        LayoutCase{"swappedLimitsAreOrdered", 1136, 640,
                   [](Container& c) { c.setPercentWidth(1), c.setMinWidth(300), c.setMaxWidth(100); }, ANY, ANY, 300,
                   ANY},
        LayoutCase{"centerYAfterTopAndBottomDropsBoth", 1000, 500,
                   [](Container& c) { c.setTop(10), c.setBottom(10), c.setHeight(100), c.setCenterY(0); }, ANY, 200,
                   ANY, 100},
        LayoutCase{"bottomAfterCenterYDropsTheCentre", 1000, 500,
                   [](Container& c) { c.setHeight(100), c.setCenterY(0), c.setBottom(20); }, ANY, 380, ANY, 100},
        LayoutCase{"dotWidthZeroIsIgnored", 1000, 500, [](Container& c) { c.setWidth(50), c.setDotWidth(0); }, ANY,
                   ANY, 50, ANY},
        LayoutCase{"dotWidthTimesScale", 1000, 500, [](Container& c) { c.setDotWidth(100); }, ANY, ANY,
                   100 * 640.0 / 768.0, ANY}),
    [](const ::testing::TestParamInfo<LayoutCase>& i) { return i.param.name; });

// Counts its layouts; told to, it also follows resizes bubbling up to its parent.
class CountingContainer : public Container {
public:
    explicit CountingContainer(platform::ConstructKey key) : Container(key) {}
    // Attaching and the first pass lay a container out too, so tests compare this with a count
    // taken beforehand and not with zero.
    int layouts = 0;
    // Set it before adding the container to a parent, as the test does, so that the choice is in
    // place when listening starts.
    bool followBubbled = false;
    // Counting in the override catches each layout, whether it comes from the parent's resize or
    // from a deferred request.
    void calcSize() override {
        ++layouts;
        Container::calcSize();
    }

protected:
    bool hearsBubbledParentResizes() const override { return followBubbled; }
    void onParentResize(const std::shared_ptr<platform::Event>& event) override {
        // Not its own resizes: following them would lay it out for ever.
        auto from = std::dynamic_pointer_cast<platform::DisplayObject>(event->target());
        // The bubbling phase marks a resize that began below the parent. The parent's own resize
        // arrives in another phase and is left to the base call. Deferring, rather than laying out
        // here, lets several resizes share one layout.
        if (followBubbled && event->eventPhase() == platform::EventPhase::Bubbling && !contains(from)) deferLayout();
        Container::onParentResize(event);
    }
};

TEST_F(ContainerLayout, ASiblingsResizeReLaysOutOnlyAContainerThatAsksForBubbledOnes) {
    auto parent = parentOf(400, 300);
    auto plain = make<CountingContainer>();
    auto follower = make<CountingContainer>();
    follower->followBubbled = true;
    auto sibling = make<Container>();
    // A braced list needs one element type, hence the casts to Container for the two counting
    // ones.
    for (const auto& c : {std::static_pointer_cast<Container>(plain), std::static_pointer_cast<Container>(follower), sibling})
        parent->addChild(c);
    pass();
    // Taken after a pass, so the layouts caused by attaching are included and later differences
    // come from the resizes alone.
    const int plainBefore = plain->layouts, followerBefore = follower->layouts;
    // Changes the sibling's width to 0.5 * 400 = 200. Its resize event then bubbles through the
    // shared parent, where only the follower reacts, and with exactly one layout.
    sibling->setPercentWidth(0.5);
    pass();
    EXPECT_EQ(plain->layouts, plainBefore) << "a sibling's resize is no resize of the parent";
    EXPECT_EQ(follower->layouts, followerBefore + 1);
    parent->setSize(500, 300);
    pass();
    EXPECT_EQ(plain->layouts, plainBefore + 1) << "the parent's own resize still arrives";
    // Removed, the containers stop following, whichever way they listened.
    const int plainAfter = plain->layouts, followerAfter = follower->layouts;
    // Both are taken out before the parent and the sibling change again, so a listener left on the
    // parent, for its own or for bubbled resizes, would raise a count.
    plain->remove();
    follower->remove();
    parent->setSize(600, 300);
    sibling->setPercentWidth(0.25);
    pass();
    EXPECT_EQ(plain->layouts, plainAfter);
    EXPECT_EQ(follower->layouts, followerAfter);
}

TEST_F(ContainerLayout, FillsTheStageAndFollowsItsResize) {
    auto c = make<Container>();
    // A fraction of 1 means the parent's full extent, here the stage's.
    c->setPercentWidth(1);
    c->setPercentHeight(1);
    stage().addChild(c);
    pass();
    EXPECT_EQ(c->x(), 0);
    EXPECT_EQ(c->y(), 0);
    EXPECT_EQ(c->width(), 1136);
    EXPECT_EQ(c->height(), 640);
    // The container's properties are not touched again: the new size must reach it through the
    // stage's resize.
    resizeStage(1280, 720);
    pass();
    EXPECT_EQ(c->width(), 1280);
    EXPECT_EQ(c->height(), 720);
}

TEST_F(ContainerLayout, LeftAfterPercentWidthKeepsTheLastWidthButLeftBeforeItKeepsBoth) {
    auto parent = parentOf(1000, 500);
    auto dropped = make<Container>(), kept = make<Container>();
    parent->addChild(dropped);
    parent->addChild(kept);
    // The fraction comes first here and the left distance after the pass; for `kept` the order is
    // reversed. That order alone decides whether the fraction survives.
    dropped->setPercentWidth(0.5);
    kept->setLeft(10);
    kept->setPercentWidth(0.5);
    pass();
    // Resets the fraction but not the width already computed from it, 0.5 * 1000 = 500. When the
    // parent shrinks to 800, `kept` goes to 0.5 * 800 = 400 and this one stays at 500.
    dropped->setLeft(10);
    EXPECT_TRUE(std::isnan(dropped->percentWidth()));
    parent->setWidth(800);
    pass();
    EXPECT_EQ(dropped->width(), 500) << "the width of the last layout";
    EXPECT_EQ(kept->width(), 400);
    EXPECT_EQ(kept->x(), 10);
}

TEST_F(ContainerLayout, WidthAfterPercentRightDropsTheFraction) {
    auto c = make<Container>();
    // No parent and no pass are involved: the reset happens inside the setter, so the getter shows
    // it at once.
    c->setPercentRight(0.1);
    c->setWidth(200);
    EXPECT_TRUE(std::isnan(c->percentRight()));
}

TEST_F(ContainerLayout, CenterXMovesOnlyAtTheNextLayout) {
    auto parent = parentOf(1000, 500);
    auto c = make<Container>();
    parent->addChild(c);
    // With a width of 200 in a parent of 1000, the centred place is (1000 - 200) / 2 = 400.
    c->setWidth(200);
    c->setCenterX(0);
    pass();
    ASSERT_EQ(c->x(), 400);
    c->setCenterX(100);
    pass();
    EXPECT_EQ(c->x(), 400) << "centerX defers resize, not the layout";
    // Calling the layout directly applies the stored centre: 400 + 100 = 500. The pass before it
    // ran the resize but left x alone.
    c->calcSize();
    EXPECT_EQ(c->x(), 500);
}

TEST_F(ContainerLayout, EveryLayoutOfAPlacedContainerAnnouncesAMoveAndAnUnplacedOneNone) {
    auto parent = parentOf(1000, 500);
    auto placed = make<Container>();
    placed->setLeft(10);
    placed->setTop(20);
    auto unplaced = make<Container>();
    unplaced->setPercentWidth(0.5);
    parent->addChild(placed);
    parent->addChild(unplaced);
    pass();
    int placedMoves = 0, unplacedMoves = 0;
    placed->addEventListener(vornui::events::VornUIEvent::MOVE, platform::Callback::lambda([&] { ++placedMoves; }));
    unplaced->addEventListener(vornui::events::VornUIEvent::MOVE, platform::Callback::lambda([&] { ++unplacedMoves; }));
    placed->calcSize();
    unplaced->calcSize();
    pass();
    EXPECT_EQ(placed->x(), 10);
    EXPECT_EQ(placedMoves, 1) << "placed again where it stood, through the position setters";
    EXPECT_EQ(unplacedMoves, 0) << "nothing places it, so nothing moves it";
}

TEST_F(ContainerLayout, UnderAPlainNodeTakesItsSize) {
    // A plain sprite has no explicit size, so the container measures against what is drawn in it:
    // half of 300 is 150.
    auto plain = make<platform::Sprite>();
    plain->graphics()->beginFill(0);
    plain->graphics()->drawRect(0, 0, 300, 200);
    stage().addChild(plain);
    auto c = make<Container>();
    c->setPercentWidth(0.5);
    plain->addChild(c);
    pass();
    EXPECT_EQ(c->width(), 150);
}

// Which properties each setter resets: the properties of `prepare` are set
// in that order (none of them clears another), then `set`.
struct ClearingCase {
    // Properties are given by name because the test sets and reads them through reflection, which
    // lets one test body serve the whole table.
    std::string set;
    std::vector<std::string> prepare;
    // A subset of `prepare`. Whatever is prepared but not listed here must keep its value, so a
    // case also guards against a setter that resets too much.
    std::vector<std::string> cleared;
};

void PrintTo(const ClearingCase& c, std::ostream* os) { *os << c.set; }

class SetterClearing : public ContainerLayout, public ::testing::WithParamInterface<ClearingCase> {};

TEST_P(SetterClearing, ResetsExactlyItsRelatives) {
    const ClearingCase& c = GetParam();
    // The container has no parent and no pass is run, so each value read back comes from the
    // setters and not from a layout.
    platform::Value target(make<Container>());
    for (const auto& name : c.prepare) platform::setProperty(target, name, 7.0);
    // Checks the preparation itself. If one of these setters reset another, a missing 7 would stop
    // the test here instead of passing later as a proper reset.
    for (const auto& name : c.prepare) ASSERT_EQ(platform::getProperty(target, name).toNumber(), 7) << name;
    // A value other than 7 tells the property under test from the prepared ones.
    platform::setProperty(target, c.set, 3.0);
    EXPECT_EQ(platform::getProperty(target, c.set).toNumber(), 3);
    for (const auto& name : c.prepare) {
        // A property both prepared and set would now hold 3, which fits neither the reset check
        // nor the check for 7.
        if (name == c.set) continue;
        bool cleared = std::find(c.cleared.begin(), c.cleared.end(), name) != c.cleared.end();
        // An unset property reads as NaN, which is how a reset is told from a value that was kept.
        double v = platform::getProperty(target, name).toNumber();
        if (cleared)
            EXPECT_TRUE(std::isnan(v)) << name << " is still set";
        else
            EXPECT_EQ(v, 7) << name << " was cleared";
    }
}

// The order within `prepare` matters: dotWidth stands before percentWidth because setting it
// resets the fraction, and left stands before percentWidth for the same reason. The axes are not
// mirror images: left and right reset percentWidth, while top and bottom leave percentHeight
// alone. Each width and height case also prepares a fraction of the other axis, which must
// survive. The last two cases have empty lists, so those setters must leave each prepared property
// as it was.
INSTANTIATE_TEST_SUITE_P(
    Table, SetterClearing,
    ::testing::Values(
        ClearingCase{"width",
                     {"dotWidth", "percentWidth", "percentLeft", "percentRight", "percentCenterX", "percentTop"},
                     {"percentWidth", "percentLeft", "percentRight", "dotWidth"}},
        ClearingCase{"height",
                     {"dotHeight", "percentHeight", "percentTop", "percentBottom", "percentCenterY", "percentLeft"},
                     {"percentHeight", "percentTop", "percentBottom", "dotHeight"}},
        ClearingCase{"left",
                     {"centerX", "percentWidth", "percentRight", "percentCenterX", "percentLeft", "top"},
                     {"percentWidth", "percentRight", "centerX", "percentCenterX"}},
        ClearingCase{"right",
                     {"centerX", "percentWidth", "percentLeft", "percentCenterX", "percentRight", "top"},
                     {"percentWidth", "percentLeft", "centerX", "percentCenterX"}},
        ClearingCase{"top", {"centerY", "percentCenterY", "percentTop", "percentHeight"}, {"centerY", "percentCenterY"}},
        ClearingCase{"bottom",
                     {"centerY", "percentCenterY", "percentBottom", "percentHeight"},
                     {"centerY", "percentCenterY"}},
        ClearingCase{"centerX",
                     {"left", "right", "percentLeft", "percentRight", "percentCenterX", "percentWidth"},
                     {"percentCenterX", "percentLeft", "percentRight", "left", "right"}},
        ClearingCase{"centerY",
                     {"top", "bottom", "percentTop", "percentBottom", "percentCenterY", "percentHeight"},
                     {"percentCenterY", "percentTop", "percentBottom", "top", "bottom"}},
        ClearingCase{"dotWidth",
                     {"left", "percentWidth", "percentLeft", "percentRight"},
                     {"percentWidth", "percentLeft", "percentRight"}},
        ClearingCase{"dotHeight",
                     {"top", "percentHeight", "percentTop", "percentBottom"},
                     {"percentHeight", "percentTop", "percentBottom"}},
        ClearingCase{"percentWidth", {"dotWidth", "left", "right", "percentLeft"}, {}},
        ClearingCase{"percentCenterX", {"dotWidth", "left", "percentLeft"}, {}}),
    [](const ::testing::TestParamInfo<ClearingCase>& i) { return i.param.set; });

}  // namespace
