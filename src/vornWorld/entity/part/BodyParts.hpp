#pragma once
// The parts a human is made with. Nothing in the game reads them; they are
// plain entities a richer world could fill in.

#include <memory>
#include <vector>

#include "vornWorld/entity/EntityModel.hpp"

namespace vornWorld::entity::creature {
class CreatureModel;
}

namespace vornWorld::entity::part {

class BrainModel : public EntityModel {
    PLATFORM_REFLECTED(BrainModel)
public:
    BrainModel() = default;
};

class BodyModel : public EntityModel {
    PLATFORM_REFLECTED(BodyModel)
public:
    BodyModel() = default;
};

class LegModel : public EntityModel {
    PLATFORM_REFLECTED(LegModel)
public:
    LegModel() = default;
};

class HeadModel : public EntityModel {
    PLATFORM_REFLECTED(HeadModel)
public:
    HeadModel() = default;

    std::shared_ptr<BrainModel> _brain = std::make_shared<BrainModel>();
};

class HandModel : public EntityModel {
    PLATFORM_REFLECTED(HandModel)
public:
    HandModel() = default;

    // Not owned: a hand never keeps its creature alive.
    std::weak_ptr<creature::CreatureModel> _owner;
    std::vector<std::shared_ptr<EntityModel>> _items;
};

}  // namespace vornWorld::entity::part
