/*
 * Describes a creature to the reflection system and carries out its item and health changes.
 * isAlive and emotion have no setter here, so by name they can be read but not written; life
 * changes through born, reborn, die and setHealth.
 */
#include "vornWorld/entity/creature/CreatureModel.hpp"

#include <algorithm>

#include "platform/core/Debug.hpp"

namespace vornWorld::entity::creature {

const platform::ClassRecord& CreatureModel::staticClass() {
    static const auto& r = platform::ClassBuilder<CreatureModel>("vornWorld.entity.creature::CreatureModel")
                               .base<EntityModel>()
                               .open()
                               .property("isAlive", &CreatureModel::isAlive)
                               .property("health", &CreatureModel::health, &CreatureModel::setHealth)
                               .property("emotion", &CreatureModel::emotion)
                               .method("born", &CreatureModel::born)
                               .method("reborn", &CreatureModel::reborn)
                               .method("die", &CreatureModel::die)
                               .method("release", &CreatureModel::release)
                               .method("getItem", &CreatureModel::getItem)
                               .method("thowItem", &CreatureModel::thowItem)
                               .defaultConstructor()
                               .build();
    return r;
}

std::shared_ptr<EntityModel> CreatureModel::release() { return std::make_shared<EntityModel>(); }

// Neither the item's environment nor the contents of a space change; taking the item out of its
// space is up to the caller.
void CreatureModel::getItem(const std::shared_ptr<EntityModel>& item) { _items.push_back(item); }

// Removes one entry: an item taken twice is still carried once afterwards.
void CreatureModel::thowItem(const std::shared_ptr<EntityModel>& item) {
    auto it = std::find(_items.begin(), _items.end(), item);
    if (it == _items.end()) {
        platform::trace("It's not my item");
        return;
    }
    _items.erase(it);
}

// Works in one direction. Setting 0 kills; setting 5 after that stores 5 but leaves the creature
// dead until born() or reborn() is called.
void CreatureModel::setHealth(double value) {
    _health = value;
    if (value <= 0) die();
}

}  // namespace vornWorld::entity::creature
