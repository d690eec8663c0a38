/*
 * Checks how the places of the game are drawn. The food store turns its amount into a number of
 * visible pieces, while the house, fire, hunting and seeking views each centre one enlarged
 * picture on their own origin. Layout is checked by reading the properties of a freshly made view;
 * the pixel test also has to put the house on the stage and run a frame before the backend has
 * anything to show. The last test makes the views through the class registry by name.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ViewFixture.hpp"
#include "game/view/Pictures.hpp"
#include "game/view/building/Buildings.hpp"
#include "game/view/building/RestaurantView.hpp"
#include "game/view/human/HumanView.hpp"

namespace {

using namespace view::building;

class BuildingViewTest : public view_testing::ViewFixture {};

TEST_F(BuildingViewTest, TheFoodPileCountsTheStore) {
    struct Case {
        double food;
        int pieces;
    };
    auto store = platform::make<RestaurantView>();
    EXPECT_EQ(store->shownPieces(), 10);  // nothing written yet
    // One piece is shown for each full ten units plus one more, capped at ten: 9.9 gives 0 + 1, 55
    // gives 5 + 1, and 95 and 130 both stop at 10. An empty store still shows one piece.
    for (auto c : {Case{0, 1}, {9.9, 1}, {10, 2}, {19.99, 2}, {55, 6}, {90, 10}, {95, 10}, {130, 10}}) {
        store->setCurrentFood(c.food);
        EXPECT_EQ(store->shownPieces(), c.pieces) << c.food;
        EXPECT_EQ(store->currentFood(), c.food);
        // The pile fills from piece 0 upwards.
        for (int i = 0; i < RestaurantView::PIECES; ++i)
            EXPECT_EQ(store->meatViews[i]->visible(), i < c.pieces) << c.food << " piece " << i;
    }
}

TEST_F(BuildingViewTest, TheFoodPileIsAPyramidDrawnFromTheBottomRowUp) {
    auto store = platform::make<RestaurantView>();
    const auto& food = view::Pictures::food();
    double w = food->width() * 2, h = food->height() * 2;
    // Rows of four, three, two and one. Each row sits 0.4 of a piece's height above the last, and
    // its ends are drawn in by a quarter of the width.
    const double expected[RestaurantView::PIECES][2] = {
        {w, 0.6 * h},        {0.5 * w, 0.6 * h},   {0, 0.6 * h}, {-0.5 * w, 0.6 * h}, {0.75 * w, 0.2 * h},
        {0.25 * w, 0.2 * h}, {-0.25 * w, 0.2 * h}, {0.5 * w, -0.2 * h}, {0, -0.2 * h}, {0.25 * w, -0.6 * h},
    };
    for (int i = 0; i < RestaurantView::PIECES; ++i) {
        const auto& piece = store->meatViews[i];
        EXPECT_DOUBLE_EQ(piece->x(), expected[i][0]) << i;
        EXPECT_DOUBLE_EQ(piece->y(), expected[i][1]) << i;
        EXPECT_DOUBLE_EQ(piece->width(), w);
        EXPECT_FALSE(piece->smoothing());
        // Later children are drawn over earlier ones. As the rows overlap, the index order is what
        // puts the upper rows in front.
        EXPECT_EQ(store->getChildIndex(piece), i);
    }
}

TEST_F(BuildingViewTest, PicturesAreCentredAtTheirScalesWithoutSmoothing) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<BuildingView>()> make;
        const std::shared_ptr<platform::BitmapData>& picture;
        double scale;
    };
    const Case cases[] = {
        {"house", [] { return platform::make<HouseView>(); }, view::Pictures::house(), 2},
        {"fire", [] { return platform::make<FireView>(); }, view::Pictures::fire(), 3},
        {"hunt", [] { return platform::make<HuntingView>(); }, view::Pictures::hunt(), 2},
        {"seek", [] { return platform::make<SeekView>(); }, view::Pictures::seek(), 3},
    };
    for (const auto& c : cases) {
        auto building = c.make();
        // A view made without arguments has to bring its own model.
        ASSERT_NE(building->model(), nullptr) << c.name;
        const auto& skin = building->skin();
        ASSERT_NE(skin, nullptr) << c.name;
        EXPECT_EQ(skin->bitmapData(), c.picture) << c.name;
        EXPECT_EQ(skin->parent(), building) << c.name;
        EXPECT_FALSE(skin->smoothing()) << c.name;
        EXPECT_EQ(skin->scaleX(), c.scale) << c.name;
        // The offset is half the scaled size, not half the picture's own: a picture 16 pixels wide
        // at scale 3 starts at -24.
        EXPECT_EQ(skin->x(), -c.picture->width() * c.scale / 2) << c.name;
        EXPECT_EQ(skin->y(), -c.picture->height() * c.scale / 2) << c.name;
    }
}

TEST_F(BuildingViewTest, AHouseIsDrawnAsBlocksOfItsPicturesPixels) {
    auto house = platform::make<HouseView>();
    house->placeAt(800, 100);
    house->update();
    stage().addChild(house);
    loop().runFrame();
    const auto& picture = *view::Pictures::house();
    // At scale 2, half the drawn width equals the picture's own width, so the left edge is 800
    // minus that width. The top edge follows in the same way.
    double left = 800 - picture.width(), top = 100 - picture.height();
    int compared = 0;
    for (int py = 0; py < picture.height(); py += 3)
        for (int px = 0; px < picture.width(); px += 2) {
            uint32_t p = picture.getPixel32(px, py);
            // Pixels that are not fully opaque mix with what lies behind them, so their shown
            // colour cannot be compared directly.
            if ((p >> 24) != 0xFF) continue;
            // Both device pixels of the enlarged picture pixel show it unblended.
            for (int d : {0, 1}) {
                // Each picture pixel covers a 2 by 2 block on the stage; d picks two opposite
                // corners of it.
                uint32_t shown = backend().pixel(static_cast<int>(left) + 2 * px + d, static_cast<int>(top) + 2 * py + d);
                ASSERT_EQ(shown, p) << px << ", " << py;
            }
            ++compared;
        }
    // Guards against passing without a real comparison, should nearly all sampled pixels be
    // skipped.
    EXPECT_GT(compared, 50);
}

TEST_F(BuildingViewTest, SkinRotationTurnsThePictureAboutItsCentre) {
    auto fire = platform::make<FireView>();
    const auto& skin = fire->skin();
    // The centre has to be taken before the turn, as the skin's position changes with its
    // rotation.
    double cx = skin->x() + skin->width() / 2, cy = skin->y() + skin->height() / 2;
    fire->setSkinRotation(180);
    EXPECT_DOUBLE_EQ(fire->skinRotation(), 180);
    // Turned half round about its centre, the origin lies opposite.
    EXPECT_NEAR(skin->x(), 2 * cx - (-skin->width() / 2), 1e-9);
    // The skin turns about its own top left corner, so it has to be moved to keep the centre
    // still: with the centre at 0, the corner goes from -24 to 24.
    EXPECT_NEAR(skin->y(), 2 * cy - (-skin->height() / 2), 1e-9);
    // The angle is absolute: setting 0 brings back the first position instead of adding to the
    // half turn.
    fire->setSkinRotation(0);
    EXPECT_NEAR(skin->x(), -24, 1e-9);
    EXPECT_NEAR(skin->y(), -24, 1e-9);
}

TEST_F(BuildingViewTest, ThePlacesAndMembersAreMadeByName) {
    for (const char* name : {"view.building::HouseView", "view.building::FireView", "view.building::RestaurantView",
                             "view.building::HuntingView", "view.building::SeekView", "view.human::HumanView"}) {
        const auto* record = platform::classByName(name);
        ASSERT_NE(record, nullptr) << name;
        // The object comes out of the registry without its static type, so the cast also proves
        // that the name belongs to an entity view.
        auto made = record->construct().as<view::EntityView>();
        ASSERT_NE(made, nullptr) << name;
        EXPECT_NE(made->model(), nullptr) << name;
    }
}

}  // namespace
