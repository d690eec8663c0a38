// The scroll container's motion, frame by frame on the virtual clock: the
// elastic pull-back, the glide's decay and stop, dragging past an edge, the
// click threshold, the wheel rule, and which bars show.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ScrollFixture.hpp"
#include "ketrane/display/Draw.hpp"
#include "platform/display/Sprite.hpp"
#include "platform/input/MouseEvent.hpp"
#include "vornui/components/ScrollContainer.hpp"
#include "vornui/components/SimpleScrollBar.hpp"

namespace {

using platform::make;
using vornui::components::ScrollContainer;

// Positions are read from the inner container, which moves inside a fixed 400 × 400 box. With
// content 1000 high its y may rest between 0 and -600; the numbers in the tests follow from that
// range.
class ScrollContainerTest : public vornui_testing::ScrollStage {
protected:
    void SetUp() override { openScrolling(); }

    // A 400 × 400 scroll container at the stage's origin showing a box.
    std::shared_ptr<ScrollContainer> showing(double contentW, double contentH) {
        // Kept in the fixture so that a test can listen on it; each call replaces it. The clipping
        // test recognises this colour by its channels, so changing it means changing that test's
        // thresholds.
        content = ketrane::display::Draw::getBoxSp(contentW, contentH, 0x3366CC);
        auto sc = make<ScrollContainer>(content);
        stage().addChild(sc);
        // Spends one frame before the container is handed over, so the frames a test counts start
        // after it.
        frame();
        return sc;
    }
    // The sign is opposite to the scroll offset: scrolled by 600, the content lies at y = -600.
    double y(const ScrollContainer& sc) const { return sc.container()->y(); }

