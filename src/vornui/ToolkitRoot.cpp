/*
 * Ties a stage, its copied size and a theme together so that scale queries have one source. init
 * sets the stage first, then its size, and the theme last, because a theme being initialised reads
 * both back through its root. Later resizes reach the root before the theme, so the theme scales
 * from fresh sizes.
 */
#include "vornui/ToolkitRoot.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/Event.hpp"
#include "vornui/VornTheme.hpp"

namespace vornui {

using platform::Callback;
using platform::Event;

// The render manager and the dispatcher are made once and outlast every later init, so scaleChange
// listeners stay subscribed when the stage or theme changes.
ToolkitRoot::ToolkitRoot()
    : render_(std::make_unique<managers::RenderManager>()), dispatcher_(platform::make<platform::EventDispatcher>()) {}

// A stage that outlives the root keeps none of its listeners: a
// generation's own ones hold the token, which goes with it.
ToolkitRoot::~ToolkitRoot() { letGo(); }

// letGo builds this callback again to remove it, so the token and the number 1 have to match those
// used when it was added.
Callback ToolkitRoot::refreshCallback() const {
    // The stage's own resizes only: the toolkit's resize notifications bubble
    // up to the stage with the same type.
    return Callback::lambda(token_, 1, [this](const std::shared_ptr<Event>& e) {
        if (e->eventPhase() == platform::EventPhase::AtTarget) const_cast<ToolkitRoot*>(this)->refreshStageSize();
    });
}

void ToolkitRoot::init(const std::shared_ptr<platform::Stage>& stage, const std::shared_ptr<VornTheme>& theme) {
    // The subclass hook runs before letGo, which forgets the old stage.
    if (auto old = stage_.lock()) stopListening(*old);
    letGo();
    stage_ = stage;
    if (std::isnan(currentDPI) && stage) currentDPI = stage->dpi();
    refreshStageSize();
    render_->setRenderED(stage);
    setTheme(theme);
    if (!stage) return;
    // Before the theme's recalculation (priority 0) reads the new size.
    stage->addEventListener(Event::RESIZE, refreshCallback(), false, 64);
    listenToStage(*stage);
}

void ToolkitRoot::letGo() {
    if (auto stage = stage_.lock()) stage->removeEventListener(Event::RESIZE, refreshCallback());
    if (theme_) theme_->detach();
    stage_.reset();
    theme_.reset();
}

// A missing or expired stage gives 0 by 0, not the last known size.
void ToolkitRoot::refreshStageSize() {
    auto stage = stage_.lock();
    stageWidth = stage ? stage->stageWidth() : 0;
    stageHeight = stage ? stage->stageHeight() : 0;
}

void ToolkitRoot::setTheme(const std::shared_ptr<VornTheme>& theme) {
    // Stored before init runs, so a scaleChange listener called during it already reads this theme
    // through scale().
    theme_ = theme;
    if (theme_ && !theme_->initilaized()) theme_->init();
}

double ToolkitRoot::scale() const { return theme_ ? theme_->scale() : 1; }
double ToolkitRoot::widthScale() const { return theme_ ? theme_->widthScale() : 1; }
double ToolkitRoot::heightScale() const { return theme_ ? theme_->heightScale() : 1; }
double ToolkitRoot::minScale() const { return theme_ ? theme_->minScale() : 1; }
double ToolkitRoot::maxScale() const { return theme_ ? theme_->maxScale() : 1; }
double ToolkitRoot::stageMinLength() const { return std::min(stageWidth, stageHeight); }
double ToolkitRoot::stageMaxLength() const { return std::max(stageWidth, stageHeight); }

double ToolkitRoot::screenInchesX(const platform::Stage& stage) const {
    // NOT_SET is NaN, which equals nothing, itself included, so only isnan can tell that it is
    // unset.
    double pixels = std::isnan(screenPixelWidth) ? stage.fullScreenWidth() : screenPixelWidth;
    return pixels / currentDPI;
}

double ToolkitRoot::screenInchesY(const platform::Stage& stage) const {
    double pixels = std::isnan(screenPixelHeight) ? stage.fullScreenHeight() : screenPixelHeight;
    return pixels / currentDPI;
}

bool ToolkitRoot::isTablet(const platform::Stage& stage) const {
    // The longer side decides, whatever the orientation: at 320 dots per inch, 1600 by 900 pixels
    // is 5 inches and counts as a tablet, while 1280 by 720 is 4 and does not.
    return std::max(screenInchesX(stage), screenInchesY(stage)) >= tabletScreenMinimumInches;
}

}  // namespace vornui
