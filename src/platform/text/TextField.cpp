/*
 * Shows, edits and scrolls a box of styled text, leaving the text and its measurements to layout_.
 * A change of the text, its formats or the box goes into layout_ first and then through
 * textChanged(), which refits an auto-sized box, pulls scroll position and selection back into
 * range and asks for a redraw. Text that an input method is still composing never enters layout_:
 * it lives in a second layout rebuilt from the first. Layout coordinates ignore scrolling, so
 * points coming in have scrollOffset() added and boxes going out have it subtracted.
 */
#include "platform/text/TextField.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "platform/core/Utf16.hpp"

namespace platform {

namespace {

// Read in both directions, by autoSize() for the name and by setAutoSize() for the mode.
constexpr std::array<std::pair<TextAutoSize, std::string_view>, 4> AUTO_SIZE_NAMES{{
    {TextAutoSize::None, "none"},
    {TextAutoSize::Left, "left"},
    {TextAutoSize::Center, "center"},
    {TextAutoSize::Right, "right"},
}};

// Unpacks 0xRRGGBB into cairo's 0 to 1 range: 0xFF8000 becomes 1.0, about 0.502 and 0.0.
void setSourceColor(cairo_t* cr, uint32_t rgb, double alpha) {
    cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0,
                          alpha);
}

// An argument left out becomes -1, which resolveRange() takes as "not given".
int32_t indexArgument(const Value& v) { return v.isUndefined() ? -1 : v.toInt32(); }

}  // namespace

const ClassRecord& TextField::staticClass() {
    using T = TextField;
    // Built on the first call and shared by later ones. The setters named here are the ones C++
    // callers use, so reflected writes meet the same checks; the "reflected" variants only convert
    // dynamic values.
    static const ClassRecord& r =
        ClassBuilder<T>("platform::TextField")
            .base<InteractiveObject>()
            .property("text", &T::text, &T::setText)
            .property("length", &T::length)
            .property("defaultTextFormat", &T::defaultTextFormat, &T::setDefaultTextFormat)
            .property("autoSize", &T::autoSize, &T::setAutoSize)
            .property("textWidth", &T::textWidth)
            .property("textHeight", &T::textHeight)
            .property("numLines", &T::numLines)
            .property("wordWrap", &T::wordWrap, &T::setWordWrap)
            .property("multiline", &T::multiline, &T::setMultiline)
            .property("selectable", &T::selectable, &T::setSelectable)
            .property("type", &T::type, &T::setType)
            .property("displayAsPassword", &T::displayAsPassword, &T::setDisplayAsPassword)
            .property("maxChars", &T::maxChars, &T::setMaxChars)
            .property("restrict", &T::reflectedRestrict, &T::setReflectedRestrict)
            .property("embedFonts", &T::embedFonts, &T::setEmbedFonts)
            .property("background", &T::background, &T::setBackground)
            .property("backgroundColor", &T::backgroundColor, &T::setBackgroundColor)
            .property("border", &T::border, &T::setBorder)
            .property("borderColor", &T::borderColor, &T::setBorderColor)
            .property("scrollV", &T::scrollV, &T::setScrollV)
            .property("maxScrollV", &T::maxScrollV)
            .property("bottomScrollV", &T::bottomScrollV)
            .method("appendText", &T::appendText)
            .method("setTextFormat", &T::reflectedSetTextFormat)
            .method("getTextFormat", &T::reflectedGetTextFormat)
            .property("caretIndex", &T::caretIndex)
            .property("selectionBeginIndex", &T::selectionBeginIndex)
            .property("selectionEndIndex", &T::selectionEndIndex)
            .method("setSelection", &T::setSelection)
            .method("replaceSelectedText", &T::replaceSelectedText)
            .method("replaceText", &T::replaceText)
            .defaultConstructor()
            .build();
    return r;
}

