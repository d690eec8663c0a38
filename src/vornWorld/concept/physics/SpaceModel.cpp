/*
 * Keeps a space's list of entities and each entity's link back to the space in step. Adding and
 * removing change both sides together, so contents should not be changed by calling setEnvironment
 * alone.
 */
#include "vornWorld/concept/physics/SpaceModel.hpp"

#include <algorithm>

#include "vornWorld/entity/EntityModel.hpp"

namespace vornWorld::concepts::physics {

const platform::ClassRecord& SpaceModel::staticClass() {
    static const auto& r = platform::ClassBuilder<SpaceModel>("vornWorld.concept.physics::SpaceModel")
                               .base<ConcreteChaosModel>()
                               .field("width", &SpaceModel::width)
                               .field("height", &SpaceModel::height)
                               .field("length", &SpaceModel::length)
                               .field("gravity", &SpaceModel::gravity)
                               .method("addContent", &SpaceModel::addContent)
                               .method("removeContent", &SpaceModel::removeContent)
                               .method("removeAllContent", &SpaceModel::removeAllContent)
                               .defaultConstructor()
                               .build();
    return r;
}

// Null is ignored, so the list holds no null entries. A former space is not told: to move an
// entity, remove it there first, because removing it afterwards would clear the new environment.
void SpaceModel::addContent(const Content& content) {
    if (!content) return;
    _contents.push_back(content);
    content->setEnvironment(self<SpaceModel>());
}

void SpaceModel::removeContent(const Content& given) {
    Content content = given;  // the caller's reference may be the erased element itself
    // Entities are compared by pointer, not by name or values.
    auto it = std::find(_contents.begin(), _contents.end(), content);
    if (it == _contents.end()) return;
    _contents.erase(it);
    content->setEnvironment(nullptr);
}

// Each pass removes the first entry, which is always found, so the list shrinks until it is empty
// and each entity's environment is cleared on the way.
void SpaceModel::removeAllContent() {
    while (!_contents.empty()) removeContent(_contents.front());
}

bool SpaceModel::hasContent(const Content& content) const {
    return std::find(_contents.begin(), _contents.end(), content) != _contents.end();
}

}  // namespace vornWorld::concepts::physics
