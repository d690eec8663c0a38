#include "GenerationsPage.hpp"

#include <string>

#include "GalleryParts.hpp"
#include "platform/core/Callback.hpp"
#include "vornUI2/components/Button.hpp"
#include "vornUI2/components/Label.hpp"
#include "vornui/VornTheme.hpp"
#include "vornui/VornUI.hpp"

namespace demo {

namespace {

using platform::Callback;
using platform::make;
using vornui::VornTheme;
using vornui::components::Container;
using vornui::components::Page;
using L = GenerationsLayout;

// Anchored to the top of its container, its yellow box is the skin its
// background colour makes (the first generation has none).
std::shared_ptr<vornUI2::components::Label> secondLabel() {
    const double s = vornui::VornUI::scale();
    auto label = make<vornUI2::components::Label>("第二代标签 · 第一代容器");
    label->setWidth(L::LABEL_WIDTH * s);
    label->setFontSize(L::LABEL_SIZE * s);
    label->setAlign("C");
    label->setCenterX(0);
    label->setTop(L::LABEL_TOP * s);
    label->setBgColor(L::LABEL_BACKGROUND);
    return label;
}

// The white rounded skin of its generation; its label is made to fill the
// button and turned dark, as the generation's own is white at the top left.
std::shared_ptr<vornUI2::components::Button> secondButton(std::ostream& log) {
    auto button = make<vornUI2::components::Button>("第二代按钮");
    button->setToggle(true);
    button->setCenterX(0);
    button->setBottom(L::BUTTON_BOTTOM * vornui::VornUI::scale());
    auto& label = *button->label();
    label.setPercentWidth(1);
    label.setPercentHeight(1);
    label.setAlign("C");
    label.setColor(VornTheme::LIGHT_BLACK);
    auto report = [&log](const char* what) {
        return Callback::lambda([&log, what](const std::shared_ptr<platform::Event>& e) {
            log << "generations " << what << ' ' << e->type() << std::endl;
        });
    };
    button->selectHandler = report("select");
    button->unselectHandler = report("unselect");
    return button;
}

}  // namespace

std::shared_ptr<Page> makeGenerationsPage(std::ostream& log) {
    auto page = make<Page>();
    page->setBgSkin(flatSkin(VornTheme::LIGHT_GRAY));
    std::shared_ptr<Container> box = colouredBox(VornTheme::DARK_BLUE);
    box->setPercentWidth(L::BOX_PERCENT);
    box->setPercentHeight(L::BOX_PERCENT);
    box->setCenterX(0);
    box->setCenterY(0);
    page->addChild(box);
    box->addChild(secondLabel());
    box->addChild(secondButton(log));
    return page;
}

}  // namespace demo
