#pragma once
// A thing with a place and a size in a space. Open, like the root: the game
// may attach entries of its own. Each entity has its own three vectors.

#include <memory>
#include <string>

#include "vornWorld/ChaosModel.hpp"
#include "vornWorld/concept/physics/Vector3D.hpp"

namespace vornWorld::concepts::physics {
class SpaceModel;
}

namespace vornWorld::entity {

class EntityModel : public ChaosModel {
    PLATFORM_REFLECTED(EntityModel)
public:
    using Vector3D = concepts::physics::Vector3D;
    using SpaceModel = concepts::physics::SpaceModel;

    EntityModel() = default;

    // The hook of subclasses; an entity itself does nothing.
    virtual void update() {}

    const std::string& name() const { return _name; }
    void setName(const std::string& name) { _name = name; }

    // The space that contains it, or none. Not owned: the space owns its
    // contents and clears this when it lets one go.
    std::shared_ptr<SpaceModel> environment() const { return _environment.lock(); }
    void setEnvironment(const std::shared_ptr<SpaceModel>& space) { _environment = space; }

    // The vectors are objects of their own, so a tween can hold one. Writing
    // null leaves a zero vector, so an entity always has a place.
    const std::shared_ptr<Vector3D>& position() const { return _position; }
    void setPosition(const std::shared_ptr<Vector3D>& v);
    const std::shared_ptr<Vector3D>& speed() const { return _speed; }
    void setSpeed(const std::shared_ptr<Vector3D>& v);
    const std::shared_ptr<Vector3D>& velocity() const { return _velocity; }
    void setVelocity(const std::shared_ptr<Vector3D>& v);

    double angSpeed = 0;
    double rotation = 0;
    double width = 0;
    double height = 0;
    double length = 0;
    double mass = 0;
    double density = 0;

private:
    std::string _name = "unknown";
    std::weak_ptr<SpaceModel> _environment;
    std::shared_ptr<Vector3D> _position = std::make_shared<Vector3D>();
    std::shared_ptr<Vector3D> _speed = std::make_shared<Vector3D>();
    std::shared_ptr<Vector3D> _velocity = std::make_shared<Vector3D>();
};

}  // namespace vornWorld::entity
