#pragma once
// The text field: a display node that shows styled text in a box.
//
// The box (width × height, 100 × 100 when new) keeps a 2-pixel gutter on
// every side; the text is laid out in what is left and clipped to the box.
// Setting the text gives all of it the default format; setTextFormat then
// formats ranges until the text is set again. Indices, lengths and
// character limits count 16-bit units.
//
// Line breaks ("\r", "\n", "\r\n") always break lines; `multiline` is kept
// for the editor, which decides whether Enter may insert one.
//
// Editing: the field keeps a caret and a selection (between an anchor and
// the caret) and the input method's composition; TextEditor is what the
// user's keys and text do with them. While the field has the focus it
// draws the selection behind the text and, when editable and nothing is
// selected, a steady caret (no blinking, so frames stay reproducible); a
// composition under way shows underlined in place of the selection.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/display/DisplayObject.hpp"
#include "platform/text/TextLayout.hpp"

namespace platform {

enum class TextAutoSize { None, Left, Center, Right };

class TextField : public InteractiveObject {
    PLATFORM_REFLECTED(TextField)
public:
    static constexpr const char* SCROLL = "scroll";
    static constexpr const char* DYNAMIC = "dynamic";
    static constexpr const char* INPUT = "input";
    // Behind selected text while the field has the focus.
    static constexpr uint32_t SELECTION_COLOR = 0xA8CCF5;

    TextField();

    // --- Text -------------------------------------------------------------
    const std::string& text() const { return layout_.content().text(); }
    void setText(std::string_view text);
    void appendText(std::string_view text);
    // In 16-bit units.
    int32_t length() const { return static_cast<int32_t>(layout_.content().length()); }

    // --- Formats ------------------------------------------------------------
    // A copy of the format new text takes, every attribute set.
    std::shared_ptr<TextFormat> defaultTextFormat() const { return defaultStyle_.toFormat(); }
    // What the format sets replaces the default's attribute; the text shown
    // keeps its format. Null changes nothing.
    void setDefaultTextFormat(const std::shared_ptr<TextFormat>& format);
    // Applies what the format sets to [begin, end): begin -1 means the whole
    // text, end -1 the one character at begin. A range outside the text
    // raises RangeError.
    void setTextFormat(const TextFormat& format, int32_t begin = -1, int32_t end = -1);
    // The attributes shared by the range (null where they differ); the same
    // indices as setTextFormat. For an empty text, the default format.
    std::shared_ptr<TextFormat> getTextFormat(int32_t begin = -1, int32_t end = -1) const;

    // --- Box ----------------------------------------------------------------
    // Width and height read as the box in the parent's coordinates; setting
    // them sets the box (divided by the scale), so the text is not stretched.
    void setWidth(double v) override;
    void setHeight(double v) override;
    double boxWidth() const { return boxWidth_; }
    double boxHeight() const { return boxHeight_; }
    // "none", "left", "center" or "right": whether the box follows the text
    // (its height always, its width unless words wrap) and which side stays.
    std::string autoSize() const;
    void setAutoSize(std::string_view mode);

    double textWidth() const { return layout_.textWidth(); }
    double textHeight() const { return layout_.textHeight(); }
    int32_t numLines() const { return static_cast<int32_t>(layout_.numLines()); }

    bool wordWrap() const { return wordWrap_; }
    void setWordWrap(bool v);
    bool multiline() const { return multiline_; }
    void setMultiline(bool v) { multiline_ = v; }

    // --- Kind and editing settings ------------------------------------------
    bool selectable() const { return selectable_; }
    void setSelectable(bool v) { selectable_ = v; }
    // "dynamic" (display only) or "input" (editable); others raise ArgumentError.
    std::string type() const { return editable_ ? INPUT : DYNAMIC; }
    void setType(std::string_view type);
    bool editable() const { return editable_; }
    void setEditable(bool v);
    bool displayAsPassword() const { return password_; }
    void setDisplayAsPassword(bool v);
    // 0: no limit. Kept for the editor.
    int32_t maxChars() const { return maxChars_; }
    void setMaxChars(int32_t v) { maxChars_ = v < 0 ? 0 : v; }
    // The characters the user may type, in the runtime's pattern form; none: any.
    const std::optional<std::string>& restrict() const;
    void setRestrict(std::optional<std::string> pattern);
    // Kept; every font here is a device font.
    bool embedFonts() const { return embedFonts_; }
    void setEmbedFonts(bool v) { embedFonts_ = v; }

    // --- Look ---------------------------------------------------------------
    bool background() const { return background_; }
    void setBackground(bool v);
    uint32_t backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(uint32_t v);
    bool border() const { return border_; }
    void setBorder(bool v);
    uint32_t borderColor() const { return borderColor_; }
    void setBorderColor(uint32_t v);

