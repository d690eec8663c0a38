/*
 * Ties a picture to an entity model. Reading or writing the position goes to the model and does
 * not move the sprite itself, so a derived class has to copy it to the display. Turning the
 * picture goes through a rotator that needs a pivot first.
 */
#include "game/view/EntityView.hpp"

namespace view {

const platform::ClassRecord& EntityView::staticClass() {
    static const auto& r = platform::ClassBuilder<EntityView>("view::EntityView")
                               .base<platform::Sprite>()
                               .property("model", &EntityView::model)
                               .property("position", &EntityView::position, &EntityView::setPosition)
                               .property("skinRotation", &EntityView::skinRotation, &EntityView::setSkinRotation)
                               .build();
    return r;
}

void EntityView::afterConstruct() {
    Sprite::afterConstruct();
    // createData must come first: createView adds the picture only if it exists by then.
    createData();
    createView();
}

void EntityView::createView() {
    if (_skin) addChild(_skin);
}

std::shared_ptr<EntityView::Vector3D> EntityView::position() const {
    return _model ? _model->position() : nullptr;
}

void EntityView::setPosition(const std::shared_ptr<Vector3D>& position) {
    if (_model) _model->setPosition(position);
}

void EntityView::placeAt(double x, double y) {
    if (!_model) return;
    _model->position()->x = x;
    _model->position()->y = y;
}

double EntityView::skinRotation() const { return _skin ? _skin->rotation() : rotation(); }

void EntityView::setSkinPivot(double x, double y) {
    if (!_skin) return;
    _rotator.target = _skin;
    _rotator.setRegPoint(std::make_shared<platform::Point>(x, y));
}

void EntityView::setSkinRotation(double degrees) {
    if (!_skin) return;
    // The first turn fixes the pivot at the picture's centre: x 10 with width 40 gives 30. Later
    // turns reuse it.
    if (!_rotator.regPoint()) setSkinPivot(_skin->x() + _skin->width() / 2, _skin->y() + _skin->height() / 2);
    _rotator.setRotation(degrees);
}

}  // namespace view
