#pragma once
// A living entity: life, health, hunger, items and relations. The game keeps
// every creature's state at its defaults; the hooks are for other worlds.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Value.hpp"
#include "vornWorld/concept/emotion/Emotion.hpp"
#include "vornWorld/entity/EntityModel.hpp"

namespace vornWorld::entity::creature {

class CreatureModel : public EntityModel {
    PLATFORM_REFLECTED(CreatureModel)
public:
    CreatureModel() = default;

    void born() { _isAlive = true; }
    void reborn() { _isAlive = true; }
    void die() { _isAlive = false; }
    virtual void think() {}
    virtual void act() {}
    virtual void feel(const platform::Value&) {}
    virtual void grow(const std::shared_ptr<EntityModel>&) {}
    virtual void eat(const std::shared_ptr<EntityModel>&) {}
    // What the creature gives off: a new, plain entity.
    virtual std::shared_ptr<EntityModel> release();

    void getItem(const std::shared_ptr<EntityModel>& item);
    // Drops one of his items; an entity he does not carry is reported on
    // the debug output and nothing changes.
    void thowItem(const std::shared_ptr<EntityModel>& item);
    const std::vector<std::shared_ptr<EntityModel>>& items() const { return _items; }

    bool isAlive() const { return _isAlive; }
    const std::shared_ptr<concepts::emotion::Emotion>& emotion() const { return _emotion; }
    double health() const { return _health; }
    // Health at 0 or below kills.
    void setHealth(double value);

protected:
    bool _isAlive = false;
    double _lifetime = 0;
    double _health = 1;
    double _hungary = 0;
    double _energy = 1;
    std::string _posture = "stand";
    std::shared_ptr<concepts::emotion::Emotion> _emotion;
    double _intelligence = 0;
    std::string _sex = "none";
    std::vector<std::shared_ptr<EntityModel>> _items;
    std::map<std::shared_ptr<platform::Reflected>, platform::Value> _relations;
};

}  // namespace vornWorld::entity::creature
