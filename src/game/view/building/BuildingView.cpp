/*
 * Completes a building in two steps: the createData hook makes a picture building's skin, and the
 * model is set after the base class has finished its construction.
 */
#include "game/view/building/BuildingView.hpp"

#include "game/view/Pictures.hpp"

namespace view::building {

const platform::ClassRecord& BuildingView::staticClass() {
    static const auto& r =
        platform::ClassBuilder<BuildingView>("view.building::BuildingView").base<DynamicEntityView>().build();
    return r;
}

// The record has no constructor because picture() is pure virtual, so only subclasses can be made.
const platform::ClassRecord& PictureBuildingView::staticClass() {
    static const auto& r = platform::ClassBuilder<PictureBuildingView>("view.building::PictureBuildingView")
                               .base<BuildingView>()
                               .build();
    return r;
}

void BuildingView::afterConstruct() {
    DynamicEntityView::afterConstruct();
    _model = std::make_shared<Model>();
}

// picture() is virtual, so this one hook serves each subclass with its own image.
void PictureBuildingView::createData() { _skin = Pictures::centred(picture(), _scale); }

}  // namespace view::building
