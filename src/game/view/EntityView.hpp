#pragma once
// The base of everything on the play field: a picture tied to an entity
// model, whose position is the entity's place.
//
// Made by platform::make<T>(): construction runs createData (make the
// picture, and for a member his model), then createView (put the picture
// into the drawing), then each class's own steps from base to derived
// (afterConstruct overrides that call their base first).

#include <memory>

#include "ketrane/display/Rotator.hpp"
#include "platform/core/Reflection.hpp"
#include "platform/display/Bitmap.hpp"
#include "platform/display/Sprite.hpp"
#include "vornWorld/concept/physics/Vector3D.hpp"
#include "vornWorld/entity/EntityModel.hpp"

namespace view {

class SpaceView;

class EntityView : public platform::Sprite {
    PLATFORM_REFLECTED(EntityView)
public:
    using Model = vornWorld::entity::EntityModel;
    using Vector3D = vornWorld::concepts::physics::Vector3D;

    explicit EntityView(platform::ConstructKey) {}
    void afterConstruct() override;

    const std::shared_ptr<Model>& model() const { return _model; }
    // The field it was added to; not owned.
    std::shared_ptr<SpaceView> space() const { return _space.lock(); }
    void setSpace(const std::shared_ptr<SpaceView>& space) { _space = space; }
    // The model's position; without a model there is none (null).
    std::shared_ptr<Vector3D> position() const;
    void setPosition(const std::shared_ptr<Vector3D>& position);
    // Places the entity at (x, y) of the field, keeping its z.
    void placeAt(double x, double y);

    const std::shared_ptr<platform::Bitmap>& skin() const { return _skin; }
    // Turns the picture about the pivot (its centre unless one was set);
    // without a picture writing does nothing and reading gives the view's
    // own rotation.
    double skinRotation() const;
    void setSkinRotation(double degrees);

protected:
    virtual void createData() {}
    virtual void createView();
    // The point the picture turns about, in the view's coordinates.
    void setSkinPivot(double x, double y);

    std::shared_ptr<platform::Bitmap> _skin;
    std::shared_ptr<Model> _model;

private:
    std::weak_ptr<SpaceView> _space;
    ketrane::display::Rotator _rotator;
};

}  // namespace view
