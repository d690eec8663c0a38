/*
 * Describes an entity to the reflection system and guards its three vectors against null. Plain
 * numbers are registered as fields, while the name, environment and vectors go through their
 * setters, so a write by name follows the same rules as a call from C++.
 */
#include "vornWorld/entity/EntityModel.hpp"

#include "vornWorld/concept/physics/SpaceModel.hpp"

namespace vornWorld::entity {

const platform::ClassRecord& EntityModel::staticClass() {
    static const auto& r = platform::ClassBuilder<EntityModel>("vornWorld.entity::EntityModel")
                               .base<ChaosModel>()
                               .open()
                               .property("name", &EntityModel::name, &EntityModel::setName)
                               .field("angSpeed", &EntityModel::angSpeed)
                               .field("rotation", &EntityModel::rotation)
                               .field("width", &EntityModel::width)
                               .field("height", &EntityModel::height)
                               .field("length", &EntityModel::length)
                               .field("mass", &EntityModel::mass)
                               .field("density", &EntityModel::density)
                               .property("environment", &EntityModel::environment, &EntityModel::setEnvironment)
                               .property("position", &EntityModel::position, &EntityModel::setPosition)
                               .property("speed", &EntityModel::speed, &EntityModel::setSpeed)
                               .property("velocity", &EntityModel::velocity, &EntityModel::setVelocity)
                               .method("update", &EntityModel::update)
                               .defaultConstructor()
                               .build();
    return r;
}

namespace {

// Returns the given object itself, not a copy; a new zero vector is made just for null.
std::shared_ptr<EntityModel::Vector3D> orZero(const std::shared_ptr<EntityModel::Vector3D>& v) {
    return v ? v : std::make_shared<EntityModel::Vector3D>();
}
}  // namespace

// The entity shares the vector with the caller, so two entities given the same one move together;
// pass a clone() to keep them apart. Setting replaces the object, so whoever still holds the old
// vector no longer moves this entity. The same holds for the next two setters.
void EntityModel::setPosition(const std::shared_ptr<Vector3D>& v) { _position = orZero(v); }
void EntityModel::setSpeed(const std::shared_ptr<Vector3D>& v) { _speed = orZero(v); }
void EntityModel::setVelocity(const std::shared_ptr<Vector3D>& v) { _velocity = orZero(v); }

}  // namespace vornWorld::entity