    // --- Vertical scrolling (lines count from 1) ----------------------------
    int32_t scrollV() const;
    // Clamped to 1..maxScrollV; a change sends "scroll".
    void setScrollV(int32_t line);
    // The top line that still shows the last line whole.
    int32_t maxScrollV() const;
    // The last line shown whole.
    int32_t bottomScrollV() const;

    // --- Lines and positions (field coordinates, scrolling applied) ----------
    // Lines count from 0 here; an index out of range raises RangeError.
    TextLineInfo getLineMetrics(int32_t line) const;
    int32_t getLineOffset(int32_t line) const;
    int32_t getLineLength(int32_t line) const;
    std::string getLineText(int32_t line) const;
    int32_t getLineIndexOfChar(int32_t index) const;
    int32_t getLineIndexAtPoint(double x, double y) const;
    int32_t getCharIndexAtPoint(double x, double y) const;
    std::optional<TextBox> getCharBoundaries(int32_t index) const;
    // The caret slot nearest a point, and where a caret before a unit stands.
    int32_t caretIndexAtPoint(double x, double y) const;
    TextBox caretBox(int32_t index) const;

    const TextLayout& layout() const { return layout_; }

    // --- Caret and selection (16-bit units) ----------------------------------
    // Both ends stay inside the text whenever it changes.
    int32_t caretIndex() const { return caret_; }
    int32_t selectionAnchorIndex() const { return anchor_; }
    int32_t selectionBeginIndex() const { return std::min(anchor_, caret_); }
    int32_t selectionEndIndex() const { return std::max(anchor_, caret_); }
    // Selects [begin, end), the caret at end; clamped to the text.
    void setSelection(int32_t begin, int32_t end);
    // The editor's form: the anchor stays where a selection began, the caret
    // is where it is being stretched to (on either side).
    void selectFromAnchor(int32_t anchor, int32_t caret);
    // Edits by code, which send no events. The new text takes the default
    // format and the caret goes after it.
    void replaceSelectedText(std::string_view text);
    void replaceText(int32_t begin, int32_t end, std::string_view text);
    // Scrolls the fewest lines that bring the caret's line into view.
    void scrollToCaret();

    // --- Focus and composition (the input's side) -----------------------------
    bool hasFocus() const { return focused_; }
    void setHasFocus(bool v);
    // The input method's text under way, shown underlined in place of the
    // selection with the caret `cursor` code points into it (-1: at its end)
    // until it is committed (typed) or cleared. It is not part of text().
    const std::string& compositionText() const;
    void setComposition(std::string_view text, int32_t cursor = -1);
    void clearComposition();

    // --- Display node ---------------------------------------------------------
    void drawContent(DrawContext& ctx) const override;
    bool drawingWorthKeeping() const override { return true; }
    Box contentBounds(bool withStrokes) const override;

private:
    // The text changed size: follow it with the box when sizing automatically.
    void textChanged();
    void boxChanged();
    double scrollOffset() const;
    // The index pair of setTextFormat/getTextFormat resolved to a range.
    std::pair<size_t, size_t> resolveRange(int32_t begin, int32_t end) const;
    void checkLine(int32_t line) const;
    void drawBox(cairo_t* cr, double alpha) const;
    void drawSelection(cairo_t* cr, double alpha) const;
    void drawCaret(cairo_t* cr, double alpha) const;
    void clampSelection();
    void buildCompositionLayout();
    // What is drawn: the text, or the text with the composition in it.
    const TextLayout& shownLayout() const { return composing_ ? *composingLayout_ : layout_; }

    // Reflected forms of what takes defaults or formats.
    Value reflectedRestrict() const;
    void setReflectedRestrict(const Value& v);
    void reflectedSetTextFormat(const Value& format, const Value& begin, const Value& end);
    std::shared_ptr<TextFormat> reflectedGetTextFormat(const Value& begin, const Value& end) const;

    TextLayout layout_;
    TextStyle defaultStyle_;
    double boxWidth_ = 100;
    double boxHeight_ = 100;
    TextAutoSize autoSize_ = TextAutoSize::None;
    bool wordWrap_ = false;
    bool multiline_ = false;
    bool selectable_ = true;
    bool editable_ = false;
    bool password_ = false;
    bool embedFonts_ = false;
    bool background_ = false;
    uint32_t backgroundColor_ = 0xFFFFFF;
    bool border_ = false;
    uint32_t borderColor_ = 0x000000;
    int32_t scrollV_ = 1;
    int32_t maxChars_ = 0;
    // Seldom set: a pointer until then (a list holds thousands of fields).
    std::unique_ptr<const std::optional<std::string>> restrict_;
    int32_t anchor_ = 0;
    int32_t caret_ = 0;
    bool focused_ = false;
    bool composing_ = false;
    // Only while the input method composes.
    struct Composition {
        std::string text;
        int32_t cursor = 0;  // units into the composition
    };
    std::unique_ptr<Composition> composition_;
    std::unique_ptr<TextLayout> composingLayout_;
};

}  // namespace platform
