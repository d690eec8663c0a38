#include "vornui/components/TextInput.hpp"

#include "platform/display/Stage.hpp"
#include "platform/input/Input.hpp"
#include "platform/input/MouseEvent.hpp"
#include "platform/text/TextEvent.hpp"
#include "vornui/VornUI.hpp"

namespace vornui::components {

using platform::Args;
using platform::Event;
using platform::make;
using platform::Value;

const platform::ClassRecord& TextInput::staticClass() {
    using T = TextInput;
    static const platform::ClassRecord& r =
        platform::ClassBuilder<TextInput>("vornui.components::TextInput")
            .base<Label>()
            .property("editable", &T::editable, &T::setEditable)
            .property("type", &T::type, &T::setType)
            .property("restrict", &T::restrict, &T::setRestrict)
            .property("maxChars", &T::maxChars, &T::setMaxChars)
            .constructor([](const Args& a) {
                const Value text = a.at(0);
                return make<TextInput>(text.isUndefined() ? std::string("textInput")
                                       : text.isNull()    ? ""
                                                          : text.toString(),
                                       a.get<Value>(1, nullptr));
            })
            .build();
    return r;
}

TextInput::TextInput(platform::ConstructKey key, std::string text, Value dataSource)
    : Label(key, std::move(text), std::move(dataSource)) {}

void TextInput::createChildren() {
    // A skin a subclass set before stays; the base leaves it visible.
    if (!bgSkin_) bgSkin_ = VornUI::getSkin("textInput");
    Label::createChildren();
    // The field holds the format and the (still empty) text before the
    // configuration object is applied.
    redraw();
}

void TextInput::initialize() {
    Label::initialize();
    textField->setSelectable(true);
    setMouseEnabled(true);
    textField->setEditable(true);
    presetContentAlign("L");
    autoSize_ = false;
    addExternalListener(textField, Event::CHANGE, method(&TextInput::onFieldChange));
    addExternalListener(textField, platform::TextEvent::TEXT_INPUT, method(&TextInput::onFieldTextInput));
    addEventListener(platform::MouseEvent::CLICK, method(&TextInput::onBoxClick));
}

std::string_view TextInput::styleClassName() const { return Label::staticClass().qualifiedName(); }

Value TextInput::restrict() const {
    const auto& pattern = textField->restrict();
    return pattern ? Value(*pattern) : Value(nullptr);
}

void TextInput::setRestrict(const Value& pattern) {
    textField->setRestrict(pattern.isNullish() ? std::nullopt : std::optional<std::string>(pattern.toString()));
}

void TextInput::onFieldChange(const std::shared_ptr<Event>& e) {
    // The input announces the change itself, with the text.
    e->stopPropagation();
    text_ = textField->text();
    // The field follows what was typed (a line more, a line less).
    callLater(method(&Component::resize));
    sendEvent(Event::CHANGE, Value(text_), true);
}

void TextInput::onFieldTextInput(const std::shared_ptr<Event>& e) {
    // Only the copy travels on, so nobody hears the insertion twice; a
    // listener that cancels the copy keeps the text out.
    e->stopPropagation();
    auto copy = e->clone();
    if (!dispatchEvent(copy)) e->preventDefault();
}

void TextInput::onBoxClick(const std::shared_ptr<Event>& e) {
    auto stage = this->stage();
    if (e->target().get() != this || !stage || !(textField->editable() || textField->selectable())) return;
    platform::Input::of(*stage).setFocus(textField);
    textField->setSelection(textField->length(), textField->length());
}

}  // namespace vornui::components