// The layout needs the width and the empty style before anything measures it, since a field
// without text still has a line height and a caret.
TextField::TextField() {
    layout_.setBoxWidth(boxWidth_);
    layout_.setEmptyStyle(defaultStyle_);
}

// --- Text and formats ------------------------------------------------------

void TextField::setText(std::string_view text) {
    // Toolkit controls set the same text and format at every redraw; when
    // nothing changes, the caches of the field and its ancestors stay.
    uint64_t before = layout_.generation();
    layout_.setText(text, defaultStyle_);
    if (layout_.generation() != before) textChanged();
}

void TextField::appendText(std::string_view text) {
    size_t end = layout_.content().length();
    layout_.replaceText(end, end, text, defaultStyle_);
    textChanged();
}

// Affects the empty field and text inserted later; characters already there keep their runs.
// textChanged() is still needed, because the height of an empty auto-sized field follows this
// style.
void TextField::setDefaultTextFormat(const std::shared_ptr<TextFormat>& format) {
    if (!format) return;
    TextStyle before = defaultStyle_;
    defaultStyle_.apply(*format);
    if (defaultStyle_ == before) return;
    layout_.setEmptyStyle(defaultStyle_);
    textChanged();
}

// A begin of -1 means the whole text, whatever end is; an end of -1 means the one character at
// begin, so (3, -1) gives {3, 4}. That form throws when begin equals the length, as there is no
// character there, while an explicit empty range at the length is accepted.
std::pair<size_t, size_t> TextField::resolveRange(int32_t begin, int32_t end) const {
    int32_t n = length();
    if (begin == -1) return {0, static_cast<size_t>(n)};
    if (end == -1) end = begin + 1;
    if (begin < 0 || end < begin || end > n)
        throw RangeError("text range " + std::to_string(begin) + ".." + std::to_string(end) + " is out of range");
    return {static_cast<size_t>(begin), static_cast<size_t>(end)};
}

void TextField::setTextFormat(const TextFormat& format, int32_t begin, int32_t end) {
    auto [b, e] = resolveRange(begin, end);
    if (b == e) return;
    layout_.applyFormat(format, b, e);
    textChanged();
}

std::shared_ptr<TextFormat> TextField::getTextFormat(int32_t begin, int32_t end) const {
    auto [b, e] = resolveRange(begin, end);
    // An empty range has no characters to compare, and commonFormat() needs at least one. The
    // character at the position answers instead, or the default format at the end of the text and
    // in an empty field.
    if (b == e) return b < layout_.content().length() ? layout_.content().styleAt(b).toFormat() : defaultTextFormat();
    return layout_.content().commonFormat(b, e);
}

// The common last step of changes to text, format or box. The order matters: the box is fitted
// before the scroll limit is taken from its height, and the selection is clamped before the
// composition layout, which inserts at the selection, is built.
void TextField::textChanged() {
    if (autoSize_ != TextAutoSize::None) {
        if (!wordWrap_) {
            double w = layout_.textWidth() + 2 * TextLayout::GUTTER;
            // Taken before boxWidth_ is overwritten. A box growing from 100 to 120 moves x by -10
            // when centred and by -20 when right-aligned, so it grows to both sides or to the
            // left; in left mode x stays.
            double grow = w - boxWidth_;
            if (autoSize_ == TextAutoSize::Center) setX(x() - grow / 2);
            if (autoSize_ == TextAutoSize::Right) setX(x() - grow);
            boxWidth_ = w;
            layout_.setBoxWidth(w);
        }
        // With word wrap the width is the caller's and only the height follows the text.
        boxHeight_ = layout_.textHeight() + 2 * TextLayout::GUTTER;
    }
    // A text that shrank pulls the scroll position back; the check keeps the
    // common unscrolled field from laying out on every change.
    if (scrollV_ > 1) scrollV_ = scrollV();
    // Shorter text can leave the anchor or the caret past its end.
    clampSelection();
    if (composing_) buildCompositionLayout();
    contentChanged();
}

