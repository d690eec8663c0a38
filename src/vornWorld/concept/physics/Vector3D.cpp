/*
 * Describes the vector to the reflection system and writes it as text. The three coordinates are
 * plain fields, so writing one by name changes this same object.
 */
#include "vornWorld/concept/physics/Vector3D.hpp"

namespace vornWorld::concepts::physics {

const platform::ClassRecord& Vector3D::staticClass() {
    static const auto& r = platform::ClassBuilder<Vector3D>("vornWorld.concept.physics::Vector3D")
                               .field("x", &Vector3D::x)
                               .field("y", &Vector3D::y)
                               .field("z", &Vector3D::z)
                               .constructor([](const platform::Args& a) {
                                   // Missing coordinates are 0: a single argument 5 gives the
                                   // vector 5, 0, 0.
                                   return std::make_shared<Vector3D>(a.get(0, 0.0), a.get(1, 0.0), a.get(2, 0.0));
                               })
                               .build();
    return r;
}

std::string Vector3D::toString() const {
    return "(" + platform::Value(x).toString() + ", " + platform::Value(y).toString() + ", " +
           platform::Value(z).toString() + ")";
}

}  // namespace vornWorld::concepts::physics
