// Change tracking in the display tree: a change renews the stamps of the
// node and its ancestors and of nothing else, pixel sources shared by
// several nodes renew each of them, and the renderer and the hit test see
// the visible children in their order however they are hidden and moved.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "HeadlessStage.hpp"
#include "platform/display/Bitmap.hpp"
#include "platform/display/Filters.hpp"
#include "platform/display/Shape.hpp"
#include "platform/display/Sprite.hpp"
#include "platform/input/InputHitTest.hpp"
#include "platform/pixels/BitmapData.hpp"
#include "platform/text/TextField.hpp"

namespace {

using platform::Bitmap;
using platform::BitmapData;
using platform::DisplayObject;
using platform::make;
using platform::Shape;
using platform::Sprite;

// Three views of a change. The render stamp moves for a change in the node or below it. The layer
// stamp does too, except when just the node's own placement changed. The own-look stamp moves for
// the node's own content alone, not for a descendant's.
struct Stamps {
    uint64_t render, layer, own;
    static Stamps of(const DisplayObject& n) { return {n.renderStamp(), n.layerStamp(), n.ownLookStamp()}; }
};

// root ─ a ─ b ─ leaf, pic (image), fill (bitmap fill of pattern), text
//      └ c ─ d                     (never touched)
class ChangeStamps : public ::testing::Test {
protected:
    void SetUp() override {
        leaf->graphics()->beginFill(0xFF0000);
        leaf->graphics()->drawRect(0, 0, 10, 10);
        fill->graphics()->beginBitmapFill(pattern);
        fill->graphics()->drawRect(0, 0, 8, 8);
        text->setText("篝火");
        // The list is typed by the base class because the four leaves are of different types.
        for (const auto& n : std::vector<std::shared_ptr<DisplayObject>>{leaf, pic, fill, text}) b->addChild(n);
        a->addChild(b);
        c->addChild(d);
        root->addChild(a);
        root->addChild(c);
    }
    // Taking this snapshot reads the stamps of each node, which also readies the tree to report
    // the next change.
    std::map<const DisplayObject*, Stamps> all() const {
        std::map<const DisplayObject*, Stamps> s;
        for (const DisplayObject* n : nodes()) s[n] = Stamps::of(*n);
        return s;
    }
    std::vector<const DisplayObject*> nodes() const {
        return {root.get(), a.get(), b.get(), c.get(), d.get(), leaf.get(), pic.get(), fill.get(), text.get()};
    }