// With auto-size on and no word wrap, textChanged() replaces the width just set by the one the
// text needs.
void TextField::boxChanged() {
    layout_.setBoxWidth(boxWidth_);
    textChanged();
}

// --- Box -------------------------------------------------------------------

void TextField::setWidth(double v) {
    // The width is given in the parent's scale and the box is kept in the field's own: 200 at a
    // scale of 2 makes a box of 100. Setting it resizes the box and leaves the scale alone. A zero
    // scale has no answer and NaN would spread into the layout, so both are ignored; negative
    // widths become 0.
    double s = std::abs(scaleX());
    if (s == 0 || std::isnan(v)) return;
    boxWidth_ = std::max(v / s, 0.0);
    boxChanged();
}

void TextField::setHeight(double v) {
    double s = std::abs(scaleY());
    if (s == 0 || std::isnan(v)) return;
    // Lasts only while auto-size is off; otherwise textChanged() fits the height to the text
    // again.
    boxHeight_ = std::max(v / s, 0.0);
    boxChanged();
}

std::string TextField::autoSize() const {
    for (const auto& [mode, name] : AUTO_SIZE_NAMES)
        if (mode == autoSize_) return std::string(name);
    return "none";
}

// Takes effect at once through textChanged(). Switching to "none" leaves the box at its last
// fitted size, and an unknown name throws without changing the mode.
void TextField::setAutoSize(std::string_view mode) {
    for (const auto& [m, name] : AUTO_SIZE_NAMES)
        if (name == mode) {
            autoSize_ = m;
            textChanged();
            return;
        }
    throw ArgumentError("unknown auto-size mode \"" + std::string(mode) + "\"");
}

void TextField::setWordWrap(bool v) {
    if (v == wordWrap_) return;
    wordWrap_ = v;
    layout_.setWordWrap(v);
    textChanged();
}

void TextField::setType(std::string_view type) {
    if (type == INPUT) setEditable(true);
    else if (type == DYNAMIC) setEditable(false);
    else throw ArgumentError("unknown text field type \"" + std::string(type) + "\"");
}

void TextField::setEditable(bool v) {
    if (v == editable_) return;
    editable_ = v;
    if (focused_) contentChanged();  // the caret comes or goes
}

void TextField::setDisplayAsPassword(bool v) {
    if (v == password_) return;
    password_ = v;
    // Masked text can have another width, so the fit and the scroll range are worked out again.
    layout_.setMasked(v);
    textChanged();
}

// The reference points into restrict_ and is good until the next setRestrict(). The pattern is
// only kept here: setText(), appendText() and replaceText() put text in without consulting it.
const std::optional<std::string>& TextField::restrict() const {
    static const std::optional<std::string> none;
    return restrict_ ? *restrict_ : none;
}

void TextField::setRestrict(std::optional<std::string> pattern) {
    // Held on the heap, so a field without a pattern carries just a null pointer.
    if (pattern) restrict_ = std::make_unique<const std::optional<std::string>>(std::move(pattern));
    else restrict_.reset();
}

const std::string& TextField::compositionText() const {
    static const std::string none;
    return composition_ ? composition_->text : none;
}

Value TextField::reflectedRestrict() const { return restrict() ? Value(*restrict()) : Value(nullptr); }

// Null and undefined both remove the pattern; reading it back then gives null.
void TextField::setReflectedRestrict(const Value& v) {
    if (v.isNullish()) setRestrict(std::nullopt);
    else setRestrict(v.toString());
}

void TextField::reflectedSetTextFormat(const Value& format, const Value& begin, const Value& end) {
    auto f = format.as<TextFormat>();
    if (!f) throw TypeError("setTextFormat needs a text format");
    setTextFormat(*f, indexArgument(begin), indexArgument(end));
}

std::shared_ptr<TextFormat> TextField::reflectedGetTextFormat(const Value& begin, const Value& end) const {
    return getTextFormat(indexArgument(begin), indexArgument(end));
}

// --- Look ------------------------------------------------------------------

