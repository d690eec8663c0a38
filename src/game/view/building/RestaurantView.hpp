#pragma once
// The food store: a pile of up to ten pieces of meat, a pyramid of 4, 3, 2
// and 1, that shows how full the store is.

#include <array>
#include <memory>

#include "game/view/building/BuildingView.hpp"
#include "platform/display/Bitmap.hpp"

namespace view::building {

class RestaurantView : public BuildingView {
    PLATFORM_REFLECTED(RestaurantView)
public:
    static constexpr double MAX_FOOD = 100;
    static constexpr int PIECES = 10;

    explicit RestaurantView(platform::ConstructKey key) : BuildingView(key) {}

    // Shows piece i while i <= food / MAX_FOOD * 10; piece 0 always shows.
    // Until the first write every piece shows.
    double currentFood() const { return _currentFood; }
    void setCurrentFood(double food);
    int shownPieces() const;

    std::array<std::shared_ptr<platform::Bitmap>, PIECES> meatViews;

protected:
    void createData() override;
    void createView() override;

private:
    double _currentFood = 5;
};

}  // namespace view::building
