// Containers removed from their parent are torn down in the next pass,
// freeing every node below them, unless they are kept for later; and every
// container follows scale changes.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ToolkitStage.hpp"
#include "platform/display/Shape.hpp"
#include "vornui/components/Container.hpp"
#include "vornui/components/Image.hpp"
#include "vornui/components/Label.hpp"
#include "vornui/components/List.hpp"
#include "vornui/components/Page.hpp"
#include "vornui/VornUI.hpp"

namespace {

using platform::make;
using vornui::components::Container;
using vornui::components::Page;

class Teardown : public vornui_testing::ToolkitStage {
protected:
    void SetUp() override { open(1136, 640); }

    // A screen three levels deep with anchors, plain shapes, an image and
    // listeners between its nodes; every node is remembered weakly.
    std::shared_ptr<Page> buildScreen() {
        // The page itself is not remembered, because the test goes on holding it; only the nodes
        // below it are expected to disappear.
        auto page = make<Page>();
        for (int i = 0; i < 3; ++i) {
            auto row = make<Container>();
            row->setPercentWidth(1);
            row->setHeight(100);
            row->setTop(i * 110.0);
            page->addChild(row);
            remember(row);
            for (int j = 0; j < 3; ++j) {
                auto cell = make<Container>();
                cell->setPercentLeft(j / 3.0);
                cell->setPercentWidth(0.3);
                cell->setPercentHeight(1);
                row->addChild(cell);
                remember(cell);
                auto shape = make<platform::Shape>();
                cell->addChild(shape);
                remember(shape);
                // A listener of the page on a deep node, as a screen registers.
                cell->addEventListener("change", page->method(&vornui::components::Component::redraw));
            }
        }
        auto image = make<vornui::components::Image>();
        page->addChild(image);
        remember(image);
        return page;
    }
    void remember(const std::shared_ptr<platform::DisplayObject>& node) { nodes.push_back(node); }
    size_t alive() const {
        size_t n = 0;
        for (const auto& w : nodes) n += !w.expired();
        return n;
    }
    // Entries stay after their node is freed, so size() remains the number built: 3 rows, 9 cells,
    // 9 shapes and 1 image make 22, while alive() counts those not yet expired.
    std::vector<std::weak_ptr<platform::DisplayObject>> nodes;
};

TEST_F(Teardown, ARemovedScreenFreesEveryNodeInTheNextPassWhileItIsStillHeld) {
    auto page = buildScreen();
    stage().addChild(page);
    pass();
    // Confirms that the tree itself keeps its nodes alive, since buildScreen holds no strong
    // references after it returns. Without this, the zero at the end could mean they were never
    // there.
    ASSERT_EQ(alive(), nodes.size());
    stage().removeChild(page);
    EXPECT_EQ(alive(), nodes.size()) << "torn down in the pass, not at once";
    pass();
    EXPECT_TRUE(page->destroyed());
    EXPECT_EQ(page->numChildren(), 0);
    EXPECT_EQ(alive(), 0u) << "nothing below the screen is kept by listeners or the queue";
}

TEST_F(Teardown, AContainerKeptForLaterStaysIntactAndLaysOutInItsNewParent) {
    auto kept = make<Container>();
    // Has to be set before the removal, which is what queues the destroy.
    kept->setDestroyOnRemove(false);
    kept->setPercentWidth(0.5);
    auto child = make<Container>();
    kept->addChild(child);
    stage().addChild(kept);
    pass();
    stage().removeChild(kept);
    // This is the pass in which a queued destroy would run, so the container must come through it
    // intact.
    pass();
    EXPECT_FALSE(kept->destroyed());
    EXPECT_EQ(kept->numChildren(), 2) << "the background and the child";
    auto other = make<Container>();
    other->setSize(400, 300);
    stage().addChild(other);
    other->addChild(kept);
    pass();
    // Half of the new parent's 400. The percentage is worked out again from the current parent,
    // not kept from the stage.
    EXPECT_EQ(kept->width(), 200);
}

TEST_F(Teardown, ADestroyDeferredBeforeBeingAddedAgainStillRuns) {
    auto c = make<Container>();
    stage().addChild(c);
    pass();
    stage().removeChild(c);
    // Adding the container again does not cancel the destroy queued by the removal. Moving a
    // container from one parent to another therefore needs setDestroyOnRemove(false) first.
    stage().addChild(c);
    pass();
    EXPECT_TRUE(c->destroyed());
}

TEST_F(Teardown, AScaleChangeRelaysEveryContainerInTheNextPass) {
    auto outer = make<Container>();
    outer->setDotWidth(100);
    auto inner = make<Container>();
    inner->setDotWidth(50);
    outer->addChild(inner);
    stage().addChild(outer);
    pass();
    ASSERT_DOUBLE_EQ(outer->width(), 100 * 640.0 / 768);
    // The scale goes from 640 / 768 to 720 / 768 = 0.9375, so the widths become 93.75 and 46.875.
    // Neither dot width is set again; the scale change alone has to reach the nested container
    // too.
    resizeStage(1280, 720);
    pass();
    EXPECT_DOUBLE_EQ(outer->width(), 100 * 0.9375);
    EXPECT_DOUBLE_EQ(inner->width(), 50 * 0.9375);
}

// The registrations held by the toolkit's dispatcher and the stage (the
// list is the dispatchers' own, opened to the test through a derived name).
struct RegistrationsOf : platform::EventDispatcher {
    using EventDispatcher::registrations;
};
size_t rootRegistrations(platform::Stage& stage) {
    // A member pointer named through the derived type still has the base class as its type, so it
    // can be applied to any dispatcher without a cast.
    auto of = [](const platform::EventDispatcher& d) { return (d.*&RegistrationsOf::registrations)().size(); };
    return of(*vornui::VornUI::dispatcher()) + of(stage);
}

std::shared_ptr<Page> labelsPage() {
    auto page = make<Page>();
    for (int i = 0; i < 20; ++i) {
        auto label = make<vornui::components::Label>();
        label->setText("line");
        page->addChild(label);
    }
    return page;
}

// A list brings its own collection, cells and scroll bars, so this screen covers far more wiring
// than the page of plain labels.
std::shared_ptr<Page> listPage() {
    auto items = platform::makeArray();
    for (int i = 0; i < 50; ++i) items->push(platform::Value("item"));
    auto page = make<Page>();
    auto list = make<vornui::components::List>(platform::Value(items));
    list->setSize(300, 400);
    page->addChild(list);
    return page;
}

// Holds a build function rather than a page, because each round needs a fresh screen.
struct ScreenCase {
    const char* name;
    std::shared_ptr<Page> (*build)();
};

TEST_F(Teardown, AScreenTakenOutAndDroppedAtOnceLeavesNoRegistrationOnTheRoot) {
    for (const ScreenCase& c : {ScreenCase{"labels", labelsPage}, ScreenCase{"list", listPage}}) {
        SCOPED_TRACE(c.name);
        // Runs whatever is still pending first, so the baseline is not taken halfway through
        // earlier work.
        pass();
        const size_t before = rootRegistrations(stage());
        std::weak_ptr<Page> last;
        // A single registration left behind per screen would add up to thirty here, and the
        // comparison with the baseline is exact.
        for (int round = 0; round < 30; ++round) {
            auto page = c.build();
            stage().addChild(page);
            // The screen must go through a pass while on the stage, so that it is laid out and
            // registered as a real one would be.
            pass();
            last = page;
            // Its owner lets go as it is taken out: the deferred destroy never runs.
            stage().removeChild(page);
            // Drops the test's last strong reference. Since no destroy follows, the registrations
            // have to go away with the objects themselves.
            page.reset();
            pass();
        }
        // Shows that neither the stage nor the queue still holds the page; a page kept alive would
        // also keep its registrations.
        EXPECT_TRUE(last.expired());
        EXPECT_EQ(rootRegistrations(stage()), before);
    }
}

}  // namespace