void TextField::setBackground(bool v) {
    if (v == background_) return;
    background_ = v;
    contentChanged();
}

void TextField::setBackgroundColor(uint32_t v) {
    if (v == backgroundColor_) return;
    backgroundColor_ = v;
    // The colour is stored either way, but a redraw is needed only while the background shows.
    if (background_) contentChanged();
}

void TextField::setBorder(bool v) {
    if (v == border_) return;
    border_ = v;
    contentChanged();
}

void TextField::setBorderColor(uint32_t v) {
    if (v == borderColor_) return;
    borderColor_ = v;
    if (border_) contentChanged();
}

// --- Scrolling -------------------------------------------------------------

int32_t TextField::maxScrollV() const {
    size_t n = layout_.numLines();
    const TextLineInfo& last = layout_.line(n - 1);
    double bottom = last.y + last.ascent + last.descent;
    double visible = boxHeight_ - 2 * TextLayout::GUTTER;
    size_t top = n - 1;
    while (top > 0 && bottom - layout_.line(top - 1).y <= visible) --top;
    return static_cast<int32_t>(top + 1);
}

// Clamped at every read, because the limit moves with the text and the box while scrollV_ keeps
// its old value.
int32_t TextField::scrollV() const { return std::clamp(scrollV_, 1, maxScrollV()); }

void TextField::setScrollV(int32_t line) {
    int32_t before = scrollV();
    scrollV_ = std::clamp(line, 1, maxScrollV());
    if (scrollV_ == before) return;
    contentChanged();
    // Sent after the new position is in place, so listeners read the current one, and only when
    // the position really changed.
    dispatchEvent(make<Event>(SCROLL));
}

// The last line that fits completely below the first visible one, 1-based. The first visible line
// counts even if it is taller than the box, so the result is never less than scrollV().
int32_t TextField::bottomScrollV() const {
    size_t first = static_cast<size_t>(scrollV() - 1);
    double top = layout_.line(first).y;
    double visible = boxHeight_ - 2 * TextLayout::GUTTER;
    size_t last = first;
    while (last + 1 < layout_.numLines()) {
        const TextLineInfo& next = layout_.line(last + 1);
        if (next.y + next.ascent + next.descent - top > visible) break;
        ++last;
    }
    return static_cast<int32_t>(last + 1);
}

// How far the layout is shifted up: it puts the first visible line at the top gutter. Subtracting
// it turns a layout y into a field y, adding it does the reverse.
double TextField::scrollOffset() const {
    return layout_.line(static_cast<size_t>(scrollV() - 1)).y - TextLayout::GUTTER;
}

// --- Lines and positions ---------------------------------------------------

void TextField::checkLine(int32_t line) const {
    if (line < 0 || line >= numLines()) throw RangeError("line " + std::to_string(line) + " is out of range");
}

TextLineInfo TextField::getLineMetrics(int32_t line) const {
    checkLine(line);
    // A copy, so that the shift below leaves the layout's own line alone.
    TextLineInfo info = layout_.line(static_cast<size_t>(line));
    info.y -= scrollOffset();
    return info;
}

int32_t TextField::getLineOffset(int32_t line) const {
    checkLine(line);
    return static_cast<int32_t>(layout_.line(static_cast<size_t>(line)).begin);
}

int32_t TextField::getLineLength(int32_t line) const {
    checkLine(line);
    const TextLineInfo& l = layout_.line(static_cast<size_t>(line));
    return static_cast<int32_t>(l.end - l.begin);
}

std::string TextField::getLineText(int32_t line) const {
    checkLine(line);
    const TextLineInfo& l = layout_.line(static_cast<size_t>(line));
    const TextContent& c = layout_.content();
    // Line ends count 16-bit units but substr() needs bytes, hence byteOf() at both ends.
    return c.text().substr(c.byteOf(l.begin), c.byteOf(l.end) - c.byteOf(l.begin));
}

