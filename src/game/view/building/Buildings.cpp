/*
 * Defines four buildings that differ in picture and scale alone. Each registers itself through one
 * shared template and answers picture() with an image from Pictures, from which
 * PictureBuildingView makes the skin.
 */
#include "game/view/building/Buildings.hpp"

#include "game/manager/Constants.hpp"
#include "game/view/Pictures.hpp"

namespace view::building {

namespace {
// The static record belongs to one instantiation, so each T gets its own, built at the first call;
// the name passed in later calls has no effect.
template <class T>
const platform::ClassRecord& buildingClass(const char* name) {
    static const auto& r = platform::ClassBuilder<T>(name)
                               .template base<PictureBuildingView>()
                               .constructor([](const platform::Args&) { return platform::make<T>(); })
                               .build();
    return r;
}
}  // namespace

const platform::ClassRecord& HouseView::staticClass() { return buildingClass<HouseView>("view.building::HouseView"); }
const platform::ClassRecord& FireView::staticClass() { return buildingClass<FireView>("view.building::FireView"); }
const platform::ClassRecord& HuntingView::staticClass() {
    return buildingClass<HuntingView>("view.building::HuntingView");
}
const platform::ClassRecord& SeekView::staticClass() { return buildingClass<SeekView>("view.building::SeekView"); }

// These two constructors are defined here because they read Constants, which the header does not
// include. The other two take their scale from their own SCALE.
HouseView::HouseView(platform::ConstructKey key) : PictureBuildingView(key, manager::Constants::scale) {}
HuntingView::HuntingView(platform::ConstructKey key) : PictureBuildingView(key, manager::Constants::scale) {}

// Returning a reference is sound because the images are function statics in Pictures, which live
// until the program ends.
const std::shared_ptr<platform::BitmapData>& HouseView::picture() const { return Pictures::house(); }
const std::shared_ptr<platform::BitmapData>& FireView::picture() const { return Pictures::fire(); }
const std::shared_ptr<platform::BitmapData>& HuntingView::picture() const { return Pictures::hunt(); }
const std::shared_ptr<platform::BitmapData>& SeekView::picture() const { return Pictures::seek(); }

}  // namespace view::building