    std::shared_ptr<Sprite> root = make<Sprite>(), a = make<Sprite>(), b = make<Sprite>(), c = make<Sprite>();
    std::shared_ptr<Shape> d = make<Shape>(), leaf = make<Shape>(), fill = make<Shape>();
    std::shared_ptr<BitmapData> image = make<BitmapData>(4, 4, true, 0xFF00FF00);
    std::shared_ptr<BitmapData> pattern = make<BitmapData>(2, 2, true, 0xFF0000FF);
    std::shared_ptr<Bitmap> pic = make<Bitmap>(image);
    std::shared_ptr<platform::TextField> text = make<platform::TextField>();
};

TEST_F(ChangeStamps, AChangeRenewsTheNodeAndItsAncestorsOnly) {
    // Position, alpha and visibility are placement: the node's picture stays the same and is
    // merely put down differently. Drawing, filters, tint, clip, pixels, text and the child list
    // alter the picture itself.
    enum Scope { PLACEMENT, LOOK };
    // The changes run one after another on the same tree, so their order matters: the leaf is
    // altered before it is removed, and the image repainted before it is disposed.
    const struct {
        const char* what;
        std::function<void()> change;
        // The node whose stamps should move first. For pixel changes it is the one showing the
        // image, and for child-list changes it is the parent, so a removed leaf must keep its
        // stamps.
        const DisplayObject* node;
        Scope scope;
    } changes[] = {
        {"moved", [&] { leaf->setX(3); }, leaf.get(), PLACEMENT},
        {"faded", [&] { leaf->setAlpha(0.5); }, leaf.get(), PLACEMENT},
        {"hidden", [&] { leaf->setVisible(false); }, leaf.get(), PLACEMENT},
        {"drawn on", [&] { leaf->graphics()->drawCircle(4, 4, 2); }, leaf.get(), LOOK},
        {"drawing cleared", [&] { leaf->graphics()->clear(); }, leaf.get(), LOOK},
        {"filtered", [&] { leaf->setFilters({make<platform::BlurFilter>(2, 2, 1)}); }, leaf.get(), LOOK},
        {"tinted", [&] { leaf->setColorTransform(platform::ColorTransform(0.5, 1, 1, 1, 0, 0, 0, 0)); }, leaf.get(), LOOK},
        {"clipped", [&] { b->setScrollRect(make<platform::Rectangle>(0, 0, 5, 5)); }, b.get(), LOOK},
        {"image repainted", [&] { image->setPixel32(1, 1, 0xFFFFFFFF); }, pic.get(), LOOK},
        {"image drawn into", [&] { image->draw(*pattern); }, pic.get(), LOOK},
        {"image disposed", [&] { image->dispose(); }, pic.get(), LOOK},
        {"fill image repainted", [&] { pattern->fillRect(platform::Rectangle(0, 0, 1, 1), 0xFF000000); }, fill.get(), LOOK},
        {"text changed", [&] { text->setText("猎场"); }, text.get(), LOOK},
        {"child added", [&] { b->addChild(make<Shape>()); }, b.get(), LOOK},
        {"child removed", [&] { b->removeChild(leaf); }, b.get(), LOOK},
        {"children reordered", [&] { b->setChildIndex(text, 0); }, b.get(), LOOK},
        {"children swapped", [&] { b->swapChildrenAt(0, 1); }, b.get(), LOOK},
    };
    for (const auto& ch : changes) {
        SCOPED_TRACE(ch.what);
        auto before = all();
        ch.change();
        auto after = all();
        std::vector<const DisplayObject*> renewed;
        // Collects the node and its ancestors after the change. For the leaf that gives leaf, b, a
        // and root.
        for (const DisplayObject* n = ch.node; n; n = n->parent().get()) renewed.push_back(n);
        for (const DisplayObject* n : nodes()) {
            // True for the changed node and those above it, and false for siblings and for the
            // branch c, d.
            const bool below = std::find(renewed.begin(), renewed.end(), n) != renewed.end();
            const bool ancestor = below && n != ch.node;
            const bool own = n == ch.node && ch.scope == LOOK;
            // When the leaf moves, its render stamp changes but its layer stamp does not, while b,
            // a and root renew both. No own-look stamp changes, since nobody's content did.
            EXPECT_EQ(after[n].render != before[n].render, below) << n->toString() << " render";
            EXPECT_EQ(after[n].layer != before[n].layer, ancestor || own) << n->toString() << " layer";
            EXPECT_EQ(after[n].own != before[n].own, own) << n->toString() << " own look";
        }
    }
}

// A read of a stamp starts a new round of changes: a second change reaches
// the root however far up the first one went, and however the node moved.
TEST_F(ChangeStamps, EveryChangeAfterAReadReachesTheRootAgain) {
    leaf->setX(1);
    // The read matters as much as the value: it ends the round begun by the first move, so the
    // second must climb to the root again.
    uint64_t seen = root->renderStamp();
    leaf->setX(2);
    EXPECT_NE(root->renderStamp(), seen) << "a change after the root was read";
    seen = root->renderStamp();
    // The root has been read but b has not since the second move; reading b on its own must not
    // stop the next change from reaching either of them.
    const uint64_t middle = b->renderStamp();
    leaf->setY(2);
    EXPECT_NE(b->renderStamp(), middle);
    EXPECT_NE(root->renderStamp(), seen) << "a change after a node in the middle was read";
    // Moved to the other branch and changed there before anything is read.
    const uint64_t other = c->layerStamp();
    // Adding the leaf to c takes it away from b. The new branch must be renewed by the arrival
    // alone.
    c->addChild(leaf);
    // The root is read before c here, the other way round from a walk upwards, and the drawing
    // below must still renew both.
    seen = root->renderStamp();
    const uint64_t moved = c->layerStamp();
    EXPECT_NE(moved, other);
    leaf->graphics()->drawRect(0, 0, 2, 2);
    EXPECT_NE(c->layerStamp(), moved);
    EXPECT_NE(root->renderStamp(), seen);
    // Compared by layer stamp because a child's move would renew it in a parent, so an unchanged
    // value shows the link to b is cut.
    const uint64_t left = b->layerStamp();
    leaf->setX(7);
    EXPECT_EQ(b->layerStamp(), left) << "the old parent no longer hears the node";
}

TEST_F(ChangeStamps, AnImageTellsEveryNodeShowingItUntilItIsLetGo) {
    // The image now has three users: two bitmaps and a drawing that fills with it.
    auto second = make<Bitmap>(image);
    d->graphics()->beginBitmapFill(image);
    d->graphics()->drawRect(0, 0, 4, 4);
    c->addChild(second);
    // Reads own-look stamps, since new pixels change the content of the nodes themselves and not
    // just that of their ancestors.
    auto stamps = [&] { return std::vector<uint64_t>{pic->ownLookStamp(), second->ownLookStamp(), d->ownLookStamp()}; };
    auto before = stamps();
    image->fillRect(platform::Rectangle(0, 0, 2, 2), 0xFF102030);
    auto after = stamps();
    for (size_t i = 0; i < after.size(); ++i) EXPECT_NE(after[i], before[i]) << "node " << i;
    // Each lets go its own way: another image, a cleared drawing, death.
    pic->setBitmapData(pattern);
    d->graphics()->clear();
    c->removeChild(second);
    // The last reference goes here, after removal from c, so the bitmap is destroyed while the
    // image lives on. The image must not call it afterwards.
    second.reset();
    // From here on index 0 is the first bitmap and index 1 the drawing; the destroyed bitmap has
    // no entry.
    before = {pic->ownLookStamp(), d->ownLookStamp()};
    image->setPixel32(0, 0, 0xFF000000);
    EXPECT_EQ(pic->ownLookStamp(), before[0]);
    EXPECT_EQ(d->ownLookStamp(), before[1]);
    pattern->setPixel32(0, 0, 0xFF000000);
    EXPECT_NE(pic->ownLookStamp(), before[0]) << "the new image is heard";
}

// Several watchers of one image leaving in any order: those left are told,
// and an image that dies first leaves its watches empty.
TEST(PixelWatches, TheWatchersLeftAreToldAndAnImageMayDieFirst) {
    // Counts notifications instead of noting that one came, so being told twice would fail as
    // well.
    struct Counter : platform::PixelObserver {
        virtual ~Counter() = default;
        int told = 0;
        void pixelsChanged() override { ++told; }
    };
    auto image = make<BitmapData>(2, 2);
    // The vector gets its full size at once and does not grow later, because the watches keep
    // pointers to its elements.
    std::vector<Counter> counters(5);
    std::vector<std::unique_ptr<platform::PixelWatch>> watches;
    for (auto& c : counters) watches.push_back(std::make_unique<platform::PixelWatch>(image.get(), &c));
    // Two ways to leave: this destroys the watch, while the next line calls reset on the watch
    // itself and keeps the object. Leaving from the middle, the end and the front tests the
    // image's list of watchers in each position.
    watches[1].reset();
    watches[4]->reset();
    watches[0].reset();
    image->setPixel(0, 0, 0x123456);
    // Only watchers 2 and 3 remain, and one pixel write tells each of them once.
    const int expected[] = {0, 0, 1, 1, 0};
    for (size_t i = 0; i < counters.size(); ++i) EXPECT_EQ(counters[i].told, expected[i]) << "watcher " << i;
    // Two watches still point at the image when it dies, so it has to clear them; otherwise the
    // calls below would reach freed memory.
    image.reset();
    EXPECT_EQ(watches[2]->source(), nullptr);
    // Pointing a watch at nothing, and then destroying it, must both work after its image has
    // gone.
    watches[3]->watch(nullptr, &counters[3]);
    watches.clear();
}

// Three interactive squares on one spot: the top visible one shows and takes
// the pointer through hiding, reordering, swapping, removing and re-adding.
class ShownChildren : public display_testing::HeadlessStage {
protected:
    void SetUp() override {
        // The base set-up comes first, before the stage is used below.
        HeadlessStage::SetUp();
        for (auto [name, rgb] : {std::pair{"red", 0xFF0000u}, {"green", 0x00FF00u}, {"blue", 0x0000FFu}}) {
            auto s = make<Sprite>();
            // The name is what the pointer check compares, and the fill colour is what the pixel
            // check compares.
            s->setName(name);
            s->graphics()->beginFill(rgb);
            s->graphics()->drawRect(0, 0, 40, 40);
            squares[name] = s;
            holder->addChild(s);
        }
        // Many hidden siblings between them, as in a long list.
        for (int i = 0; i < 50; ++i) {
            auto hidden = display_testing::rect(0, 0, 0, 40, 40);
            hidden->setVisible(false);
            // The indices cycle through 1, 2 and 3, so the fifty hidden children end up between
            // red and green: red at 0, green at 51 and blue at 52.
            holder->addChildAt(hidden, 1 + i % 3);
        }
        // The squares now cover 20..60 on both axes, with the probe point (30, 30) well inside.
        holder->setX(20), holder->setY(20);
        stage().addChild(holder);
    }
    std::shared_ptr<Sprite> holder = make<Sprite>();
    std::map<std::string, std::shared_ptr<Sprite>> squares;
};

TEST_F(ShownChildren, TheTopVisibleChildShowsAndTakesThePointer) {
    // References into the map stay valid, and the steps below capture them to act on the same
    // three squares.
    auto& red = squares["red"];
    auto& green = squares["green"];
    auto& blue = squares["blue"];
    // The steps build on each other, and each names the square expected on top afterwards. Raising
    // red while blue is hidden puts it above blue, so showing blue again leaves red on top.
    // Swapping then lifts green over blue once red is hidden.
    const struct {
        const char* what;
        std::function<void()> change;
        const char* top;
        uint32_t color;
    } steps[] = {
        {"as added", [] {}, "blue", BLUE},
        {"top hidden", [&] { blue->setVisible(false); }, "green", GREEN},
        {"bottom raised over the hidden one", [&] { holder->setChildIndex(red, holder->numChildren() - 1); }, "red", RED},
        {"hidden one shown under it", [&] { blue->setVisible(true); }, "red", RED},
        {"top hidden again", [&] { red->setVisible(false); }, "blue", BLUE},
        {"two swapped", [&] { holder->swapChildren(green, blue); }, "green", GREEN},
        {"top removed", [&] { holder->removeChild(green); }, "blue", BLUE},
        {"put back at the bottom", [&] { holder->addChildAt(green, 0); }, "blue", BLUE},
        {"hidden one shown on top", [&] { red->setVisible(true); }, "red", RED},
        {"hidden off the tree, added on top", [&] { holder->removeChild(green); green->setVisible(false); holder->addChild(green); }, "red", RED},
        {"shown on top", [&] { green->setVisible(true); }, "green", GREEN},
        {"all hidden", [&] { red->setVisible(false); green->setVisible(false); blue->setVisible(false); }, "", WHITE},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        // Drawing a frame and asking for the pointer target are separate walks over the children.
        // Checking both at one point after each step catches either one working from an outdated
        // order.
        EXPECT_TRUE(display_testing::colorNear(pixelAfterFrame(30, 30), s.color));
        // Even with the three squares hidden an object is returned here, and its name is read like
        // the others.
        auto target = platform::pointerTargetAt(stage(), 30, 30);
        EXPECT_EQ(target->name(), s.top);
    }
}

}  // namespace