int32_t TextField::getLineIndexOfChar(int32_t index) const {
    // Has to come before the cast, which would turn a negative index into a huge position.
    if (index < 0) return -1;
    return static_cast<int32_t>(layout_.lineIndexOfChar(static_cast<size_t>(index)));
}

int32_t TextField::getLineIndexAtPoint(double x, double y) const {
    (void)x;
    // A line is picked by height alone, so a point beside its text still finds it.
    return static_cast<int32_t>(layout_.lineIndexAt(y + scrollOffset()));
}

int32_t TextField::getCharIndexAtPoint(double x, double y) const {
    return static_cast<int32_t>(layout_.charIndexAt(x, y + scrollOffset()));
}

std::optional<TextBox> TextField::getCharBoundaries(int32_t index) const {
    if (index < 0) return std::nullopt;
    auto box = layout_.charBounds(static_cast<size_t>(index));
    if (box) box->y -= scrollOffset();
    return box;
}

int32_t TextField::caretIndexAtPoint(double x, double y) const {
    return static_cast<int32_t>(layout_.caretIndexAt(x, y + scrollOffset()));
}

TextBox TextField::caretBox(int32_t index) const {
    TextBox box = layout_.caretBox(static_cast<size_t>(std::max(index, 0)));
    box.y -= scrollOffset();
    return box;
}

// --- Caret and selection ----------------------------------------------------

void TextField::clampSelection() {
    anchor_ = std::clamp(anchor_, 0, length());
    caret_ = std::clamp(caret_, 0, length());
}

// The anchor is the end that stays and the caret the one that moves, so the caret may lie before
// the anchor.
void TextField::selectFromAnchor(int32_t anchor, int32_t caret) {
    int32_t a = std::clamp(anchor, 0, length()), c = std::clamp(caret, 0, length());
    if (a == anchor_ && c == caret_) return;
    anchor_ = a, caret_ = c;
    // The composition stands in place of the selection, so its layout is out of date once the
    // selection moves.
    if (composing_) buildCompositionLayout();
    // Selection and caret are drawn only in a focused field.
    if (focused_) contentChanged();
}

void TextField::setSelection(int32_t begin, int32_t end) { selectFromAnchor(begin, end); }

void TextField::replaceText(int32_t begin, int32_t end, std::string_view text) {
    int32_t n = length();
    // begin is clamped first because it is the lower limit for end; an end before begin thus
    // becomes a plain insertion at begin.
    begin = std::clamp(begin, 0, n), end = std::clamp(end, begin, n);
    int32_t inserted = static_cast<int32_t>(utf16Length(text));
    // An end after the range moves with it; one inside it goes after the new text.
    auto follow = [&](int32_t i) { return i >= end ? i + inserted - (end - begin) : i > begin ? begin + inserted : i; };
    // Worked out from the old positions. Replacing [2, 5) by one unit moves a caret at 8 to 6 and
    // one at 4 to 3, while one at 1 stays. Inserting exactly at the caret pushes it behind the new
    // text.
    int32_t anchor = follow(anchor_), caret = follow(caret_);
    layout_.replaceText(static_cast<size_t>(begin), static_cast<size_t>(end), text, defaultStyle_);
    // Set before textChanged(), which clamps them and may build the composition layout from them.
    anchor_ = anchor, caret_ = caret;
    textChanged();
}

void TextField::replaceSelectedText(std::string_view text) {
    int32_t begin = selectionBeginIndex();
    replaceText(begin, selectionEndIndex(), text);
    // replaceText() leaves the new text selected when it replaced a selection, so both ends are
    // put behind it. A composition layout built during that call would have covered the inserted
    // text, hence the rebuild below.
    anchor_ = caret_ = begin + static_cast<int32_t>(utf16Length(text));
    if (composing_) buildCompositionLayout();
}

