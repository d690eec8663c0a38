// The simple scroll bar: the thumb's length and place from page, range and
// value (shorter while the value overshoots the range), the hidden thumb of
// an empty range, value changes that defer a redraw, and the repeat timer's
// wait of five ticks.

#include <memory>
#include <vector>

#include "ScrollFixture.hpp"
#include "platform/core/Callback.hpp"
#include "vornui/components/Button.hpp"
#include "vornui/components/SimpleScrollBar.hpp"

namespace {

using platform::make;
using vornui::components::SimpleScrollBar;

// Opens the repeat timer to the test; the bar never starts it itself.
class RepeatingBar : public SimpleScrollBar {
public:
    // make hands the key to the constructor, so a derived bar has to accept it and pass it on.
    explicit RepeatingBar(platform::ConstructKey key) : SimpleScrollBar(key) {}
    using SimpleScrollBar::startRepeatTimer;
};

class SimpleScrollBarTest : public vornui_testing::ScrollStage {
protected:
    void SetUp() override { openScrolling(); }

    // Leaves the maximum at its default; the numbers in the tests using this bar follow from a
    // range of 0 to 100.
    std::shared_ptr<SimpleScrollBar> verticalBar(double length) {
        auto bar = make<SimpleScrollBar>();
        bar->setDirection("vertical");
        bar->setHeight(length);
        stage().addChild(bar);
        return bar;
    }
};

TEST_F(SimpleScrollBarTest, TheThumbIsThePagesShareOfTheBarAndShrinksWhileTheValueOvershoots) {
    struct Case {
        double page, step, value;
        double length, y;
    };
    // With page 50 of 100 the thumb takes half of the 200-pixel bar, and value 50 puts it halfway
    // along the 100 pixels left, at y = 50. Value 110 shortens it to 80, still touching the end at
    // 200. A page of 150 fills the bar and no more, a page of 0 falls back to the step (20 gives
    // 40), and the thumb never gets shorter than 10 here.
    const std::vector<Case> cases = {
        {50, 0, 0, 100, 0},     {50, 0, 50, 100, 50},  {50, 0, 100, 100, 100}, {50, 0, 110, 80, 120},
        {50, 0, -10, 80, 0},    {150, 0, 0, 200, 0},   {0, 20, 50, 40, 80},     {50, 0, 1000, 10, 190},
    };
    for (const auto& c : cases) {
        auto bar = verticalBar(200);
        bar->setPage(c.page);
        bar->setStep(c.step);
        bar->setValue(c.value);
        // The setters only defer a redraw, so the thumb has its new size and place after the
        // frame.
        frame();
        const auto& thumb = *bar->thumb();
        EXPECT_TRUE(thumb.visible());
        EXPECT_DOUBLE_EQ(thumb.height(), c.length) << "page " << c.page << ", value " << c.value;
        EXPECT_DOUBLE_EQ(thumb.y(), c.y) << "page " << c.page << ", value " << c.value;
        EXPECT_DOUBLE_EQ(thumb.width(), 10);
        bar->remove();
    }
}

TEST_F(SimpleScrollBarTest, AHorizontalBarLaysTheThumbAlongItsWidth) {
    // No direction is set, so this also covers the default. Page 100 of 300 gives a thumb of 100
    // pixels, and value 150 puts it halfway along the remaining 200, at x = 100.
    auto bar = make<SimpleScrollBar>();
    bar->setWidth(300);
    bar->setMaximum(300);
    bar->setPage(100);
    bar->setValue(150);
    stage().addChild(bar);
    frame();
    EXPECT_DOUBLE_EQ(bar->thumb()->width(), 100);
    EXPECT_DOUBLE_EQ(bar->thumb()->x(), 100);
    EXPECT_DOUBLE_EQ(bar->thumb()->height(), 10);
}

TEST_F(SimpleScrollBarTest, AnEmptyRangeHidesAndDisablesTheThumb) {
    auto bar = verticalBar(200);
    bar->setMaximum(0);
    frame();
    EXPECT_FALSE(bar->thumb()->visible());
    EXPECT_TRUE(bar->thumb()->disabled());
    // Restoring a range has to undo both changes, not just show the thumb again.
    bar->setMaximum(10);
    frame();
    EXPECT_TRUE(bar->thumb()->visible());
    EXPECT_FALSE(bar->thumb()->disabled());
}

TEST_F(SimpleScrollBarTest, OnlyANewValueDefersARedrawAndClampingIsOptIn) {
    auto bar = verticalBar(200);
    bar->setValue(30);
    // Runs the redraw deferred by the first setValue; otherwise it would still be pending and the
    // check after the repeated value would fail.
    frame();
    auto& queue = vornui::VornUI::render();
    bar->setValue(30);
    EXPECT_FALSE(queue.isPending(bar->redrawMethod()));
    bar->setValue(150);
    EXPECT_TRUE(queue.isPending(bar->redrawMethod()));
    EXPECT_EQ(bar->value(), 150) << "unclamped by default";
    // Affects values set from now on: 150 was kept above the maximum of 100, while -5 becomes 0.
    bar->clampToRange = true;
    bar->setValue(-5);
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(SimpleScrollBarTest, ARepeatActionFirstRunsAtTheFifthTickThenAtEveryTick) {
    auto bar = make<RepeatingBar>();
    int runs = 0;
    bar->startRepeatTimer(platform::Callback::lambda([&runs] { ++runs; }));
    struct Step {
        double ms;
        int runs;
    };
    // The default interval is 0.05 s.
    const std::vector<Step> steps = {{200, 0}, {49, 0}, {1, 1}, {50, 2}, {100, 4}};
    double at = 0;
    for (const auto& s : steps) {
        loop().advance(s.ms);
        at += s.ms;
        EXPECT_EQ(runs, s.runs) << "after " << at << " ms";
    }
    bar->remove();
    loop().advance(200);
    EXPECT_EQ(runs, 4) << "removing the bar stops the timer";
}

}  // namespace
