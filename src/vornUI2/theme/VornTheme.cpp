/*
 * Supplies what the inherited theme code asks for through virtual calls: the second root and this
 * generation's scale event. initStyle ties the class-wide button style to this theme instance.
 */
#include "vornUI2/theme/VornTheme.hpp"

#include "platform/core/Reflection.hpp"
#include "platform/pixels/Geometry.hpp"
#include "vornUI2/VornUI2.hpp"
#include "vornUI2/components/Button.hpp"
#include "vornUI2/events/VornUIEvent.hpp"
#include "vornui/VornUI.hpp"

namespace vornUI2::theme {

using platform::make;

double VornTheme::designWidth = 1024;
double VornTheme::designHeight = 768;

std::shared_ptr<platform::Shape> VornTheme::defaultSkinFactory() {
    auto shape = make<platform::Shape>();
    auto& g = *shape->graphics();
    g.lineStyle(1, BLACK);
    g.beginFill(WHITE);
    g.drawRoundRect(0, 0, 80, 80, 10, 10);
    g.endFill();
    // Leaves 10 units on each side (10 + 60 + 10 = 80) for the rounded corners, so resizing does
    // not stretch them.
    shape->setScale9Grid(make<platform::Rectangle>(10, 10, 60, 60));
    return shape;
}

std::shared_ptr<platform::TextFormat> VornTheme::defaultTextFormatFactory() {
    return vornui::VornUI::defaultTextFormatFactory();
}

VornTheme::VornTheme(std::string scaleMethod) : vornui::VornTheme(std::move(scaleMethod)) {}

vornui::ToolkitRoot& VornTheme::root() const { return VornUI2::root(); }

std::shared_ptr<platform::Event> VornTheme::scaleChangeEvent(double newScale) const {
    return make<events::VornUIEvent>(events::VornUIEvent::SCALE_CHANGE, newScale);
}

void VornTheme::buttonStyleFactory(const std::shared_ptr<vornui::components::Component>&) const {}

void VornTheme::initStyle() {
    // The installed function may outlive the theme, so it holds the token weakly: once alive_ is
    // gone, lock() yields null and `this` is not used.
    std::weak_ptr<platform::LifetimeToken> alive = alive_;
    components::Button::setDefaultStyleFactory([alive, this](const auto& button) {
        if (alive.lock()) buttonStyleFactory(button);
    });
}

}  // namespace vornUI2::theme
