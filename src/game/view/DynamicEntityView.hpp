#pragma once
// An entity that follows its model every frame.

#include "game/view/EntityView.hpp"
#include "platform/core/Value.hpp"

namespace view {

class DynamicEntityView : public EntityView {
    PLATFORM_REFLECTED(DynamicEntityView)
public:
    explicit DynamicEntityView(platform::ConstructKey key) : EntityView(key) {}

    // Draws the entity at its model's x and y.
    virtual void update(double deltaTime = 1.0 / 60);
    // Something touched it: written to the debug output.
    virtual void hit(const platform::Value& target);
};

}  // namespace view
