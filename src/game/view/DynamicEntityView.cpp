/*
 * Copies the model's x and y onto the view at each update and hands whatever hits it to
 * powerTrace. Without a model the view stays where it was.
 */
#include "game/view/DynamicEntityView.hpp"

#include "game/powerTrace.hpp"

namespace view {

const platform::ClassRecord& DynamicEntityView::staticClass() {
    static const auto& r = platform::ClassBuilder<DynamicEntityView>("view::DynamicEntityView")
                               .base<EntityView>()
                               .method("update", &DynamicEntityView::update)
                               .method("hit", &DynamicEntityView::hit)
                               .build();
    return r;
}

void DynamicEntityView::update(double) {
    if (!_model) return;
    // z is not used, so a change of height alone moves nothing.
    setX(_model->position()->x);
    setY(_model->position()->y);
}

void DynamicEntityView::hit(const platform::Value& target) { powerTrace{target}; }

}  // namespace view
