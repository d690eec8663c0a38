#pragma once
// A place of the play field. Each building gets a plain entity model once
// its construction is complete, so the model never exists during the hooks.

#include <memory>

#include "game/view/DynamicEntityView.hpp"

namespace view::building {

class BuildingView : public DynamicEntityView {
    PLATFORM_REFLECTED(BuildingView)
public:
    explicit BuildingView(platform::ConstructKey key) : DynamicEntityView(key) {}
    void afterConstruct() override;
};

// A building whose skin is one picture at one scale.
class PictureBuildingView : public BuildingView {
    PLATFORM_REFLECTED(PictureBuildingView)
public:
    PictureBuildingView(platform::ConstructKey key, double scale) : BuildingView(key), _scale(scale) {}

protected:
    void createData() override;
    virtual const std::shared_ptr<platform::BitmapData>& picture() const = 0;

private:
    double _scale;
};

}  // namespace view::building