void TextField::scrollToCaret() {
    TextBox box = layout_.caretBox(static_cast<size_t>(caret_));
    // Asks at the caret's middle, since its top edge lies on the border between two lines.
    long line = layout_.lineIndexAt(box.y + box.height / 2);
    if (line < 0) return;
    int32_t wanted = static_cast<int32_t>(line) + 1;
    int32_t first = scrollV(), last = bottomScrollV();
    if (wanted < first) setScrollV(wanted);
    else if (wanted > last) setScrollV(first + (wanted - last));
}

// --- Focus and composition -----------------------------------------------------

void TextField::setHasFocus(bool v) {
    if (v == focused_) return;
    focused_ = v;
    // Caret and selection appear or vanish with the focus.
    contentChanged();
}

// Takes the input method's unfinished text, with its cursor in code points and a negative cursor
// meaning the end. An empty text ends the composition. The field's own text and selection stay as
// they are throughout.
void TextField::setComposition(std::string_view text, int32_t cursor) {
    if (!composition_) composition_ = std::make_unique<Composition>();
    composition_->text = std::string(text);
    std::u16string units = toUtf16(composition_->text);
    int32_t n = static_cast<int32_t>(units.size());
    if (cursor < 0) {
        composition_->cursor = n;
    } else {
        // Code points to units: a character beyond the first plane takes two.
        int32_t unit = 0;
        // Converts by stepping over whole characters: in "𠀀a" a cursor of 1 lands on unit 2. A
        // cursor beyond the text stops at its end.
        for (int32_t cp = 0; cp < cursor && unit < n; ++cp)
            unit += (units[static_cast<size_t>(unit)] >= 0xD800 && units[static_cast<size_t>(unit)] < 0xDC00) ? 2 : 1;
        composition_->cursor = std::min(unit, n);
    }
    composing_ = !composition_->text.empty();
    if (composing_) {
        buildCompositionLayout();
    } else {
        composition_.reset();
        composingLayout_.reset();
    }
    contentChanged();
}

// There is nothing to undo in the text, as the composition was never part of it.
void TextField::clearComposition() {
    if (!composing_) return;
    composing_ = false;
    composition_.reset();
    composingLayout_.reset();
    contentChanged();
}

// Copies the field's layout and puts the underlined composition in place of the selection. The
// result is a snapshot, so changes to text, box or selection have to call this again. Needs
// composition_ to be set.
void TextField::buildCompositionLayout() {
    auto shown = std::make_unique<TextLayout>();
    shown->setBoxWidth(boxWidth_);
    shown->setWordWrap(wordWrap_);
    shown->setMasked(password_);
    shown->setEmptyStyle(defaultStyle_);
    const TextContent& content = layout_.content();
    shown->setText(content.text(), defaultStyle_);
    size_t begin = 0;
    // Formats go on before the composition is inserted, while the runs' positions still match the
    // copied text.
    for (const StyleRun& run : content.runs()) {
        if (run.end > begin) shown->applyFormat(*run.style.toFormat(), begin, run.end);
        begin = run.end;
    }
    TextStyle underlined = defaultStyle_;
    underlined.underline = true;
    shown->replaceText(static_cast<size_t>(selectionBeginIndex()), static_cast<size_t>(selectionEndIndex()),
                       composition_->text, underlined);
    composingLayout_ = std::move(shown);
}

// --- Drawing ---------------------------------------------------------------

Box TextField::contentBounds(bool withStrokes) const {
    (void)withStrokes;
    // The border is drawn inside the box, so strokes add nothing to the bounds.
    return Box::of(0, 0, boxWidth_, boxHeight_);
}

void TextField::drawBox(cairo_t* cr, double alpha) const {
    if (background_) {
        cairo_rectangle(cr, 0, 0, boxWidth_, boxHeight_);
        setSourceColor(cr, backgroundColor_, alpha);
        cairo_fill(cr);
    }
    if (border_ && boxWidth_ >= 1 && boxHeight_ >= 1) {
        // A line of width 1 centred half a unit inside covers exactly the outermost unit of the
        // box. Below a size of 1 the inset rectangle would turn negative, which the condition
        // rules out.
        cairo_rectangle(cr, 0.5, 0.5, boxWidth_ - 1, boxHeight_ - 1);
        cairo_set_line_width(cr, 1);
        setSourceColor(cr, borderColor_, alpha);
        cairo_stroke(cr);
    }
}

