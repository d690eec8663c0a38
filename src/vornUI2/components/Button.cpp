/*
 * Supplies the class record, style function and default look that the inherited button code asks
 * for through virtual functions. Sizes follow the scale of VornUI2, and the style function is
 * looked up under this class's own qualified name, so it is kept apart from that of the first
 * generation's button.
 */
#include "vornUI2/components/Button.hpp"

#include "vornUI2/VornUI2.hpp"
#include "vornUI2/components/Label.hpp"
#include "vornUI2/events/VornUIEvent.hpp"
#include "vornUI2/theme/VornTheme.hpp"

namespace vornUI2::components {

using platform::Args;
using platform::make;
using platform::Value;

const platform::ClassRecord& Button::staticClass() {
    static const platform::ClassRecord& r =
        describe(platform::ClassBuilder<Button>("vornUI2.components::Button").base<vornui::components::Button>())
            .constructor([](const Args& a) {
                // A null or undefined text becomes an empty string here, so toString is not asked
                // to convert it.
                return make<Button>(a.at(0).isNullish() ? std::string() : a.at(0).toString(),
                                    a.get<Value>(1, nullptr));
            })
            .build();
    return r;
}

void Button::setDefaultStyleFactory(StyleFactory factory) {
    setClassStyleFactory(staticClass().qualifiedName(), std::move(factory));
}

Button::StyleFactory Button::defaultStyleFactory() { return classStyleFactory(staticClass().qualifiedName()); }

// A function set on this button wins; the class-wide one is looked up at each call, so a later
// change of it is seen.
Button::StyleFactory Button::styleFactory() const { return styleFactory_ ? styleFactory_ : defaultStyleFactory(); }

double Button::rootScale() const { return VornUI2::scale(); }

std::shared_ptr<platform::ColorTransform> Button::defaultDarkColorTrans() const {
    // A transform of the button's own, not shared.
    return make<platform::ColorTransform>(0.5, 0.5, 0.5, 1, 0, 0, 0, 0);
}

Button::Node Button::makeDefaultNormalSkin() const { return theme::VornTheme::defaultSkinFactory(); }

std::shared_ptr<vornui::components::Label> Button::makeDefaultLabel() const {
    auto label = make<Label>();
    // At a root scale of 0.5 the font size is 16.
    label->setFontSize(32 * rootScale());
    label->setColor(0xFFFFFF);
    return label;
}

const char* Button::selectType() const { return events::VornUIEvent::SELECT; }
const char* Button::changeType() const { return events::VornUIEvent::CHANGE; }

std::shared_ptr<platform::Event> Button::makeSelectEvent() const {
    // The type must stay the one selectType returns, so that the event and the name agree.
    return make<events::VornUIEvent>(events::VornUIEvent::SELECT, nullptr, true, false);
}

}  // namespace vornUI2::components
