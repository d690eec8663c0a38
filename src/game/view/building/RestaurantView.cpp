/*
 * Shows the food stock as a pile of separate bitmaps in place of a single skin. createData makes
 * and places the pieces, createView adds them as children, and setCurrentFood switches their
 * visibility, so it must not run before createData has filled the array.
 */
#include "game/view/building/RestaurantView.hpp"

#include "game/manager/Constants.hpp"
#include "game/view/Pictures.hpp"

namespace view::building {

const platform::ClassRecord& RestaurantView::staticClass() {
    static const auto& r = platform::ClassBuilder<RestaurantView>("view.building::RestaurantView")
                               .base<BuildingView>()
                               .property("currentFood", &RestaurantView::currentFood, &RestaurantView::setCurrentFood)
                               .constructor([](const platform::Args&) { return platform::make<RestaurantView>(); })
                               .build();
    return r;
}

namespace {
// Piece i's top-left corner, in pieces' widths and heights from the store's place.
struct Place {
    double x, y;
};
// Rows are 0.4 of a height apart and each starts a quarter width further in, so all are centred on
// x = 0.75 widths. The order matters: pieces appear by index, so the pile fills from the bottom.
constexpr std::array<Place, RestaurantView::PIECES> PILE{{
    {1, 0.6}, {0.5, 0.6}, {0, 0.6}, {-0.5, 0.6},  // the bottom row
    {0.75, 0.2}, {0.25, 0.2}, {-0.25, 0.2},
    {0.5, -0.2}, {0, -0.2},
    {0.25, -0.6},  // the top
}};
}  // namespace

void RestaurantView::createData() {
    for (int i = 0; i < PIECES; ++i) {
        auto piece = platform::make<platform::Bitmap>(Pictures::food(), "auto", false);
        piece->setScaleX(manager::Constants::scale);
        piece->setScaleY(manager::Constants::scale);
        // The scale is set first because width and height include it.
        piece->setX(PILE[i].x * piece->width());
        piece->setY(PILE[i].y * piece->height());
        meatViews[i] = piece;
    }
}

// In index order, so the upper rows lie over the lower ones.
void RestaurantView::createView() {
    for (const auto& piece : meatViews) addChild(piece);
}

void RestaurantView::setCurrentFood(double food) {
    _currentFood = food;
    // Food of 35 gives 3.5, so pieces 0 to 3 show; from 90 up all ten do. The amount itself is
    // stored without clamping.
    for (int i = 0; i < PIECES; ++i) meatViews[i]->setVisible(i <= food / MAX_FOOD * 10);
}

int RestaurantView::shownPieces() const {
    int n = 0;
    // Each visible flag adds 1, so this counts what is really shown and does not recompute it from
    // the food.
    for (const auto& piece : meatViews) n += piece->visible();
    return n;
}

}  // namespace view::building
