#pragma once
// The play field: a generated snowy ground and, on top of it, the entities
// (buildings and tribe members). Every update moves the entities after
// their models and keeps those lower on the field drawn in front.
//
// The ground lies always at the bottom; an added entity is drawn on top
// until the next update sorts it in. Entities hidden with hideChild stay in
// the list and the space model, and take part in the sort, not the drawing.

#include <cstdint>
#include <memory>
#include <vector>

#include "game/view/EntityView.hpp"
#include "platform/display/Sprite.hpp"
#include "vornWorld/concept/physics/SpaceModel.hpp"

namespace view {

class SpaceView : public platform::Sprite {
    PLATFORM_REFLECTED(SpaceView)
public:
    static constexpr uint32_t DEFAULT_GROUND = 0xFFFFFFFF;
    // The ground tile is enlarged this much and covers this square, placed
    // so that it reaches beyond every edge of the 1136 x 640 design area.
    static constexpr double GROUND_ZOOM = 5;
    static constexpr double GROUND_SIZE = 3000;
    static constexpr double GROUND_ORIGIN = -1000;
    static constexpr int GROUND_SEEDS = 300;

    explicit SpaceView(platform::ConstructKey) {}
    void afterConstruct() override;

    // Makes the ground anew from the colour (32-bit ARGB), with a fresh
    // noise seed from the display's random stream.
    void createGround(uint32_t color = DEFAULT_GROUND);

    std::shared_ptr<EntityView> addEntity(const std::shared_ptr<EntityView>& entity);
    void removeEntity(const std::shared_ptr<EntityView>& entity);
    // Out of the drawing, and back on top, without touching the list or the model.
    void hideChild(const std::shared_ptr<EntityView>& entity);
    void showChild(const std::shared_ptr<EntityView>& entity);

    // Updates every dynamic entity in list order, then sorts by y.
    void update(double deltaTime = 1.0 / 60);

    const std::vector<std::shared_ptr<EntityView>>& contents() const { return _contents; }
    const std::shared_ptr<platform::Sprite>& ground() const { return _ground; }
    const std::shared_ptr<vornWorld::concepts::physics::SpaceModel>& model() const { return _model; }
    // The tile the ground shows, for tests and screenshots.
    const std::shared_ptr<platform::BitmapData>& groundTile() const { return _groundTile; }

private:
    void sortByDepth();
    void repairDrawingOrder();
    bool drawnInOrder() const;

    std::shared_ptr<platform::Sprite> _ground;
    std::shared_ptr<platform::BitmapData> _groundTile;
    std::shared_ptr<vornWorld::concepts::physics::SpaceModel> _model =
        std::make_shared<vornWorld::concepts::physics::SpaceModel>();
    std::vector<std::shared_ptr<EntityView>> _contents;
};

}  // namespace view
