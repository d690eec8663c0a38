/*
 * Checks the field that holds the game's entities: a ground sprite at the bottom and the entities
 * above it, sorted by their y so that lower ones are drawn in front. Adding or showing an entity
 * puts it on top, and placing it changes its model; the next update copies positions to the
 * display and sorts again. The tests compare the drawing order with the field's own list, which
 * also keeps hidden entities, and check that the ground's random pattern repeats with the seed and
 * leaves the rules' draws alone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ViewFixture.hpp"
#include "game/view/SpaceView.hpp"
#include "game/view/building/Buildings.hpp"
#include "platform/core/Random.hpp"

namespace {

using view::DynamicEntityView;
using view::EntityView;
using view::SpaceView;

class SpaceViewTest : public view_testing::ViewFixture {
protected:
    std::shared_ptr<SpaceView> field = platform::make<SpaceView>();

    // The fire stands in for any entity. It is placed before it is added, but its display position
    // stays at 0 until the field is updated.
    std::shared_ptr<EntityView> entityAt(double y) {
        auto e = platform::make<view::building::FireView>();
        e->placeAt(100, y);
        field->addEntity(e);
        return e;
    }
    // The entities in drawing order, bottom first.
    std::vector<std::shared_ptr<EntityView>> drawn() const {
        std::vector<std::shared_ptr<EntityView>> out;
        // The ground is a child too; the cast leaves it out, since it is no EntityView.
        for (const auto& child : field->children())
            if (auto e = std::dynamic_pointer_cast<EntityView>(child)) out.push_back(e);
        return out;
    }
};

TEST_F(SpaceViewTest, ANewFieldHasOnlyTheGround) {
    ASSERT_EQ(field->numChildren(), 1);
    EXPECT_EQ(field->getChildAt(0), field->ground());
    EXPECT_EQ(field->ground()->x(), -1000);
    EXPECT_EQ(field->ground()->y(), -1000);
    EXPECT_EQ(field->ground()->width(), 3000);
    EXPECT_EQ(field->ground()->height(), 3000);
}

TEST_F(SpaceViewTest, AnAddedEntityIsOnTopUntilTheNextUpdate) {
    auto low = entityAt(500);
    auto high = entityAt(100);
    EXPECT_EQ(drawn(), (std::vector{low, high}));
    EXPECT_EQ(low->space(), field);
    EXPECT_TRUE(field->model()->hasContent(low->model()));
    field->update();
    EXPECT_EQ(drawn(), (std::vector{high, low}));
    EXPECT_EQ(field->contents(), (std::vector{high, low}));
    EXPECT_EQ(field->getChildAt(0), field->ground());
}

TEST_F(SpaceViewTest, UpdatesKeepTheLowerEntitiesInFront) {
    // Each row: the entities' y after a move, and the drawing order expected
    // (indices into the made entities, bottom first).
    struct Case {
        std::vector<double> ys;
        std::vector<int> order;
    };
    // The same four entities go through the rows, so a tie depends on the row before. Row three
    // leaves the order 3, 2, 1, 0; in row four entity 2 moves to the bottom and the level 3, 1, 0
    // stay as they were, giving 2, 3, 1, 0. The rows cannot be reordered freely.
    const std::vector<Case> cases = {
        {{300, 200, 100, 400}, {2, 1, 0, 3}},
        {{10, 20, 30, 40}, {0, 1, 2, 3}},
        {{40, 30, 20, 10}, {3, 2, 1, 0}},
        {{50, 50, 10, 50}, {2, 3, 1, 0}},  // equal y keep the order they were drawn in
    };
    std::vector<std::shared_ptr<EntityView>> made;
    for (int i = 0; i < 4; ++i) made.push_back(entityAt(0));
    for (const auto& c : cases) {
        for (size_t i = 0; i < made.size(); ++i) made[i]->placeAt(0, c.ys[i]);
        field->update();
        field->update();  // a second update of a sorted field changes nothing
        std::vector<std::shared_ptr<EntityView>> expected;
        for (int i : c.order) expected.push_back(made[i]);
        EXPECT_EQ(drawn(), expected) << "ys " << c.ys[0] << " " << c.ys[1] << " " << c.ys[2] << " " << c.ys[3];
        EXPECT_EQ(field->getChildAt(0), field->ground());
    }
}

// Two members standing level must not trade places from one frame to the
// next, while a third walks down past them, nor while the field stands still.
TEST_F(SpaceViewTest, EntitiesStandingLevelKeepTheirDrawingOrderAtEveryUpdate) {
    auto first = entityAt(200), second = entityAt(200), third = entityAt(200);
    auto walker = entityAt(0);
    for (int frame = 0; frame < 8; ++frame) {
        // The walker goes from 0 to 420 in steps of 60 and passes the level three between frame 3,
        // at 180, and frame 4, at 240.
        walker->placeAt(100, 60.0 * frame);
        field->update();
        std::vector<std::shared_ptr<EntityView>> level;
        for (const auto& e : drawn())
            if (e != walker) level.push_back(e);
        EXPECT_EQ(level, (std::vector{first, second, third})) << "frame " << frame;
    }
}

TEST_F(SpaceViewTest, AHiddenEntityIsSortedButNotDrawn) {
    auto a = entityAt(100), b = entityAt(200), c = entityAt(300);
    field->update();
    field->hideChild(b);
    b->placeAt(0, 400);
    a->placeAt(0, 350);
    // The y values are now 300 for c, 350 for a and 400 for b. The hidden b takes its place at the
    // end of the list but stays out of the drawing.
    field->update();
    EXPECT_EQ(drawn(), (std::vector{c, a}));
    EXPECT_EQ(field->contents(), (std::vector{c, a, b}));
    EXPECT_TRUE(field->model()->hasContent(b->model()));
    field->showChild(b);
    b->placeAt(0, 0);
    // Showing b puts it on top although its y is 0; the update below moves it to the bottom.
    EXPECT_EQ(drawn(), (std::vector{c, a, b}));
    field->update();
    EXPECT_EQ(drawn(), (std::vector{b, c, a}));
}

TEST_F(SpaceViewTest, UpdateMovesDynamicEntitiesToTheirModels) {
    auto e = entityAt(0);
    e->placeAt(320, 240);
    // Placing moves the model, and the display object follows at the update.
    EXPECT_EQ(e->x(), 0);
    field->update(0.5);
    EXPECT_EQ(e->x(), 320);
    EXPECT_EQ(e->y(), 240);
}

TEST_F(SpaceViewTest, RemovingAnEntityTakesItOutEverywhere) {
    auto a = entityAt(100), b = entityAt(200);
    field->removeEntity(a);
    EXPECT_EQ(field->contents(), std::vector{b});
    EXPECT_FALSE(field->model()->hasContent(a->model()));
    EXPECT_EQ(a->model()->environment(), nullptr);
    EXPECT_EQ(a->space(), nullptr);
    EXPECT_EQ(a->parent(), nullptr);
    field->hideChild(b);
    // b is no longer a child of the field, so removal has to work from the list and cannot rely on
    // finding it in the drawing.
    field->removeEntity(b);  // out of the drawing already
    EXPECT_TRUE(field->contents().empty());
}

TEST_F(SpaceViewTest, MakingTheGroundAnewKeepsTheEntitiesAboveIt) {
    auto a = entityAt(100), b = entityAt(200);
    field->update();
    auto oldTile = field->groundTile();
    field->createGround(0xFF9DE624);
    EXPECT_NE(field->groundTile(), oldTile);
    EXPECT_EQ(field->getChildAt(0), field->ground());
    EXPECT_EQ(drawn(), (std::vector{a, b}));
    // One ground and two entities: the new ground has replaced the old one and does not lie on top
    // of it.
    EXPECT_EQ(field->numChildren(), 3);
}

TEST_F(SpaceViewTest, TheGroundShowsItsTileEnlargedFiveTimesWithoutSmoothing) {
    stage().addChild(field);
    loop().runFrame();
    const auto& tile = *field->groundTile();
    // The division drops the remainder, so five stage pixels share one tile pixel: 17, 33 reads
    // tile pixel 203, 206, while 0 and 4 both fall on column 200.
    for (auto [x, y] : {std::pair{0, 0}, {17, 33}, {1135, 639}, {600, 400}, {4, 9}}) {
        // Stage (x, y) lies at field (x, y), tile pixel ((x + 1000) / 5, (y + 1000) / 5).
        uint32_t expected = tile.getPixel32((x + 1000) / 5, (y + 1000) / 5);
        uint32_t shown = backend().pixel(x, y);
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(view_testing::channel(shown, shift), view_testing::channel(expected, shift), 2)
                << "at " << x << ", " << y;
    }
}

TEST_F(SpaceViewTest, TheDisplayDrawsDoNotTouchTheRulesStream) {
    model::seedRandomStreams(99);
    std::vector<double> alone = {platform::random(), platform::random(), platform::random()};
    model::seedRandomStreams(99);
    auto first = platform::random();
    // The field is made between the first and the second draw. If its ground took numbers from the
    // same stream, the last two draws would differ from those made without it.
    auto another = platform::make<SpaceView>();
    another->createGround();
    std::vector<double> withField = {first, platform::random(), platform::random()};
    EXPECT_EQ(withField, alone);
}

TEST_F(SpaceViewTest, OneSeedRepeatsTheGround) {
    model::seedRandomStreams(5);
    auto a = platform::make<SpaceView>();
    model::seedRandomStreams(5);
    auto b = platform::make<SpaceView>();
    // The whole tile: the ground is 3000 wide and shown enlarged five times, which makes 600
    // pixels a side.
    const platform::Rectangle all(0, 0, 600, 600);
    EXPECT_EQ(a->groundTile()->getPixels(all), b->groundTile()->getPixels(all));
}

}  // namespace
