#pragma once
// A control that shows one text. Its content is a text field, so it has two
// boxes: its own (laid out like every container) and the field inside it,
// which it sizes to the text and places in its box by the content
// alignment. The label keeps its own text format; every redraw gives the
// field that format and the label's text, so the format always covers the
// whole text (what setTextFormat does to a range lasts until then).
//
// The points where the text input and another generation's label differ
// are virtual: the scale and the text format they start from, the class
// whose style function they apply, the set-up of a new field.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/text/TextField.hpp"
#include "platform/text/TextFormat.hpp"
#include "vornui/components/DisplayResizer.hpp"

namespace vornui::components {

class Label : public DisplayResizer {
    PLATFORM_REFLECTED(Label)
public:
    explicit Label(platform::ConstructKey key, std::string text = "Label", platform::Value dataSource = nullptr);
    // The text a reflected constructor argument stands for: "Label" when
    // absent, the empty text for null.
    static std::string textArgument(const platform::Value& v);
    void afterConstruct() override;

    void preinitialize() override;
    void createChildren() override;
    // Replaces the container's and the base's: no layout is deferred and
    // the instance's style function is not called, only the label class's.
    void initialize() override;

    // The content, a text field.
    std::shared_ptr<platform::TextField> textField;

    // --- Text ------------------------------------------------------------------
    // Reading brings the field up to date first (a redraw and layout).
    std::string text() const;
    // A different text (absent or null: the empty text) is stored, redrawn
    // in the next pass and announced as "change".
    void setText(const platform::Value& v);
    void appendText(const std::string& more);
    // The field's text in the runtime's markup form.
    std::string htmlText() const;
    // Stores the text as written; the redraw shows any markup as text.
    void setHtmlText(const platform::Value& v);
    bool isHtml() const { return isHtml_; }
    void setIsHtml(bool v);

    // --- Format (each write defers a redraw) ------------------------------------
    std::string font() const;
    // Also becomes the field's default at once.
    void setFont(const std::string& v);
    bool bold() const;
    void setBold(bool v);
    double leading() const;
    void setLeading(double v);
    double indent() const;
    void setIndent(double v);
    // The text size ("size").
    double fontSize() const;
    void setFontSize(double v);
    bool underline() const;
    void setUnderline(bool v);
    double letterSpacing() const;
    void setLetterSpacing(double v);
    uint32_t color() const;
    // Applies at once to the whole text and the field's default; defers nothing.
    void setColor(uint32_t v);
    const std::shared_ptr<platform::TextFormat>& format() const { return format_; }
    void setFormat(const std::shared_ptr<platform::TextFormat>& format);
    // The content alignment code; setting it also aligns the text in the field.
    std::string align() const { return contentAlign(); }
    void setAlign(const std::string& code);

    // --- The field's own settings -------------------------------------------------
    bool multiline() const { return textField->multiline(); }
    void setMultiline(bool v) { textField->setMultiline(v); }
    bool wordWrap() const { return textField->wordWrap(); }
    void setWordWrap(bool v) { textField->setWordWrap(v); }
    bool asPassword() const { return textField->displayAsPassword(); }
    void setAsPassword(bool v) { textField->setDisplayAsPassword(v); }
    bool background() const { return textField->background(); }
    void setBackground(bool v) { textField->setBackground(v); }
    uint32_t backgroundColor() const { return textField->backgroundColor(); }
    void setBackgroundColor(uint32_t v) { textField->setBackgroundColor(v); }
    bool embedFonts() const { return textField->embedFonts(); }
    void setEmbedFonts(bool v) { textField->setEmbedFonts(v); }
    bool selectable() const { return textField->selectable(); }
    // The label takes the pointer exactly when its text is selectable.
    void setSelectable(bool v);

    // Ranges of the field, directly (-1: the whole text), until the next redraw.
    std::shared_ptr<platform::TextFormat> getTextFormat(int32_t beginIndex = -1, int32_t endIndex = -1) const;
    void setTextFormat(const std::shared_ptr<platform::TextFormat>& format, int32_t beginIndex = -1,
                       int32_t endIndex = -1);

    // Always "0,0,0,0"; setting puts the field at the first margin.
    std::string margin() const;
    void setMargin(const platform::Value& v);

    // 0 while there is neither an explicit height nor a text.
    double height() const override;

    void redraw() override;
    void resize() override;
    void showBorder(uint32_t color = 0xFF0000, int32_t contentColor = -1) override;

protected:
    // Points where a generation or a subclass differs.
    virtual double rootScale() const;
    virtual std::shared_ptr<platform::TextFormat> rootTextFormat(const std::string& name) const;
    // The label class whose class-wide style function initialize applies.
    virtual std::string_view styleClassName() const;
    // Makes and adds the text field of a label that adopted none.
    virtual void makeTextField();
    // Whether that new field starts 60 × scale high (else at its own size).
    virtual bool newFieldHasLineHeight() const { return true; }
    // Takes an adopted field's box, text, format, size and alignment.
    void adoptTextField(const std::shared_ptr<platform::TextField>& field);
    // Sets the content alignment without deferring anything.
    void presetContentAlign(const std::string& code);
    void redrawLater() { callLater(method(&Component::redraw)); }
    // The text's height, or one line's for an empty text.
    double measuredTextHeight() const;

    std::shared_ptr<platform::TextFormat> format_;
    std::string text_;
    bool isHtml_ = false;
    // The margins never change from zero.
    static constexpr std::array<double, 4> margin_{0, 0, 0, 0};

private:
    // A format attribute written: defers the redraw.
    template <class F>
    void changeFormat(F change);
    // The text read while redrawing, so a layout that reads it does not
    // redraw again.
    std::string currentText() const;

    std::string constructorText_;
    bool redrawing_ = false;
};

}  // namespace vornui::components
