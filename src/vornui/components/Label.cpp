/*
 * Builds a label around a single text field, which is adopted from an existing child or newly
 * made, and keeps text and format outside that field. Most setters change only text_ or format_
 * and defer a redraw; redraw then pushes both into the field, and resize measures it and lets the
 * base place it. Reading the text or an implicit height forces that redraw at once, with
 * redrawing_ stopping the recursion. createChildren has to run before the members that use
 * textField or format_ without a check, such as setFont and setColor.
 */
#include "vornui/components/Label.hpp"

#include <cmath>

#include "platform/core/Debug.hpp"
#include "vornui/VornUI.hpp"
#include "vornui/components/LabelMarkup.hpp"

namespace vornui::components {

using platform::Args;
using platform::make;
using platform::TextAlign;
using platform::TextField;
using platform::TextFormat;
using platform::Value;

namespace {

// Only the horizontal half of a code counts: "BL" gives Left, while "T", "C" and "B" all give
// Center. An unknown code gives no value, and setAlign then leaves the format's alignment as it
// was.
std::optional<TextAlign> textAlignOf(const std::string& code) {
    if (code == "L" || code == "TL" || code == "BL") return TextAlign::Left;
    if (code == "T" || code == "C" || code == "B") return TextAlign::Center;
    if (code == "R" || code == "TR" || code == "BR") return TextAlign::Right;
    return std::nullopt;
}

// The content alignment an adopted field's own text alignment stands for.
std::string contentAlignOf(const std::optional<TextAlign>& align) {
    // An unset alignment counts as centred, and so does any value without a case of its own below.
    if (!align) return "C";
    switch (*align) {
    case TextAlign::Left:
    case TextAlign::Start: return "L";
    case TextAlign::Right:
    case TextAlign::End: return "R";
    default: return "C";
    }
}

}  // namespace

const platform::ClassRecord& Label::staticClass() {
    using L = Label;
    // Built on the first call and shared from then on. Reflection finds members by these strings,
    // so "size" leads to fontSize and setFontSize.
    static const platform::ClassRecord& r =
        platform::ClassBuilder<Label>("vornui.components::Label")
            .base<DisplayResizer>()
            .field("textField", &L::textField)
            .property("text", &L::text, &L::setText)
            .property("htmlText", &L::htmlText, &L::setHtmlText)
            .property("isHtml", &L::isHtml, &L::setIsHtml)
            .property("font", &L::font, &L::setFont)
            .property("bold", &L::bold, &L::setBold)
            .property("leading", &L::leading, &L::setLeading)
            .property("indent", &L::indent, &L::setIndent)
            .property("size", &L::fontSize, &L::setFontSize)
            .property("underline", &L::underline, &L::setUnderline)
            .property("letterSpacing", &L::letterSpacing, &L::setLetterSpacing)
            .property("color", &L::color, &L::setColor)
            .property("format", &L::format, &L::setFormat)
            .property("align", &L::align, &L::setAlign)
            .property("multiline", &L::multiline, &L::setMultiline)
            .property("wordWrap", &L::wordWrap, &L::setWordWrap)
            .property("asPassword", &L::asPassword, &L::setAsPassword)
            .property("background", &L::background, &L::setBackground)
            .property("backgroundColor", &L::backgroundColor, &L::setBackgroundColor)
            .property("embedFonts", &L::embedFonts, &L::setEmbedFonts)
            .property("selectable", &L::selectable, &L::setSelectable)
            .property("margin", &L::margin, &L::setMargin)
            .method("appendText", &L::appendText)
            .method("getTextFormat", &L::getTextFormat)
            .method("setTextFormat", &L::setTextFormat)
            .method("showBorder", &L::showBorder)
            .constructor([](const Args& a) { return make<Label>(textArgument(a.at(0)), a.get<Value>(1, nullptr)); })
            .build();
    return r;
}

std::string Label::textArgument(const Value& v) {
    return v.isUndefined() ? std::string("Label") : v.isNull() ? "" : v.toString();
}

// The base gets no content here because createChildren supplies the field. The text is only stored
// until afterConstruct applies it.
Label::Label(platform::ConstructKey key, std::string text, Value dataSource)
    : DisplayResizer(key, nullptr, std::move(dataSource)), constructorText_(std::move(text)) {}

void Label::afterConstruct() {
    DisplayResizer::afterConstruct();
    // Goes through setText, so a text equal to text_, such as "" while text_ is still empty,
    // defers no redraw and sends no CHANGE.
    setText(Value(constructorText_));
}

// --- Construction ---------------------------------------------------------------------

void Label::preinitialize() {
    DisplayResizer::preinitialize();
    // The label itself is no pointer target but its children still are; setSelectable later
    // switches the first of these.
    setMouseEnabled(false);
    setMouseChildren(true);
    const double s = rootScale();
    // At a scale of 2 the starting box is 400 by 120.
    setSize(200 * s, 60 * s);
    setAutoSize(false);
    setContentScaleMode("none");
}

void Label::createChildren() {
    // Adoption needs exactly one child, and that child must be a text field; in every other case a
    // new field is made. The check comes before the base call, whose skin could change the child
    // count.
    auto adopted = numChildren() == 1 ? std::dynamic_pointer_cast<TextField>(getChildAt(0)) : nullptr;
    if (adopted)
        adoptTextField(adopted);
    else
        makeTextField();
    DisplayResizer::createChildren();
}

void Label::adoptTextField(const std::shared_ptr<TextField>& field) {
    textField = field;
    setSize(field->width(), field->height());
    text_ = field->text();
    format_ = field->defaultTextFormat();
    // Writes back the size the format already has, so the effect is the deferred redraw.
    if (format_->size) setFontSize(*format_->size);
    setContentAlign(contentAlignOf(format_->align));
}

void Label::makeTextField() {
    const double s = rootScale();
    textField = make<TextField>();
    addChild(textField);
    setContentAlign("L");
    // The field must not size itself, since resize sets its width and height.
    textField->setAutoSize("none");
    if (newFieldHasLineHeight()) textField->setHeight(60 * s);
    format_ = rootTextFormat("label");
    // Replaces whatever size the root format carries: at a scale of 1.5 the text size is 48 and
    // the box 300 by 90.
    format_->size = 32 * s;
    setSize(200 * s, 60 * s);
}

void Label::initialize() {
    textField->setDefaultTextFormat(format_);
    textField->setSelectable(false);
    callLater(method(&Component::resize));
    // Runs last, so the style function can override the settings above, and the deferred resize
    // then sees its result.
    if (auto style = Component::classStyleFactory(styleClassName())) style(self<Component>());
}

double Label::rootScale() const { return VornUI::scale(); }

std::shared_ptr<TextFormat> Label::rootTextFormat(const std::string& name) const {
    return VornUI::getTextFormat(name);
}

// Names this class, not the instance's, so a subclass that doesn't override it gets the label's
// style.
std::string_view Label::styleClassName() const { return staticClass().qualifiedName(); }

void Label::presetContentAlign(const std::string& code) { contentAlign_ = code; }

// --- Text -----------------------------------------------------------------------------------

std::string Label::currentText() const {
    // Redraws without waiting for the pending pass, so a read straight after setText gives the new
    // text. Without a field redraw returns early and text_ is the answer.
    if (!redrawing_) const_cast<Label*>(this)->redraw();
    return textField ? textField->text() : text_;
}

std::string Label::text() const { return currentText(); }

void Label::setText(const Value& v) {
    // No text always counts as a change, and then shows as the empty text.
    // The stored text is what the field shows after the pending redraw (it
    // follows the user's edits too), so comparing with it needs no redraw:
    // a text set many times between two passes is laid out once.
    if (!v.isNullish() && v.toString() == text_) return;
    text_ = v.isNullish() ? std::string() : v.toString();
    redrawLater();
    // Sent after text_ is stored, so a listener that reads the text gets the new one.
    sendEvent(platform::Event::CHANGE);
}

// Adding an empty string leaves the text equal, so setText returns without an event.
void Label::appendText(const std::string& more) { setText(Value(text_ + more)); }

// Unlike text(), this doesn't redraw first, so a text still waiting for its pass is not in the
// result.
std::string Label::htmlText() const { return textField ? labelMarkup(*textField) : std::string(); }

void Label::setHtmlText(const Value& v) {
    if (v.isNullish()) platform::trace("null");
    const std::string next = v.isNullish() ? std::string() : v.toString();
    if (next == htmlText()) return;
    text_ = next;
    sendEvent(platform::Event::CHANGE);
    redrawLater();
}

void Label::setIsHtml(bool v) {
    if (v == isHtml_) return;
    isHtml_ = v;
    redrawLater();
}

// --- Format -------------------------------------------------------------------------------------

template <class F>
void Label::changeFormat(F change) {
    // Edits format_ in place and compares nothing, so writing the same value again still defers a
    // redraw.
    change(*format_);
    redrawLater();
}

// An attribute the format leaves unset reads as a plain default in these getters: "", false or 0.
std::string Label::font() const { return format_->font.value_or(""); }
void Label::setFont(const std::string& v) {
    changeFormat([&](TextFormat& f) { f.font = v; });
    textField->setDefaultTextFormat(format_);
}
bool Label::bold() const { return format_->bold.value_or(false); }
void Label::setBold(bool v) {
    changeFormat([&](TextFormat& f) { f.bold = v; });
}
double Label::leading() const { return format_->leading.value_or(0); }
void Label::setLeading(double v) {
    changeFormat([&](TextFormat& f) { f.leading = v; });
}
double Label::indent() const { return format_->indent.value_or(0); }
void Label::setIndent(double v) {
    changeFormat([&](TextFormat& f) { f.indent = v; });
}
double Label::fontSize() const { return format_->size.value_or(0); }
void Label::setFontSize(double v) {
    changeFormat([&](TextFormat& f) { f.size = v; });
}
bool Label::underline() const { return format_->underline.value_or(false); }
void Label::setUnderline(bool v) {
    changeFormat([&](TextFormat& f) { f.underline = v; });
}
double Label::letterSpacing() const { return format_->letterSpacing.value_or(0); }
void Label::setLetterSpacing(double v) {
    changeFormat([&](TextFormat& f) { f.letterSpacing = v; });
}

uint32_t Label::color() const { return format_->color.value_or(0); }

void Label::setColor(uint32_t v) {
    format_->color = v;
    // An empty field has no characters to recolour and takes only the default. Since format_ holds
    // the colour too, the next redraw keeps it.
    if (textField->length() > 0) textField->setTextFormat(*format_);
    textField->setDefaultTextFormat(format_);
}

void Label::setFormat(const std::shared_ptr<TextFormat>& format) {
    // The caller's object is kept, not copied, so a later setBold writes into it. Null becomes an
    // empty format because the getters and setters dereference format_ unchecked.
    format_ = format ? format : make<TextFormat>();
    redrawLater();
}

void Label::setAlign(const std::string& code) {
    setContentAlign(code);
    if (auto align = textAlignOf(code)) format_->align = *align;
    redrawLater();
}

void Label::setSelectable(bool v) {
    textField->setSelectable(v);
    setMouseEnabled(v);
}

std::shared_ptr<TextFormat> Label::getTextFormat(int32_t beginIndex, int32_t endIndex) const {
    return textField->getTextFormat(beginIndex, endIndex);
}

void Label::setTextFormat(const std::shared_ptr<TextFormat>& format, int32_t beginIndex, int32_t endIndex) {
    if (format) textField->setTextFormat(*format, beginIndex, endIndex);
}

std::string Label::margin() const {
    std::string out;
    for (double m : margin_) out += (out.empty() ? "" : ",") + Value(m).toString();
    return out;
}

void Label::setMargin(const Value&) { textField->setX(margin_[0]); }

// --- Size, redraw and layout ------------------------------------------------------------------------

double Label::height() const {
    // NaN in height_ means no explicit height. Testing it first spares a label with a set height
    // the redraw that currentText can trigger.
    if (!std::isnan(height_) || !currentText().empty()) return DisplayResizer::height();
    return 0;
}

void Label::redraw() {
    if (!textField) return;
    redrawing_ = true;
    // The default format applies to text set afterwards, so it has to precede setText.
    textField->setDefaultTextFormat(format_);
    textField->setText(text_);
    DisplayResizer::redraw();
    redrawing_ = false;
}

// Leaves out the gutter, which resize adds.
double Label::measuredTextHeight() const {
    // An empty text measures nothing, but what the user types into it will
    // need its one line: without it an empty input would show no text.
    if (textField->length() == 0 && textField->numLines() > 0) return textField->getLineMetrics(0).height();
    return textField->textHeight();
}

void Label::resize() {
    if (!textField) return;
    const double gutter = 2 * platform::TextLayout::GUTTER;
    if (autoSize_) {
        textField->setX(0);
        textField->setY(0);
        // The width is set before the height is measured, because wrapped text changes its height
        // with the width. With a gutter of 4 in all, text 50 wide gives a field 54 wide.
        textField->setWidth(textField->textWidth() + gutter);
        textField->setHeight(measuredTextHeight() + gutter);
        width_ = textField->width();
        // From here on height_ is a number, so height() no longer reports 0 for an empty text.
        height_ = textField->height();
    } else {
        // The field takes the label's width but only its text's height, which leaves the base room
        // to align it vertically in a taller box.
        textField->setWidth(width());
        textField->setHeight(measuredTextHeight() + gutter);
    }
    // Comes last because the base places the field by its final size.
    DisplayResizer::resize();
}

void Label::showBorder(uint32_t color, int32_t contentColor) {
    DisplayResizer::showBorder(color, contentColor);
    // Only 0 leaves out the field's outline; the default of -1 draws it. The value acts just as a
    // switch here, as the line colour is fixed.
    if (contentColor == 0 || !textField) return;
    auto& g = *border().graphics();
    g.lineStyle(1, 0x00FF00);
    g.drawRect(textField->x(), textField->y(), textField->width(), textField->height());
}

}  // namespace vornui::components
