/*
 * Builds the human's record on the creature's; race, skin colour and body parts are not registered
 * as fields.
 */
#include "vornWorld/entity/creature/HumanModel.hpp"

namespace vornWorld::entity::creature {

const platform::ClassRecord& HumanModel::staticClass() {
    static const auto& r = platform::ClassBuilder<HumanModel>("vornWorld.entity.creature::HumanModel")
                               .base<CreatureModel>()
                               .defaultConstructor()
                               .build();
    return r;
}

}  // namespace vornWorld::entity::creature
