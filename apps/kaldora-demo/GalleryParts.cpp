#include "GalleryParts.hpp"

#include <algorithm>

#include "vornui/VornUI.hpp"

namespace demo {

using platform::make;

std::shared_ptr<platform::Shape> flatSkin(uint32_t rgb, double alpha) {
    auto shape = make<platform::Shape>();
    shape->graphics()->beginFill(rgb, alpha);
    shape->graphics()->drawRect(0, 0, 100, 100);
    shape->graphics()->endFill();
    return shape;
}

std::shared_ptr<vornui::components::Container> colouredBox(uint32_t rgb) {
    auto box = make<vornui::components::Container>();
    box->setBgSkin(flatSkin(rgb));
    return box;
}

std::shared_ptr<vornui::components::Label> caption(const std::string& text, double designSize, uint32_t rgb) {
    auto label = make<vornui::components::Label>(text);
    label->setFontSize(designSize * vornui::VornUI::scale());
    label->setColor(rgb);
    // As wide as its container with the text centred in it, so that the
    // centring does not wait for the text to be measured.
    label->setPercentWidth(1);
    const auto lines = 1 + std::count(text.begin(), text.end(), '\n');
    if (lines > 1) label->setMultiline(true);
    label->setDotHeight(designSize * 1.6 * static_cast<double>(lines));
    label->setAlign("C");
    label->setCenterY(0);
    return label;
}

}  // namespace demo
