#pragma once
// The four buildings shown as one picture each. The food store, whose
// picture is its food pile, is RestaurantView.

#include "game/view/building/BuildingView.hpp"

namespace view::building {

// The hero's house: rest, hidden food.
class HouseView : public PictureBuildingView {
    PLATFORM_REFLECTED(HouseView)
public:
    explicit HouseView(platform::ConstructKey key);

protected:
    const std::shared_ptr<platform::BitmapData>& picture() const override;
};

// The camp fire, which the tribe stands around.
class FireView : public PictureBuildingView {
    PLATFORM_REFLECTED(FireView)
public:
    static constexpr double SCALE = 3;
    explicit FireView(platform::ConstructKey key) : PictureBuildingView(key, SCALE) {}

protected:
    const std::shared_ptr<platform::BitmapData>& picture() const override;
};

// The hunting ground.
class HuntingView : public PictureBuildingView {
    PLATFORM_REFLECTED(HuntingView)
public:
    explicit HuntingView(platform::ConstructKey key);

protected:
    const std::shared_ptr<platform::BitmapData>& picture() const override;
};

// The place where firewood is collected.
class SeekView : public PictureBuildingView {
    PLATFORM_REFLECTED(SeekView)
public:
    static constexpr double SCALE = 3;
    explicit SeekView(platform::ConstructKey key) : PictureBuildingView(key, SCALE) {}

protected:
    const std::shared_ptr<platform::BitmapData>& picture() const override;
};

}  // namespace view::building
