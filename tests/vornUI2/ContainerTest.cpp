// The second-generation container beside the first: which resizes of its
// parent make it lay out again, when it starts listening, whose scale
// changes it hears and at whose scale it takes design units.

#include <memory>
#include <string>

#include "GenerationStage.hpp"
#include "platform/core/Containers.hpp"
#include "platform/display/Sprite.hpp"
#include "DebugCapture.hpp"
#include "vornUI2/components/Container.hpp"
#include "vornUI2/components/Label.hpp"
#include "vornui/components/Container.hpp"
#include "vornui/components/Label.hpp"
#include "vornui/components/Page.hpp"

namespace {

using platform::make;
using platform::Value;
using vornUI2_testing::Generation;
using Container1 = vornui::components::Container;
using Container2 = vornUI2::components::Container;

std::shared_ptr<Container1> makeContainer(Generation g, Value config = nullptr) {
    if (g == Generation::First) return make<Container1>(config);
    return make<Container2>(config);
}

Value withRight(double right, const std::shared_ptr<platform::DisplayObjectContainer>& parent = nullptr) {
    auto o = std::make_shared<platform::Object>();
    o->set("right", right);
    o->set("width", 100.0);
    o->set("height", 50.0);
    if (parent) o->set("parent", Value(parent));
    return Value(o);
}

class ContainerGenerations : public vornUI2_testing::GenerationStage {};

TEST_F(ContainerGenerations, SecondFollowsEveryResizeThatReachesAFirstGenerationParent) {
    open(800, 600, "");
    auto p = page();
    auto sibling = make<Container1>();
    p->addChild(sibling);
    for (Generation g : {Generation::First, Generation::Second}) {
        SCOPED_TRACE(nameOf(g));
        auto c = makeContainer(g, withRight(10));
        p->addChild(c);
        pass();
        ASSERT_EQ(c->x(), 800 - 10 - 100);
        c->setX(0);
        pass();
        // A descendant's resize bubbles up to the page.
        sibling->resize();
        EXPECT_EQ(layoutPending(c), g == Generation::Second);
        pass();
        EXPECT_EQ(c->x(), g == Generation::Second ? 690 : 0);
        // The page's own resize reaches both.
        c->setX(0);
        pass();
        p->resize();
        pass();
        EXPECT_EQ(c->x(), 690);
        p->removeChild(c);
    }
}

TEST_F(ContainerGenerations, FirstGenerationChildOfASecondInAFirstGenerationPageSettles) {
    open(800, 600, "");
    auto p = page();
    auto middle = make<Container2>(withRight(10));
    auto inner = make<Container1>(withRight(5));
    middle->addChild(inner);
    p->addChild(middle);
    // The inner container's resizes bubble up to the page, where the middle
    // one hears them; its own layout must not start them again for ever.
    pass();
    EXPECT_EQ(vornui::VornUI::render().pendingCount(), 0u);
    EXPECT_EQ(middle->x(), 690);
    EXPECT_EQ(inner->x(), 100 - 5 - 100);
    p->resize();
    pass();
    EXPECT_EQ(middle->x(), 690);
}

TEST_F(ContainerGenerations, UnderASecondGenerationParentOnlyItsOwnResizesArrive) {
    open(800, 600, "");
    auto parent = make<Container2>(withRight(0));
    stage().addChild(parent);
    parent->setSize(400, 300);
    auto child = make<Container2>(withRight(10));
    auto grandchild = make<Container2>();
    parent->addChild(child);
    child->addChild(grandchild);
    pass();
    ASSERT_EQ(child->x(), 400 - 10 - 100);
    child->setX(0);
    pass();
    grandchild->resize();
    EXPECT_FALSE(layoutPending(child));
    parent->resize();
    EXPECT_TRUE(layoutPending(child));
    pass();
    EXPECT_EQ(child->x(), 290);
}

TEST_F(ContainerGenerations, ParentInTheConfigurationIsNotFollowedByTheSecond) {
    open(800, 600, "");
    auto p = page();
    for (Generation g : {Generation::First, Generation::Second}) {
        SCOPED_TRACE(nameOf(g));
        auto c = makeContainer(g, withRight(10, p));
        ASSERT_EQ(c->parent(), p);
        pass();
        c->setX(0);
        pass();
        p->resize();
        pass();
        // The second started listening after it was added: it never hears
        // the page.
        EXPECT_EQ(c->x(), g == Generation::First ? 690 : 0);
        // Added again, it listens by now and follows as the first does.
        c->setDestroyOnRemove(false);
        p->removeChild(c);
        p->addChild(c);
        pass();
        c->setX(0);
        pass();
        p->resize();
        pass();
        EXPECT_EQ(c->x(), 690);
        p->removeChild(c);
    }
}

TEST_F(ContainerGenerations, EachHearsOnlyItsOwnRootsScaleChanges) {
    open(1024, 768, "width");  // first root: stage width ÷ 1024
    initSecond("height");       // second root: stage height ÷ 768
    auto holder = make<platform::Sprite>();  // a parent that never resizes
    auto dots = [] {
        auto o = std::make_shared<platform::Object>();
        o->set("dotWidth", 100.0);
        return Value(o);
    };
    auto first = makeContainer(Generation::First, dots());
    auto second = makeContainer(Generation::Second, dots());
    holder->addChild(first);
    holder->addChild(second);
    pass();
    ASSERT_EQ(first->width(), 100);
    ASSERT_EQ(second->width(), 100);

    resizeStage(2048, 768);  // only the first root's scale changes
    EXPECT_TRUE(layoutPending(first));
    EXPECT_FALSE(layoutPending(second));
    pass();
    EXPECT_EQ(first->width(), 200);
    EXPECT_EQ(second->width(), 100);

    resizeStage(2048, 1536);  // only the second's
    EXPECT_FALSE(layoutPending(first));
    EXPECT_TRUE(layoutPending(second));
    pass();
    EXPECT_EQ(first->width(), 200);
    EXPECT_EQ(second->width(), 200);
}

TEST_F(ContainerGenerations, WithoutTheSecondRootDesignUnitsArePlainPixels) {
    open(2048, 768, "width");  // first root's scale 2
    auto holder = make<platform::Sprite>();
    for (Generation g : {Generation::First, Generation::Second}) {
        SCOPED_TRACE(nameOf(g));
        auto o = std::make_shared<platform::Object>();
        o->set("dotWidth", 100.0);
        o->set("dotHeight", 30.0);
        auto c = makeContainer(g, Value(o));
        holder->addChild(c);
        pass();
        const double s = g == Generation::First ? 2 : 1;
        EXPECT_EQ(c->width(), 100 * s);
        EXPECT_EQ(c->height(), 30 * s);
    }
    EXPECT_EQ(vornUI2::VornUI2::scale(), 1);
}

TEST_F(ContainerGenerations, ParentResizeIsTracedByTheSecond) {
    open(800, 600, "");
    auto p = page();
    auto c = makeContainer(Generation::Second);
    p->addChild(c);
    pass();
    test_support::DebugCapture capture;
    p->resize();
    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_NE(capture.lines[0].find("catch resize event"), std::string::npos);
    EXPECT_NE(capture.lines[0].find("[object Container]"), std::string::npos);
}

// The bubbling resizes of the page's other children are many while a
// screen settles; the debug line comes once per size of the stage.
TEST_F(ContainerGenerations, TheResizeLineIsWrittenOncePerSizeOfTheStage) {
    open(800, 600, "");
    test_support::DebugCapture capture;
    auto p = page();
    auto sibling = make<Container1>();
    p->addChild(sibling);
    auto c = makeContainer(Generation::Second);
    p->addChild(c);
    pass();
    for (int i = 0; i < 5; ++i) {
        sibling->resize();
        p->resize();
        pass();
    }
    EXPECT_EQ(capture.lines.size(), 1u);
    stage().setWindowSize(1024, 768);
    pass();
    sibling->resize();
    pass();
    EXPECT_EQ(capture.lines.size(), 2u) << "the new size, once";
}

}  // namespace
