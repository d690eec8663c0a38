#pragma once
// A space that contains entities. It owns its contents; each content points
// back to it without owning it.

#include <memory>
#include <vector>

#include "vornWorld/ConcreteChaosModel.hpp"

namespace vornWorld::entity {
class EntityModel;
}

namespace vornWorld::concepts::physics {

class SpaceModel : public ConcreteChaosModel {
    PLATFORM_REFLECTED(SpaceModel)
public:
    using Content = std::shared_ptr<entity::EntityModel>;

    SpaceModel() = default;

    // Appends the entity and makes this space its environment.
    void addContent(const Content& content);
    // Takes the entity out and clears its environment; an entity that is
    // not here changes nothing.
    void removeContent(const Content& content);
    void removeAllContent();
    bool hasContent(const Content& content) const;

    // The one list of the space; it is never replaced.
    const std::vector<Content>& contents() const { return _contents; }

    double width = 100;
    double height = 100;
    double length = 100;
    double gravity = 98;

private:
    std::vector<Content> _contents;
};

}  // namespace vornWorld::concepts::physics
