#pragma once
// A point or direction in the world's three dimensions. Reflected with
// writable x, y and z, so a tween moves an entity by tweening its position.

#include <memory>

#include "platform/core/Reflection.hpp"

// `concept` is a C++ keyword, so the package's namespace is spelt `concepts`.
namespace vornWorld::concepts::physics {

class Vector3D : public platform::Reflected {
    PLATFORM_REFLECTED(Vector3D)
public:
    explicit Vector3D(double px = 0, double py = 0, double pz = 0) : x(px), y(py), z(pz) {}

    std::shared_ptr<Vector3D> clone() const { return std::make_shared<Vector3D>(x, y, z); }
    bool equals(const Vector3D& o) const { return x == o.x && y == o.y && z == o.z; }
    std::string toString() const override;

    double x;
    double y;
    double z;
};

}  // namespace vornWorld::concepts::physics
