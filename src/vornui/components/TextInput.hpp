#pragma once
// A label whose text field the user can edit, on a visible rounded
// background. Every edit by the user is announced as a bubbling "change"
// carrying the new text; a change made by code is announced as the label
// does, without a payload and without bubbling. The text about to be
// inserted is passed on as a copy of the field's "textInput" notification
// sent from the input, whose cancellation keeps the text out.

#include <optional>
#include <string>

#include "vornui/components/Label.hpp"

namespace vornui::components {

class TextInput : public Label {
    PLATFORM_REFLECTED(TextInput)
public:
    explicit TextInput(platform::ConstructKey key, std::string text = "textInput",
                       platform::Value dataSource = nullptr);

    void createChildren() override;
    void initialize() override;

    bool editable() const { return textField->editable(); }
    void setEditable(bool v) { textField->setEditable(v); }
    // "input" (editable) or "dynamic" (display only).
    std::string type() const { return textField->type(); }
    void setType(const std::string& v) { textField->setType(v); }
    // The runtime's pattern of the characters the user may type; none: any.
    platform::Value restrict() const;
    void setRestrict(const platform::Value& pattern);
    // In 16-bit units; 0: no limit.
    int32_t maxChars() const { return textField->maxChars(); }
    void setMaxChars(int32_t v) { textField->setMaxChars(v); }

protected:
    std::string_view styleClassName() const override;
    virtual void onFieldChange(const std::shared_ptr<platform::Event>& e);
    virtual void onFieldTextInput(const std::shared_ptr<platform::Event>& e);
    // A click on the input's box around its field gives the field the focus,
    // the caret after the text, as a click on the field itself would.
    virtual void onBoxClick(const std::shared_ptr<platform::Event>& e);
};

}  // namespace vornui::components
