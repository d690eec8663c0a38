/*
 * Turns a toggle button into one that clicks can only switch on. Setup happens in two steps:
 * preinitialize makes it a toggle, then initialize swaps the click listener, and onRadioClick
 * relies on both.
 */
#include "vornui/components/RadioButton.hpp"

#include "platform/input/MouseEvent.hpp"

namespace vornui::components {

using platform::Args;
using platform::make;
using platform::Value;

const platform::ClassRecord& RadioButton::staticClass() {
    static const platform::ClassRecord& r =
        platform::ClassBuilder<RadioButton>("vornui.components::RadioButton")
            .base<Button>()
            .constructor([](const Args& a) {
                return make<RadioButton>(a.at(0).isNullish() ? std::string() : a.at(0).toString(),
                                         a.get<Value>(1, nullptr));
            })
            .build();
    return r;
}

RadioButton::RadioButton(platform::ConstructKey key, std::string text, Value dataSource)
    : Button(key, std::move(text), std::move(dataSource)) {}

void RadioButton::preinitialize() {
    Button::preinitialize();
    setToggle(true);
}

void RadioButton::initialize() {
    Button::initialize();
    // The base initialize has to run first, so that its listener is there to remove. With both
    // listeners in place, one click would be answered twice.
    removeEventListener(platform::MouseEvent::CLICK, method(&RadioButton::onClick));
    addEventListener(platform::MouseEvent::CLICK, method(&RadioButton::onRadioClick));
}

void RadioButton::onRadioClick(const std::shared_ptr<platform::Event>&) {
    if (disabled_ || !toggle_ || selected_) return;
    setSelected(true);
    // The redraw is queued, not run inside the click's dispatch.
    callLater(method(&Component::redraw));
}

}  // namespace vornui::components