void TextField::drawContent(DrawContext& ctx) const {
    cairo_t* cr = ctx.cr;
    if (ctx.alpha <= 0) return;
    cairo_save(cr);
    drawBox(cr, ctx.alpha);
    cairo_rectangle(cr, 0, 0, boxWidth_, boxHeight_);
    // Set after the box is drawn; it cuts off lines that reach past the edges.
    cairo_clip(cr);
    bool translucent = ctx.alpha < 1;
    // The layout's draw() is given no alpha, so translucent text is collected in a group and
    // painted with the field's alpha as a whole.
    if (translucent) cairo_push_group(cr);
    // Skipped while composing, because the rectangles are measured in layout_, where the selected
    // text is still present.
    if (focused_ && !composing_) drawSelection(cr, ctx.alpha);
    const TextLayout& shown = shownLayout();
    // The scroll position belongs to layout_. A composition that replaces several selected lines
    // can leave fewer lines to show, so the first line is capped.
    shown.draw(cr, std::min(static_cast<size_t>(scrollV() - 1), shown.numLines() - 1), boxHeight_);
    if (focused_ && editable_) drawCaret(cr, ctx.alpha);
    if (translucent) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, ctx.alpha);
    }
    cairo_restore(cr);
}

void TextField::drawSelection(cairo_t* cr, double alpha) const {
    const size_t begin = static_cast<size_t>(selectionBeginIndex()), end = static_cast<size_t>(selectionEndIndex());
    if (begin == end) return;
    const double offset = scrollOffset();
    setSourceColor(cr, SELECTION_COLOR, alpha);
    for (size_t i = 0; i < layout_.numLines(); ++i) {
        const TextLineInfo& line = layout_.line(i);
        // The part of the selection on this line: 3 to 12 over lines [0, 5), [5, 10) and [10, 15)
        // gives 3 to 5, 5 to 10 and 10 to 12. Lines it doesn't touch come out empty and are
        // skipped.
        size_t from = std::max(begin, line.begin), to = std::min(end, line.end);
        if (from >= to) continue;
        double left = layout_.caretBox(from).x;
        auto last = layout_.charBounds(to - 1);
        // A selected line break shows as a little space at the line's end.
        double right = last ? last->x + last->width : line.x + line.width + 4;
        cairo_rectangle(cr, std::min(left, right), line.y - offset, std::abs(right - left),
                        line.ascent + line.descent);
    }
    // The rectangles of all lines gather in one path and are filled together.
    cairo_fill(cr);
}

void TextField::drawCaret(cairo_t* cr, double alpha) const {
    // A selection that isn't empty is shown without a caret; a composition has its own cursor.
    if (!composing_ && anchor_ != caret_) return;
    const TextLayout& shown = shownLayout();
    // The composition begins where the selection did, so its cursor counts from there.
    size_t at = static_cast<size_t>(composing_ ? selectionBeginIndex() + composition_->cursor : caret_);
    TextBox box = shown.caretBox(at);
    // Keeps the caret inside the clip: in a box 100 wide, a caret at 100 is drawn at 99. Rounding
    // down puts it on a whole unit.
    double x = std::floor(std::min(box.x, boxWidth_ - 1));
    setSourceColor(cr, defaultStyle_.color, alpha);
    cairo_rectangle(cr, x, box.y - scrollOffset(), 1, box.height);
    cairo_fill(cr);
}

namespace {
// Calls staticClass() during static initialisation, so the class record is built without waiting
// for a first use.
[[maybe_unused]] const ClassRecord& textFieldRegistered = TextField::staticClass();
}  // namespace

}  // namespace platform
