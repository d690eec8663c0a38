#include "game/view/EntityView.hpp"

#include <cmath>
#include <numbers>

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
    double dx = x - _skin->x(), dy = y - _skin->y();
    _rotator = {x, y, std::hypot(dx, dy), 180 - std::atan2(dy, dx) * 180 / std::numbers::pi + _skin->rotation(), true};
}

void EntityView::setSkinRotation(double degrees) {
    if (!_skin) return;
    if (!_rotator.set) setSkinPivot(_skin->x() + _skin->width() / 2, _skin->y() + _skin->height() / 2);
    double r = (degrees - _rotator.offset) * std::numbers::pi / 180;
    _skin->setX(_rotator.pivotX + std::cos(r) * _rotator.dist);
    _skin->setY(_rotator.pivotY + std::sin(r) * _rotator.dist);
    _skin->setRotation(degrees);
}

}  // namespace view
