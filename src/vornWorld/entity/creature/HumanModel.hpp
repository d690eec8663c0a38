/*
 * Adds looks and a body to a creature. Making a human also makes seven further entities, the six
 * parts below and the brain inside the head, each with its own name, vectors and size.
 */
#pragma once
// A creature with a race, a skin colour and the body parts it is made with.

#include <cstdint>
#include <memory>
#include <string>

#include "vornWorld/entity/creature/CreatureModel.hpp"
#include "vornWorld/entity/part/BodyParts.hpp"

namespace vornWorld::entity::creature {

class HumanModel : public CreatureModel {
    PLATFORM_REFLECTED(HumanModel)
public:
    // mass belongs to EntityModel, where it starts at 0, so it is assigned in the body; an
    // initializer list cannot name a base's member.
    HumanModel() { mass = 60; }

    std::string _race = "unknown";
    uint32_t _skinColor = 0xFFFFFF;
    std::shared_ptr<part::HeadModel> _head = std::make_shared<part::HeadModel>();
    std::shared_ptr<part::HandModel> _leftHand = std::make_shared<part::HandModel>();
    std::shared_ptr<part::HandModel> _rightHand = std::make_shared<part::HandModel>();
    std::shared_ptr<part::BodyModel> _body = std::make_shared<part::BodyModel>();
    std::shared_ptr<part::LegModel> _leftLeg = std::make_shared<part::LegModel>();
    std::shared_ptr<part::LegModel> _rightLeg = std::make_shared<part::LegModel>();
};

}  // namespace vornWorld::entity::creature
