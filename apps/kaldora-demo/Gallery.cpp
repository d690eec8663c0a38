/*
 * Runs the column of tabs and the area that holds the chosen page. The constructor makes both
 * containers, places them for the current scale and then registers the keyboard and resize
 * listeners. A tab's click handler calls show, which swaps the page in area_, marks the matching
 * tab and writes a line to the log. The constructor shows no page itself, so area_ stays empty
 * until show is first called.
 */
#include "Gallery.hpp"

#include "GalleryPages.hpp"
#include "WindowPage.hpp"
#include "platform/core/Event.hpp"
#include "platform/input/KeyboardEvent.hpp"
#include "vornui/VornUI.hpp"
#include "vornui/events/VornUIEvent.hpp"

namespace demo {

using platform::Callback;
using platform::make;
using vornui::VornUI;
using vornui::components::Button;
using vornui::components::Container;

namespace {

// Tab sizes in design units.
constexpr double TAB_WIDTH = 200, TAB_HEIGHT = 56, TAB_GAP = 10, MARGIN = 10;

}  // namespace

Gallery::Gallery(const std::shared_ptr<platform::Stage>& stage, std::ostream& log) : log_(log) {
    stage->setColor(DemoLayout::BACKGROUND);
    area_ = make<Container>();
    area_->setLeft(0), area_->setTop(0), area_->setBottom(0);
    stage->addChild(area_);
    buildTabs(*stage);
    // Must follow buildTabs, because it uses tabs_ and buttons_, which are filled there.
    placeForScale();
    // Anchors are in pixels; they follow the scale by hand.
    VornUI::dispatcher()->addEventListener(vornui::events::VornUIEvent::SCALE_CHANGE,
                                           Callback::lambda(token_, 1, [this] { placeForScale(); }));
    listen(*stage);
}

void Gallery::placeForScale() {
    const double s = VornUI::scale();
    // Leaves room for the tabs and a margin on both sides of them: 200 + 2 × 10 = 220 at scale 1,
    // and 330 at scale 1.5.
    area_->setRight((TAB_WIDTH + 2 * MARGIN) * s);
    tabs_->setRight(MARGIN * s);
    tabs_->setTop(MARGIN * s);
    for (size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setTop(static_cast<double>(i) * (TAB_HEIGHT + TAB_GAP) * s);
}

void Gallery::buildTabs(platform::Stage& stage) {
    tabs_ = make<Container>();
    tabs_->setDotWidth(TAB_WIDTH);
    const auto& pages = galleryPages();
    for (size_t i = 0; i < pages.size(); ++i) {
        auto tab = make<Button>(pages[i].title);
        tab->setDotWidth(TAB_WIDTH);
        tab->setDotHeight(TAB_HEIGHT);
        const std::string id = pages[i].id;
        // Each callback made with token_ has its own number: 1 to 3 for the fixed listeners, 10
        // and up for the tabs, so the first tab has 10 and the second 11. The id is captured by
        // value because the handler runs after this loop has ended.
        tab->clickHandler = Callback::lambda(token_, 10 + i, [this, id] { show(id); });
        tabs_->addChild(tab);
        buttons_.push_back(tab);
    }
    stage.addChild(tabs_);
}

void Gallery::listen(platform::Stage& stage) {
    stage.addEventListener(platform::KeyboardEvent::KEY_DOWN,
                           Callback::lambda(token_, 2, [this](const std::shared_ptr<platform::Event>& e) {
                               if (auto key = std::dynamic_pointer_cast<platform::KeyboardEvent>(e))
                                   log_ << "key " << key->keyCode() << std::endl;
                           }));
    // Weak, so that a listener registered on the stage does not keep the stage alive.
    std::weak_ptr<platform::Stage> weak = std::static_pointer_cast<platform::Stage>(stage.shared_from_this());
    // The stage's own resizes, not the toolkit's that bubble up to it.
    stage.addEventListener(platform::Event::RESIZE,
                           Callback::lambda(token_, 3, [this, weak](const std::shared_ptr<platform::Event>& e) {
                               auto s = weak.lock();
                               if (s && e->eventPhase() == platform::EventPhase::AtTarget)
                                   log_ << "resize " << s->stageWidth() << ' ' << s->stageHeight() << std::endl;
                           }));
}

// An unknown id returns false with the current page, tab selection and currentId_ untouched.
// Asking for the page already shown builds it again from scratch.
bool Gallery::show(const std::string& id) {
    const auto& pages = galleryPages();
    for (size_t i = 0; i < pages.size(); ++i) {
        if (pages[i].id != id) continue;
        if (page_) area_->removeElement(page_);  // torn down in the next pass
        page_ = pages[i].make(log_);
        area_->addChild(page_);
        // buttons_ was filled in the order of galleryPages(), so one index serves both. Setting
        // each tab here keeps the selection right when show is called by other code than a tab.
        for (size_t j = 0; j < buttons_.size(); ++j) buttons_[j]->setSelected(j == i);
        currentId_ = id;
        log_ << "page " << id << std::endl;
        return true;
    }
    return false;
}

}  // namespace demo
