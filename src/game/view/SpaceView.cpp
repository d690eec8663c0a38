#include "game/view/SpaceView.hpp"

#include <algorithm>

#include "game/model/RandomStreams.hpp"
#include "game/view/DynamicEntityView.hpp"
#include "game/view/GroundTexture.hpp"
#include "platform/pixels/Matrix.hpp"

namespace view {

const platform::ClassRecord& SpaceView::staticClass() {
    static const auto& r = platform::ClassBuilder<SpaceView>("view::SpaceView")
                               .base<platform::Sprite>()
                               .method("update", &SpaceView::update)
                               .method("createGround", &SpaceView::createGround)
                               .constructor([](const platform::Args&) { return platform::make<SpaceView>(); })
                               .build();
    return r;
}

void SpaceView::afterConstruct() {
    Sprite::afterConstruct();
    createGround();
}

void SpaceView::createGround(uint32_t color) {
    // The sprite is made once and reused; a later call replaces its drawing and its tile.
    if (!_ground) _ground = platform::make<platform::Sprite>();
    addChildAt(_ground, 0);
    // Truncation turns a random number from 0 up to but not including 1 into a seed from 0 to 299;
    // 0.5 gives 150.
    auto seed = static_cast<int32_t>(model::displayRandom() * GROUND_SEEDS);
    _groundTile = GroundTexture::make(color, seed);
    const auto& g = _ground->graphics();
    g->clear();
    const platform::Matrix zoom(GROUND_ZOOM, 0, 0, GROUND_ZOOM);
    // A 600 pixel tile enlarged 5 times is 3000 wide, so one repeat fills the square, which spans
    // -1000 to 2000 on both axes. Smoothing is off, so the enlarged pixels keep hard edges.
    g->beginBitmapFill(_groundTile, &zoom, true, false);
    g->drawRect(0, 0, GROUND_SIZE, GROUND_SIZE);
    g->endFill();
    _ground->setX(GROUND_ORIGIN);
    _ground->setY(GROUND_ORIGIN);
}

// A null entity is handed back untouched, and one without a model is still listed and drawn. There
// is no check for duplicates, so add an entity once: a second entry would be updated twice per
// pass.
std::shared_ptr<EntityView> SpaceView::addEntity(const std::shared_ptr<EntityView>& entity) {
    if (!entity) return entity;
    if (entity->model()) _model->addContent(entity->model());
    _contents.push_back(entity);
    entity->setSpace(self<SpaceView>());
    addChild(entity);
    return entity;
}

void SpaceView::removeEntity(const std::shared_ptr<EntityView>& entity) {
    if (!entity) return;
    if (entity->model()) _model->removeContent(entity->model());
    std::erase(_contents, entity);
    entity->setSpace(nullptr);
    // A hidden entity has no place among the children, so the parent is checked before removal.
    if (entity->parent().get() == this) removeChild(entity);
}

void SpaceView::hideChild(const std::shared_ptr<EntityView>& entity) {
    if (entity && entity->parent().get() == this) removeChild(entity);
}

void SpaceView::showChild(const std::shared_ptr<EntityView>& entity) {
    if (entity) addChild(entity);
}

void SpaceView::update(double deltaTime) {
    // A copy: an entity's update may not change which entities are updated.
    auto entities = _contents;
    for (const auto& entity : entities)
        if (auto dynamic = std::dynamic_pointer_cast<DynamicEntityView>(entity)) dynamic->update(deltaTime);
    // Sorting comes last because the updates may have changed the y values it compares.
    sortByDepth();
}

// Run every frame: a field where nobody crossed anybody (the usual frame)
// is only looked at, neither sorted nor repaired.
void SpaceView::sortByDepth() {
    const auto byY = [](const auto& a, const auto& b) { return a->y() < b->y(); };
    if (!std::is_sorted(_contents.begin(), _contents.end(), byY))
        std::stable_sort(_contents.begin(), _contents.end(), byY);
    if (!drawnInOrder()) repairDrawingOrder();
}

// Whether the drawn entities hold rising places among the children in the
// order of _contents, so that repairDrawingOrder would swap nothing.
bool SpaceView::drawnInOrder() const {
    int last = -1;
    for (const auto& entity : _contents) {
        if (entity->parent().get() != this) continue;
        const int index = getChildIndex(entity);
        if (index < last) return false;
        last = index;
    }
    return true;
}

// The entities in the drawing take the places they already hold among the
// children, lowest y at the lowest place; entities of equal y keep their
// order. Only entities out of order swap, so the ground, other children
// and an ordered field stay untouched.
void SpaceView::repairDrawingOrder() {
    std::vector<std::pair<int, std::shared_ptr<EntityView>>> drawn;
    // Hidden entities are skipped here, as they have no child index.
    for (const auto& entity : _contents)
        if (entity->parent().get() == this) drawn.emplace_back(getChildIndex(entity), entity);
    std::vector<int> places;
    for (const auto& [index, entity] : drawn) places.push_back(index);
    std::sort(places.begin(), places.end());
    std::stable_sort(drawn.begin(), drawn.end(), [](const auto& a, const auto& b) {
        if (a.second->y() != b.second->y()) return a.second->y() < b.second->y();
        return a.first < b.first;
    });
    // Example: A, B and C at places 1, 2 and 3 with y of 50, 20 and 30 should end as B, C, A. B
    // swaps with A, giving B, A, C; then C swaps with A, and A is already right.
    for (size_t k = 0; k < drawn.size(); ++k) {
        const auto& entity = drawn[k].second;
        // Looked up afresh because earlier swaps may have moved this entity from its recorded
        // index.
        int now = getChildIndex(entity);
        if (now != places[k]) swapChildrenAt(now, places[k]);
    }
}

}  // namespace view
