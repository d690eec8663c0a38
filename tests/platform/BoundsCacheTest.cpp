// A node keeps its bounds until something that can change them does: after
// every kind of change the kept bounds must equal a walk of the tree.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>

#include "platform/display/Bitmap.hpp"
#include "platform/pixels/Geometry.hpp"
#include "platform/display/Shape.hpp"
#include "platform/display/Sprite.hpp"
#include "platform/pixels/BitmapData.hpp"
#include "platform/text/TextField.hpp"

namespace {

using platform::Bitmap;
using platform::BitmapData;
using platform::Box;
using platform::DisplayObject;
using platform::make;
using platform::Shape;
using platform::Sprite;

// The bounds as the tree gives them now, nothing kept.
Box walked(const DisplayObject& node, bool withStrokes) {
    // A clip replaces everything else: neither the node's own content nor its children count, even
    // where they reach past it.
    if (auto r = node.scrollRect()) return Box::of(r->x, r->y, r->width, r->height);
    Box b = node.contentBounds(withStrokes);
    // childNodes() is null for a node that cannot have children. Each child's box is in the
    // child's own coordinates, so its matrix has to bring it into this node's before it is joined.
    // The matrix of the top node is never applied, which matches localBounds().
    if (const auto* kids = node.childNodes())
        for (const auto& child : *kids) b.include(walked(*child, withStrokes).transformed(child->localMatrix()));
    return b;
}

// A tuple lets a single EXPECT_EQ compare and print the whole box. The sides are compared exactly,
// without tolerance, and the empty flag counts too.
auto sides(const Box& b) { return std::make_tuple(b.empty, b.left, b.top, b.right, b.bottom); }

// The root holds the panel, and the panel holds the dot, the caption and the picture, so a change
// to one of those three has to reach kept bounds one and two levels up.
struct Tree {
    std::shared_ptr<Sprite> root = make<Sprite>();
    std::shared_ptr<Sprite> panel = make<Sprite>();
    std::shared_ptr<Shape> dot = make<Shape>();
    std::shared_ptr<platform::TextField> caption = make<platform::TextField>();
    std::shared_ptr<Bitmap> picture = make<Bitmap>(make<BitmapData>(10, 8, true, 0xFF00FF00));

    Tree() {
        root->graphics()->beginFill(0x202020);
        root->graphics()->drawRect(0, 0, 20, 20);
        // The stroke makes the dot's bounds differ with and without strokes, so mixing up the two
        // kinds of kept bounds would show.
        dot->graphics()->lineStyle(4, 0xFF0000);
        dot->graphics()->drawRect(0, 0, 6, 6);
        dot->setX(5);
        caption->setAutoSize("left");
        caption->setText("火");
        caption->setY(30);
        // The picture ends at x 50 in the panel and, with the panel at x 10, at 60 in the root.
        // That is past the root's own 20 × 20 square, so the root's bounds really depend on what
        // lies below it.
        picture->setX(40);
        panel->addChild(dot);
        panel->addChild(caption);
        panel->addChild(picture);
        panel->setX(10);
        root->addChild(panel);
    }

