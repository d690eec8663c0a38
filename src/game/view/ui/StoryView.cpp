/*
 * Builds a full-screen black page with a white text and a continue button, and hides it when the
 * button is clicked. createChildren makes the parts in stacking order, background first, and ends
 * with fitToStage, which sizes the background and the text. fitToStage dereferences both, so it
 * may run only after createChildren.
 */
#include "game/view/ui/StoryView.hpp"

#include "platform/core/Callback.hpp"
#include "platform/display/Shape.hpp"
#include "vornui/VornUI.hpp"
#include "vornui/components/Button.hpp"
#include "vornui/components/Label.hpp"

namespace view::ui {

using vornui::VornUI;
using vornui::components::Button;
using vornui::components::Label;

const platform::ClassRecord& StoryView::staticClass() {
    static const platform::ClassRecord& record =
        platform::ClassBuilder<StoryView>("view.ui::StoryView").base<vornui::components::Page>().build();
    return record;
}

StoryView::StoryView(platform::ConstructKey key, platform::Value dataSource) : Page(key, std::move(dataSource)) {}

void StoryView::createChildren() {
    Page::createChildren();
    const double s = VornUI::scale();

    // Opaque black under everything, as large as the stage.
    _background = platform::make<platform::Shape>();
    // The 100 × 100 size is provisional: fitToStage at the end of this method sets the real width
    // and height.
    _background->graphics()->beginFill(0x000000);
    _background->graphics()->drawRect(0, 0, 100, 100);
    _background->graphics()->endFill();
    addChildAt(_background, 0);

    label = platform::make<Label>("");
    label->setLeft(200 * s);
    label->setRight(200 * s);
    label->setAlign("C");
    label->setColor(0xFFFFFF);
    label->setFontSize(20 * s);
    label->setMultiline(true);
    label->setWordWrap(true);
    addChild(label);

    btn = platform::make<Button>(CONTINUE);
    btn->setCenterX(0);
    btn->setBottom(20);  // not scaled: it hugs the bottom edge on every screen
    btn->setLabelFont(FONT);
    btn->label()->setColor(0x000000);
    btn->clickHandler = platform::Callback::bind(self<StoryView>(), &StoryView::onConfirmBtn);
    addChild(btn);
    fitToStage();
}

void StoryView::fitToStage() {
    _background->setWidth(VornUI::stageWidth());
    _background->setHeight(VornUI::stageHeight());
    // Leaves 200 scaled units of the stage's height free: at scale 1.5 on a stage 1080 high the
    // text gets 1080 - 300 = 780.
    label->setHeight(VornUI::stageHeight() - 200 * VornUI::scale());
}

void StoryView::onConfirmBtn() { setVisible(false); }

}  // namespace view::ui