    std::shared_ptr<platform::Sprite> content;
};

TEST_F(ScrollContainerTest, AReleasedContentPastAnEdgeComesBackByHalfItsOvershootPerFrameAndSnapsOntoTheEdge) {
    struct Case {
        double startY;
        std::vector<double> positions;  // after each frame
    };
    // The overshoot is measured from the nearer edge, 0 or -600. From -700 it is 100, then 50, 25
    // and so on. An overshoot of 1.5625 is still halved, but 0.8 and 0.78125 go straight to the
    // edge, and the repeated last value shows that the content then stays there.
    const std::vector<Case> cases = {
        {50, {25, 12.5, 6.25, 3.125, 1.5625, 0.78125, 0, 0}},
        {-700, {-650, -625, -612.5, -606.25, -603.125, -601.5625, -600.78125, -600, -600}},
        {0.8, {0, 0}},
    };
    for (const auto& c : cases) {
        auto sc = showing(300, 1000);
        // Places the content at y = startY. The setter accepts offsets outside the range, which is
        // what lets the test start past an edge without a drag.
        sc->setScrollY(-c.startY);
        std::vector<double> seen;
        for (size_t i = 0; i < c.positions.size(); ++i) {
            frame();
            seen.push_back(y(*sc));
        }
        // Exact comparison works because halving these numbers loses no bits in a double.
        EXPECT_EQ(seen, c.positions) << "released at y = " << c.startY;
        // Takes the container off the stage, so the next case starts with only its own.
        sc->remove();
    }
}

TEST_F(ScrollContainerTest, AGlideLosesATenthOfItsSpeedEachFrameAndStopsBelowHalfAPixel) {
    auto sc = showing(300, 2000);
    // Starts far from both edges: the whole glide covers about 85 pixels, from -500 to about -585,
    // and the end lies at -1600. No pull-back mixes into the measured steps.
    sc->setScrollY(500);
    frame();
    wheel(200, 200, -2);  // 2 × 5 pixels per frame, upwards
    ASSERT_DOUBLE_EQ(sc->speedY(), -10);
    std::vector<double> steps;
    // More frames than the glide needs, so the remaining ones show that it has really stopped.
    for (int i = 0; i < 40; ++i) {
        const double before = y(*sc);
        frame();
        // Counts only frames that moved the content. The speed is reduced before the move, so the
        // first step is 9 and not 10. The 28th is 10 × 0.9^28, about 0.52; the next speed, about
        // 0.47, is dropped without a move.
        if (y(*sc) != before) steps.push_back(y(*sc) - before);
    }
    ASSERT_EQ(steps.size(), 28u) << "10 × 0.9^29 is the first speed below 0.5";
    EXPECT_NEAR(steps[0], -9, 1e-9);
    EXPECT_NEAR(steps[1], -8.1, 1e-9);
    EXPECT_NEAR(steps[2], -7.29, 1e-9);
    EXPECT_NEAR(steps.back(), -10 * std::pow(0.9, 28), 1e-9);
    EXPECT_EQ(sc->speedY(), 0);
}

TEST_F(ScrollContainerTest, DraggingFurtherPastAnEdgeMovesAtHalfThePointersSpeedAndBackAtFullSpeed) {
    struct Case {
        const char* what;
        double startScroll;
        std::vector<double> pointerSteps;  // pointer movement per frame
        std::vector<double> positions;     // content y after each frame
    };
    // Whether a step is halved depends on where the content lies before it. From y = 0 the first
    // 10 pixels count in full and give 10, the next count half and give 15. Going back from 15,
    // the full 10 come off and leave 5.
    const std::vector<Case> cases = {
        {"down past the top", 0, {10, 10, 10}, {10, 15, 20}},
        {"back from past the top", 0, {10, 10, -10}, {10, 15, 5}},
        {"up past the end", 600, {-10, -10}, {-610, -615}},
        {"inside the range", 300, {-10, 10}, {-310, -300}},
    };
    for (const auto& c : cases) {
        auto sc = showing(300, 1000);
        sc->setScrollY(c.startScroll);
        frame();
        double py = 200;
        press(200, py);
        std::vector<double> seen;
        for (double step : c.pointerSteps) {
            py += step;
            moveTo(200, py);
            // One frame for each pointer movement, since the expected positions are those after a
            // frame.
            frame();
            seen.push_back(y(*sc));
        }
        EXPECT_EQ(seen, c.positions) << c.what;
        // Ends the gesture before the container goes, so the next case begins with the pointer up.
        release(200, py);
        sc->remove();
    }
}

TEST_F(ScrollContainerTest, ADragOfFivePixelsStillClicksTheContentAndOneOfSixDoesNot) {
    struct Case {
        double dx, dy;
        bool clicks;
    };
    // The limit applies to each axis by itself: a drag of 5, 5 is about 7.1 pixels long and still
    // clicks, while 6 along one axis does not. Negative distances count by their size.
    const std::vector<Case> cases = {{0, 5, true}, {0, 6, false}, {5, 5, true}, {-6, 0, false}, {0, -5, true}};
    for (const auto& c : cases) {
        auto sc = showing(300, 1000);
        // Some cases drag sideways, so both axes have to take part.
        sc->setDirection(ScrollContainer::ALL);
        int clicks = 0;
        // Attached to this case's own content, which showing() creates anew, so clicks of an
        // earlier case cannot be counted here.
        content->addEventListener(platform::MouseEvent::CLICK,
                                  platform::Callback::lambda([&clicks](const std::shared_ptr<platform::Event>&) {
                                      ++clicks;
                                  }));
        press(100, 100);
        moveTo(100 + c.dx, 100 + c.dy);
        frame();
        release(100 + c.dx, 100 + c.dy);
        EXPECT_EQ(clicks == 1, c.clicks) << "dragged by " << c.dx << ", " << c.dy;
        EXPECT_FALSE(sc->dragging());
        EXPECT_TRUE(sc->container()->mouseChildren()) << "a release hands the pointer back to the content";
        sc->remove();
    }
}

TEST_F(ScrollContainerTest, TheWheelScrollsVerticallyUnlessTheContentIsMoreThanTenPixelsWiderThanTheBox) {
    struct Case {
        double contentW;
        int delta;
        double speedX, speedY;
    };
    // The limit is exclusive: 410 is exactly ten wider than the box and still scrolls vertically,
    // 411 scrolls horizontally. Each wheel unit gives a speed of 5, so a delta of 3 gives 15.
    const std::vector<Case> cases = {
        {400, 3, 0, 15}, {410, -1, 0, -5}, {411, -1, -5, 0}, {1200, 2, 10, 0}};
    for (const auto& c : cases) {
        auto sc = showing(c.contentW, 1000);
        wheel(200, 200, c.delta);
        // Read before any frame runs, because a frame would already slow the glide, from 15 to
        // 13.5.
        EXPECT_EQ(sc->speedX(), c.speedX) << "content " << c.contentW << " wide";
        EXPECT_EQ(sc->speedY(), c.speedY) << "content " << c.contentW << " wide";
        sc->remove();
    }
}

TEST_F(ScrollContainerTest, AContentSmallerThanTheBoxRestsWhereverItLiesWhollyInsideAndIsPulledInOtherwise) {
    struct Case {
        double x, y, restX, restY;
    };
    // A 100-pixel content fits inside the 400-pixel box at any position from 0 to 300, on each
    // axis separately. At 350, -20 it is therefore pulled to 300 and 0, while 120, 290 stays as it
    // is.
    const std::vector<Case> cases = {{0, 150, 0, 150}, {120, 290, 120, 290}, {0, 350, 0, 300}, {-30, 0, 0, 0},
                                     {350, -20, 300, 0}};
    for (const auto& c : cases) {
        auto sc = showing(100, 100);
        sc->setScrollX(-c.x);
        sc->setScrollY(-c.y);
        // Plenty for the largest overshoot here: 50 pixels reach the edge in seven frames.
        frames(30);
        EXPECT_DOUBLE_EQ(sc->container()->x(), c.restX) << "placed at " << c.x << ", " << c.y;
        EXPECT_DOUBLE_EQ(sc->container()->y(), c.restY) << "placed at " << c.x << ", " << c.y;
        sc->remove();
    }
}

TEST_F(ScrollContainerTest, ABarShowsOnlyForItsDirectionOrAnyAndOnlyWhenTheContentExceedsTheBox) {
    struct Case {
        std::string direction;
        double contentW, contentH;
        bool horizontal, vertical;
    };
    // "all" shows no bar even though the content exceeds the box both ways; only "any" shows both.
    // Content of exactly 400 × 400 does not exceed the box and gets none.
    const std::vector<Case> cases = {
        {"all", 2000, 2000, false, false},     {"any", 2000, 2000, true, true},
        {"vertical", 2000, 2000, false, true}, {"horizontal", 2000, 2000, true, false},
        {"any", 300, 2000, false, true},       {"any", 400, 400, false, false},
    };
    for (const auto& c : cases) {
        auto sc = showing(c.contentW, c.contentH);
        sc->setDirection(c.direction);
        // Called directly so that the bars' visibility can be read without waiting for a frame.
        sc->redraw();
        EXPECT_EQ(sc->horizontalScrollBar->visible(), c.horizontal) << c.direction << " " << c.contentW;
        EXPECT_EQ(sc->verticalScrollBar->visible(), c.vertical) << c.direction << " " << c.contentH;
        sc->remove();
    }
}

TEST_F(ScrollContainerTest, TheVerticalBarRunsFromZeroToTheContentHeightAcrossTheScrollableRange) {
    auto sc = showing(300, 1000);
    sc->setDirection(ScrollContainer::VERTICAL);
    // The bar's value is not the scroll offset but its share of the range, scaled to the content
    // height: 300 of 600 pixels is half, and half of 1000 is 500.
    for (auto [scroll, value] : std::vector<std::pair<double, double>>{{0, 0}, {300, 500}, {600, 1000}}) {
        sc->setScrollY(scroll);
        // The bar takes up the new position during the frame, so its value is read after it.
        frame();
        EXPECT_DOUBLE_EQ(sc->verticalScrollBar->value(), value) << "scrolled by " << scroll;
    }
    EXPECT_DOUBLE_EQ(sc->verticalScrollBar->maximum(), 1000);
    EXPECT_DOUBLE_EQ(sc->verticalScrollBar->page(), 400);
    EXPECT_DOUBLE_EQ(sc->maxScrollY(), 600);
}

TEST_F(ScrollContainerTest, TheBoxClipsTheContentAndAVerticalScrollContainerMovesOnlyVertically) {
    auto sc = showing(1000, 1000);
    sc->setDirection(ScrollContainer::VERTICAL);
    ASSERT_TRUE(sc->scrollRect());
    EXPECT_EQ(sc->scrollRect()->width, 400);
    EXPECT_EQ(sc->scrollRect()->height, 400);
    frame();
    // The box colour has red 51 and blue 204. The red limit is needed because a white pixel is
    // blue enough too.
    auto blue = [](uint32_t p) { return vornui_testing::blue(p) > 150 && vornui_testing::red(p) < 100; };
    // Scans well beyond the box, so content drawn outside it would push the found edges past 399,
    // the last pixel of a 400-pixel box.
    auto box = ink(0, 0, 600, 600, blue);
    EXPECT_EQ(box.right, 399);
    EXPECT_EQ(box.bottom, 399);
    press(300, 300);
    // Moves the pointer by 50 on both axes; only y may follow. Both checks come before another
    // frame, so no glide is added to the -50.
    moveTo(250, 250);
    frame();
    release(250, 250);
    EXPECT_EQ(sc->container()->x(), 0);
    EXPECT_EQ(sc->container()->y(), -50);
}

}  // namespace
