/*
 * Reconfigures the inherited input for wrapped lines once in initialize, then refits its field to
 * the box after every resize.
 */
#include "vornui/components/TextArea.hpp"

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
    // These follow the base call, which presets left alignment and would otherwise override "TL".
    setAlign("TL");
    setAutoSize(false);
    textField->setWordWrap(true);
    textField->setMultiline(true);
}

void TextArea::resize() {
    TextInput::resize();
    // A resize may come before the field exists.
    if (!textField) return;
    textField->setWidth(width());
    textField->setHeight(height());
}

}  // namespace vornui::components