    // Reading the bounds also makes the nodes keep them, for both stroke settings, so each call
    // prepares the ground for the next change as well as checking the last one.
    void expectKeptEqualsWalked(const std::string& change) const {
        for (const DisplayObject* node : {static_cast<const DisplayObject*>(root.get()),
                                          static_cast<const DisplayObject*>(panel.get())}) {
            for (bool strokes : {true, false})
                EXPECT_EQ(sides(node->localBounds(strokes)), sides(walked(*node, strokes)))
                    << change << (node == root.get() ? ", root" : ", panel") << (strokes ? "" : ", no strokes");
        }
    }
};

TEST(BoundsCache, KeptBoundsFollowEveryKindOfChange) {
    const struct {
        const char* change;
        std::function<void(Tree&)> apply;
    } cases[] = {
        {"deep shape moved", [](Tree& t) { t.dot->setY(50); }},
        {"deep shape scaled", [](Tree& t) { t.dot->setScaleX(3); }},
        {"deep shape rotated", [](Tree& t) { t.dot->setRotation(45); }},
        {"deep shape redrawn larger", [](Tree& t) { t.dot->graphics()->drawRect(-30, 0, 4, 4); }},
        {"deep shape cleared", [](Tree& t) { t.dot->graphics()->clear(); }},
        {"stroke thickened", [](Tree& t) {
             // The style applies to what is drawn after it, so the same square is drawn again with
             // the thicker line.
             t.dot->graphics()->lineStyle(20, 0xFF0000);
             t.dot->graphics()->drawRect(0, 0, 6, 6);
         }},
        {"text grown", [](Tree& t) { t.caption->setText("篝火是部落最重要的资源"); }},
        {"text box set", [](Tree& t) {
             // Automatic sizing is turned off first so that the width and height set below decide
             // the box.
             t.caption->setAutoSize("none");
             t.caption->setWidth(150);
             t.caption->setHeight(90);
         }},
        {"image replaced", [](Tree& t) { t.picture->setBitmapData(make<BitmapData>(70, 3, true, 0)); }},
        {"image disposed", [](Tree& t) { t.picture->bitmapData()->dispose(); }},
        {"child added deep", [](Tree& t) {
             auto far = make<Shape>();
             far->graphics()->beginFill(0);
             far->graphics()->drawRect(200, 200, 1, 1);
             t.panel->addChild(far);
         }},
        {"child removed", [](Tree& t) { t.panel->removeChild(t.picture); }},
        {"middle moved", [](Tree& t) { t.panel->setY(-25); }},
        {"clip set", [](Tree& t) { t.panel->setScrollRect(make<platform::Rectangle>(1, 2, 3, 4)); }},
        {"clip set and removed", [](Tree& t) {
             t.panel->setScrollRect(make<platform::Rectangle>(1, 2, 3, 4));
             // Read while clipped, so that the small box, x 1 to 4 and y 2 to 6, is what the panel
             // keeps. Removing the clip then has to drop it.
             t.panel->localBounds();
             t.panel->setScrollRect(nullptr);
         }},
        {"moved out of the tree", [](Tree& t) {
             // Adding the dot elsewhere takes it from the panel without a removeChild() call, and
             // the panel must still notice. `other` goes away when the function returns, while the
             // tree's own pointer keeps the dot alive.
             auto other = make<Sprite>();
             other->addChild(t.dot);
         }},
    };
    for (const auto& c : cases) {
        // A new tree for each case, so no change builds on an earlier one.
        Tree t;
        // More than a check of the starting state: it fills the kept bounds. Without it nothing
        // would be stale after the change, and a missed update would pass.
        t.expectKeptEqualsWalked(std::string("before: ") + c.change);
        c.apply(t);
        t.expectKeptEqualsWalked(c.change);
        // Read again after the change: still kept right.
        t.dot->setX(t.dot->x() + 1);
        // Bounds worked out again after a change must still be dropped by the next one, as they
        // would not be if the change had cut a node off from its parents. The dot may be outside
        // the tree by now, and then its move must change nothing.
        t.expectKeptEqualsWalked(std::string(c.change) + ", then the shape moved");
    }
}

}  // namespace

namespace {

// A box moved, scaled (mirrored too) or turned covers its four corners.
TEST(BoxTransform, CoversTheCornersUnderEveryKindOfMatrix) {
    const Box box = Box::of(-2, 1, 6, 3);  // x -2..4, y 1..4
    struct Case {
        const char* what;
        cairo_matrix_t m;
    };
    // cairo_matrix_t lists its members as xx, yx, xy, yy, x0, y0. The turned case therefore maps
    // (x, y) to (-y, x), and the box becomes x -4 to -1 and y -2 to 4.
    const Case cases[] = {
        {"moved", {1, 0, 0, 1, 10, -5}},
        {"scaled", {2, 0, 0, 0.5, 0, 0}},
        {"mirrored", {-1, 0, 0, -3, 1, 1}},
        {"flattened", {0, 0, 0, 1, 7, 0}},
        {"turned", {0, 1, -1, 0, 0, 0}},
        {"sheared", {1, 0.5, 0.25, 1, 3, 3}},
    };
    for (const auto& c : cases) {
        // Built from the four corners one by one, so the order of the sides does not matter. In
        // the mirrored case x -2 to 4 becomes 3 to -3, and left and right have to trade places.
        Box expected;
        for (double x : {box.left, box.right})
            for (double y : {box.top, box.bottom})
                expected.include(c.m.xx * x + c.m.xy * y + c.m.x0, c.m.yx * x + c.m.yy * y + c.m.y0);
        EXPECT_EQ(sides(box.transformed(c.m)), sides(expected)) << c.what;
    }
    // Nothing stays nothing: scaling and moving an empty box must not turn it into a real one near
    // (5, 5).
    EXPECT_TRUE(Box{}.transformed({2, 0, 0, 2, 5, 5}).empty);
}

}  // namespace
