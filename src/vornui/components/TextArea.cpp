#include "vornui/components/TextArea.hpp"

#include "platform/input/MouseEvent.hpp"

namespace vornui::components {

using platform::Args;
using platform::make;
using platform::Value;

const platform::ClassRecord& TextArea::staticClass() {
    static const platform::ClassRecord& r =
        platform::ClassBuilder<TextArea>("vornui.components::TextArea")
            .base<TextInput>()
            .constructor([](const Args& a) {
                // Missing and null text both give an empty string, whereas TextInput puts
                // "textInput" for missing text.
                const Value text = a.at(0);
                return make<TextArea>(text.isNullish() ? std::string() : text.toString(), a.get<Value>(1, nullptr));
            })
            .build();
    return r;
}

TextArea::TextArea(platform::ConstructKey key, std::string text, Value dataSource)
    : TextInput(key, std::move(text), std::move(dataSource)) {}

void TextArea::initialize() {
    TextInput::initialize();
    setAlign("TL");
    setAutoSize(false);
    textField->setWordWrap(true);
    textField->setMultiline(true);
    addEventListener(platform::MouseEvent::MOUSE_WHEEL, method(&TextArea::onWheel));
}

void TextArea::resize() {
    if (!textField) return TextInput::resize();
    // The label's sizing makes the field as high as its text for a moment,
    // which would pull the field's scroll position back to the top.
    const int32_t scroll = textField->scrollV();
    TextInput::resize();
    textField->setWidth(width());
    textField->setHeight(height());
    textField->setScrollV(scroll);
    if (textField->hasFocus()) textField->scrollToCaret();
}

void TextArea::onWheel(const std::shared_ptr<platform::Event>& e) {
    auto wheel = std::dynamic_pointer_cast<platform::MouseEvent>(e);
    if (!wheel || wheel->delta() == 0) return;
    // Away from the user (a positive delta) shows earlier lines.
    const int32_t before = textField->scrollV();
    textField->setScrollV(before - wheel->delta());
    // A scroll container around the area does not scroll as well.
    if (textField->scrollV() != before) e->stopPropagation();
}

}  // namespace vornui::components
