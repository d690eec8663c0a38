#include "platform/text/TextLayout.hpp"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/core/Runtime.hpp"
#include "platform/core/Utf16.hpp"
#include "platform/text/PangoSetup.hpp"

namespace platform {

namespace {

// A double, so that dividing by it keeps fractions: with 1024 units to a pixel, 512 units come out
// as 0.5.
constexpr double SCALE = PANGO_SCALE;

double toPixels(int pangoUnits) { return pangoUnits / SCALE; }
int toPango(double pixels) { return toPangoUnits(pixels); }

std::string_view trim(std::string_view s) {
    size_t b = s.find_first_not_of(" \t");
    // Blank input must return here, since the subtraction below needs a character to have been
    // found.
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

std::string_view deviceFamily(std::string_view name) {
    if (name == "_sans") return "sans-serif";
    if (name == "_serif") return "serif";
    if (name == "_typewriter") return "monospace";
    return name;
}

// The list takes ownership of the attribute, so one attribute cannot be inserted twice. The range
// is in bytes of the paragraph's own text, end excluded.
void insertAttribute(PangoAttrList* list, PangoAttribute* a, size_t begin, size_t end) {
    a->start_index = static_cast<guint>(begin);
    a->end_index = static_cast<guint>(end);
    pango_attr_list_insert(list, a);
}

void addStyleAttributes(PangoAttrList* list, const TextStyle& s, size_t begin, size_t end) {
    auto add = [&](PangoAttribute* a) { insertAttribute(list, a, begin, end); };
    add(pango_attr_family_new(fontFamilyList(s.font).c_str()));
    add(pango_attr_size_new_absolute(toPango(std::max(s.size, 1.0))));
    add(pango_attr_weight_new(s.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL));
    add(pango_attr_style_new(s.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL));
    if (s.underline) add(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    // Widens 8 bits to 16 so that full stays full: 0xFF * 257 is 0xFFFF, and 0x80 becomes 0x8080.
    auto channel = [&](int shift) { return static_cast<guint16>(((s.color >> shift) & 0xFF) * 257); };
    add(pango_attr_foreground_new(channel(16), channel(8), channel(0)));
    if (s.letterSpacing != 0) add(pango_attr_letter_spacing_new(toPango(s.letterSpacing)));
}

double alignmentOffset(TextAlign align, double freeSpace) {
    // A line wider than the box starts at the left whatever its alignment, so its beginning stays
    // visible. Otherwise, with 40 pixels free, Center gives 20 and Right gives 40; Start and
    // Justify count as left.
    if (freeSpace <= 0) return 0;
    switch (align) {
    case TextAlign::Center: return freeSpace / 2;
    case TextAlign::Right:
    case TextAlign::End: return freeSpace;
    default: return 0;
    }
}

// The units two texts share at their start, whole characters only.
size_t commonPrefixUnits(const TextContent& a, const TextContent& b) {
    const std::string& x = a.text();
    const std::string& y = b.text();
    size_t n = static_cast<size_t>(std::mismatch(x.begin(), x.begin() + std::min(x.size(), y.size()), y.begin()).first -
                                   x.begin());
    while (n > 0 && n < x.size() && (static_cast<unsigned char>(x[n]) & 0xC0) == 0x80) --n;
    return a.unitOf(n);
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig patterns that pango keeps in its font caches for the life of
// the process show up as leaks at exit; they are the libraries' caches, not
// ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

// Splits at commas, trims each name, drops empty ones and maps the device names: "Arial, ,_sans"
// becomes "Arial,sans-serif". The order is kept, since it is the order of preference.
std::string fontFamilyList(std::string_view fontList) {
    std::string out;
    while (true) {
        size_t comma = fontList.find(',');
        std::string_view name = trim(fontList.substr(0, comma));
        if (!name.empty()) {
            if (!out.empty()) out += ',';
            out += deviceFamily(name);
        }
        if (comma == std::string_view::npos) break;
        fontList.remove_prefix(comma + 1);
    }
    return out.empty() ? "sans-serif" : out;
}

struct TextLayout::Paragraph {
    struct Unref {
        void operator()(PangoLayout* l) const { g_object_unref(l); }
    };
    std::unique_ptr<PangoLayout, Unref> layout;
    // What its layout is made from, to make it again once released; for a
    // run's line (see laidOut), the line and what follows it in its layout.
    ParagraphSpan piece;
    size_t styleUnit;  // the unit whose style the layout takes
    // A later piece of a long paragraph with a hanging indent is laid out
    // without it, and its lines are moved right by it here.
    double extraX;
    TextAlign align;
    bool continuation;
    bool runLine;
};

size_t TextLayout::byteBeginOf(const Paragraph& p) const { return displayByte(p.piece.begin); }

// Defined here because Paragraph is complete only in this file, and destroying the paragraphs
// needs the full type.
TextLayout::TextLayout() = default;
TextLayout::~TextLayout() = default;

// --- Content and box -----------------------------------------------------

void TextLayout::invalidate() {
    built_ = false;
    dirtyFrom_ = 0;
    ++generation_;
}

void TextLayout::invalidateFrom(size_t unit) {
    dirtyFrom_ = built_ ? unit : std::min(dirtyFrom_, unit);
    built_ = false;
    ++generation_;
}

void TextLayout::setText(std::string_view text, const TextStyle& style) {
    TextContent next;
    next.assign(text, style);
    if (next == content_) return;
    // A text in one style that keeps the start of the one before (a story
    // that grows, a label set again with a line more) is laid out again
    // only from where the two differ.
    const bool oneStyle = content_.runs().size() == 1 && content_.runs().front().style == style;
    const size_t from = oneStyle ? commonPrefixUnits(content_, next) : 0;
    content_ = std::move(next);
    if (from > 0)
        invalidateFrom(from);
    else
        invalidate();
}

void TextLayout::replaceText(size_t begin, size_t end, std::string_view insert, const TextStyle& style) {
    const size_t from = std::min(begin, content_.length());
    content_.replace(begin, end, insert, style);
    invalidateFrom(from);
}

void TextLayout::applyFormat(const TextFormat& format, size_t begin, size_t end) {
    content_.applyFormat(format, begin, end);
    invalidate();
}

void TextLayout::setEmptyStyle(const TextStyle& style) {
    if (style == emptyStyle_) return;
    emptyStyle_ = style;
    // paragraphStyle falls back on this style only when the content is empty, so a layout with
    // text in it stays valid.
    if (content_.length() == 0) invalidate();
}

void TextLayout::setBoxWidth(double width) {
    if (width == boxWidth_) return;
    boxWidth_ = width;
    // Unwrapped lines keep their breaks and shapes in any box: only their
    // alignment moves, and shaping again would cost a field that sizes
    // itself to its text a second layout at every change.
    if (built_ && !wordWrap_) {
        // The lines' x positions move, so the generation still goes up. The measured text width
        // needs no update, because it is taken from x within the paragraph and not from the
        // alignment shift.
        ++generation_;
        placeLines();
        return;
    }
    invalidate();
}

void TextLayout::setWordWrap(bool wrap) {
    if (wrap == wordWrap_) return;
    wordWrap_ = wrap;
    invalidate();
}

void TextLayout::setMasked(bool masked) {
    if (masked == masked_) return;
    masked_ = masked;
    invalidate();
}

void TextLayout::setShapeLongRunsOnce(bool on) {
    if (on == shapeLongRunsOnce_) return;
    shapeLongRunsOnce_ = on;
    invalidate();
}

// --- Building ------------------------------------------------------------

size_t TextLayout::displayByte(size_t unit) const { return masked_ ? unit : content_.byteOf(unit); }

// Masked text has one byte per 16-bit unit, so both numbers are the same. Unmasked text is UTF-8,
// where they drift apart: after a leading "é", unit 1 is byte 2.
size_t TextLayout::displayUnit(size_t byte) const { return masked_ ? byte : content_.unitOf(byte); }

void TextLayout::ensure() const {
    // lineOf and placeLines do not call this themselves, so their callers must have a built layout
    // first.
    if (!built_) build();
}

void TextLayout::build() const {
    const std::string& text = content_.text();
    // The text itself is shown unless it is masked or holds a NUL byte, at
    // which pango stops (a space keeps every byte offset in place).
    display_.clear();
    if (masked_) {
        for (char16_t c : toUtf16(text))
            display_ += (c == u'\r' || c == u'\n') ? static_cast<char>(c) : MASK_CHARACTER;
    } else if (text.find('\0') != std::string::npos) {
        display_ = text;
        std::replace(display_.begin(), display_.end(), '\0', ' ');
    }
    display_.shrink_to_fit();
    const size_t from = keepLinesBefore(dirtyFrom_);
    std::vector<ParagraphSpan> spans = content_.paragraphs();
    for (size_t i = 0; i < spans.size(); ++i) {
        if (spans[i].breakEnd <= from && i + 1 < spans.size()) continue;
        layOutParagraph(spans[i], std::max(from, spans[i].begin));
    }

    textWidth_ = textHeight_ = 0;
    if (content_.length() > 0) {
        for (const Line& l : lines_) {
            textWidth_ = std::max(textWidth_, l.x + l.info.width);
            textHeight_ += l.info.ascent + l.info.descent + l.info.leading;
        }
        textHeight_ -= lines_.back().info.leading;
    }
    releaseShortLayouts();
    built_ = true;
}

// Wrapping is greedy, so an edit at a unit changes no line before the one
// above the edit's line: those lines and their layouts stay, and the text
// is laid out again from the start of that line on.
size_t TextLayout::keepLinesBefore(size_t unit) const {
    if (unit == 0 || lines_.empty()) {
        paragraphs_.clear();
        lines_.clear();
        return 0;
    }
    const size_t edited = lineIndexOf(unit);
    const size_t keep = edited > 0 ? edited - 1 : 0;
    const size_t restart = lines_[keep].info.begin;
    lines_.resize(keep);
    paragraphs_.resize(keep > 0 ? lines_.back().paragraph + 1 : 0);
    return restart;
}

const TextStyle& TextLayout::paragraphStyle(const ParagraphSpan& span) const {
    // The first unit decides for the whole paragraph; in a paragraph that is only a break, that
    // unit is the break itself.
    if (span.begin < span.breakEnd) return content_.styleAt(span.begin);
    if (span.begin > 0) return content_.styleAt(span.begin - 1);  // after a closing break
    return emptyStyle_;
}

// Pango wraps a paragraph by shaping what is left of it again for each
// line, which costs a long paragraph without break points the square of
// its length. A long wrapped paragraph is therefore given to pango in
// pieces of about PIECE_BYTES: of each piece the lines are kept but the last
// two (the cut may have changed them), and the next piece starts where the
// first line dropped started. Greedy wrapping from a line start gives the
// same lines as pango's over the whole paragraph, at a cost linear in its
// length. Inside a long run of letters and digits, where pango would try
// each break by shaping again, the lines are cut from the run's shape; a
// piece that reaches such a run ends a line's width into it, and only its
// lines that start before the run are kept: what the run holds cannot
// change where they end.
void TextLayout::layOutParagraph(const ParagraphSpan& span, size_t from) const {
    const TextStyle& style = paragraphStyle(span);
    if (span.begin == span.end || !wordWrap_) {
        layOutPiece(style, span.begin, span, span.breakEnd, false, 0);
        return;
    }
    const std::vector<LongRun> runs = longRuns(span, style);
    size_t next = 0;  // the first run that does not end before `begin`
    size_t begin = from;
    size_t pieceBytes = PIECE_BYTES;
    while (true) {
        while (next < runs.size() && runs[next].end <= begin) ++next;
        if (next < runs.size() && runs[next].begin <= begin) {
            const size_t end = addRunLine(runs[next], begin, style);
            if (end != begin) {
                begin = end;
                continue;
            }
            ++next;  // the rest of the run fits a line
        }
        const size_t endByte = displayByte(begin) + pieceBytes;
        size_t end = endByte >= displayByte(span.end) ? span.end : displayUnit(endByte);
        if (next < runs.size() && runs[next].begin < end) {
            const LongRun& run = runs[next];
            end = run.begin + run.shape->firstWiderThan(0, toPango(wrapWidth()));
            const ParagraphSpan piece{begin, end, end == span.end ? span.breakEnd : end};
            begin = layOutPieceBefore(style, span.begin, piece, begin != span.begin, run.begin);
            if (begin == span.breakEnd) return;
            continue;
        }
        const ParagraphSpan piece{begin, end, end == span.end ? span.breakEnd : end};
        const size_t after =
            layOutPiece(style, span.begin, piece, piece.breakEnd, begin != span.begin, end == span.end ? 0 : 2);
        if (end == span.end) return;
        if (after == begin) {
            pieceBytes *= 4;  // fewer than three lines in a piece: take more
            continue;
        }
        begin = after;
    }
}

double TextLayout::wrapWidth() const { return std::max(boxWidth_ - 2 * GUTTER, 0.0); }

// Runs shorter than this many characters are left to pango: it wraps them
// at a small cost, and shaping them here would gain nothing.
constexpr size_t MIN_LONG_RUN = 32;

// The runs of letters and digits (from their first letter) wider than the
// box. A paragraph with an indent or justified, or a run in more than one
// style or with letter spacing, is left to pango.
std::vector<TextLayout::LongRun> TextLayout::longRuns(const ParagraphSpan& span, const TextStyle& style) const {
    std::vector<LongRun> runs;
    if (!shapeLongRunsOnce_ || masked_ || style.indent != 0 || style.align == TextAlign::Justify || wrapWidth() <= 0)
        return runs;
    const std::string& text = shown();
    const size_t endByte = displayByte(span.end);
    size_t byte = displayByte(span.begin);
    while (byte < endByte) {
        if (!UnbrokenRun::isRunCharacter(text[byte])) {
            ++byte;
            continue;
        }
        size_t runEnd = byte;
        while (runEnd < endByte && UnbrokenRun::isRunCharacter(text[runEnd])) ++runEnd;
        while (byte < runEnd && !UnbrokenRun::isLetter(text[byte])) ++byte;
        if (runEnd - byte >= MIN_LONG_RUN) {
            const size_t begin = displayUnit(byte), end = displayUnit(runEnd);
            if (auto shape = shapeRun(begin, end, wrapWidth())) runs.push_back({begin, end, std::move(shape)});
        }
        byte = runEnd;
    }
    return runs;
}

// A run in one style without letter spacing that is wider than the box.
std::shared_ptr<const UnbrokenRun> TextLayout::shapeRun(size_t begin, size_t end, double available) const {
    const TextStyle& style = content_.styleAt(begin);
    size_t runBegin = 0;
    for (const StyleRun& r : content_.runs()) {
        if (r.end > begin) {
            if (r.end < end || runBegin > begin) return nullptr;
            break;
        }
        runBegin = r.end;
    }
    // No character is narrower than a fifth of the size: a run that cannot
    // fill the box is not shaped.
    if (style.letterSpacing != 0 || static_cast<double>(end - begin) * std::max(style.size, 1.0) / 5 <= available)
        return nullptr;
    auto shape = UnbrokenRun::shape(std::string_view(shown()).substr(displayByte(begin), end - begin), style);
    if (!shape || shape->width(0, shape->length()) <= toPango(available)) return nullptr;
    return shape;
}

size_t TextLayout::addRunLine(const LongRun& run, size_t begin, const TextStyle& style) const {
    const UnbrokenRun& shape = *run.shape;
    const int64_t available = toPango(wrapWidth());
    const size_t from = begin - run.begin;
    if (shape.width(from, shape.length()) <= available) return begin;
    const size_t end = shape.lineEnd(from, available);
    if (end >= shape.length()) return begin;
    // Its own layout, when made, needs more than fits so pango breaks it.
    const size_t layoutEnd = run.begin + shape.firstWiderThan(from, available);
    paragraphs_.push_back({nullptr, {begin, layoutEnd, layoutEnd}, begin, 0, style.align, true, true});
    TextLineInfo info{};
    info.begin = begin;
    info.end = run.begin + end;
    info.y = lines_.empty() ? GUTTER : lines_.back().info.y + lines_.back().info.height();
    info.width = static_cast<double>(shape.lineWidth(from, end)) / SCALE;
    info.ascent = shape.ascent();
    info.descent = shape.descent();
    info.leading = style.leading;
    lines_.push_back({info, nullptr, paragraphs_.size() - 1, 0, 0});
    placeLines(lines_.size() - 1);
    return info.end;
}

size_t TextLayout::layOutPieceBefore(const TextStyle& style, size_t styleUnit, const ParagraphSpan& piece,
                                     bool continuation, size_t runBegin) const {
    const size_t first = lines_.size();
    layOutPiece(style, styleUnit, piece, piece.breakEnd, continuation, 0);
    size_t keep = first + 1;  // the first line starts at the piece's start, before the run
    while (keep < lines_.size() && lines_[keep].info.begin < runBegin) ++keep;
    const size_t next = keep < lines_.size() ? lines_[keep].info.begin : piece.breakEnd;
    lines_.resize(keep);
    return next;
}

// A run's line is laid out alone: its characters and as many after them as
// make more than fits, which pango breaks where the line ends, drawing the
// hyphen as it draws it in the whole paragraph.
// A released paragraph's layout is made again as it was, and its lines
// take their pango lines from it.
const TextLayout::Line& TextLayout::laidOut(size_t index) const {
    Line& l = lines_[index];
    if (l.pango) return l;
    Paragraph& p = paragraphs_[l.paragraph];
    if (p.runLine) {
        p.layout.reset(paragraphLayout(content_.styleAt(l.info.begin), p.piece, true));
        l.pango = pango_layout_get_line_readonly(p.layout.get(), 0);
        return l;
    }
    p.layout.reset(paragraphLayout(content_.styleAt(p.styleUnit), p.piece, p.continuation));
    size_t first = index;
    while (first > 0 && lines_[first - 1].paragraph == l.paragraph) --first;
    PangoLayoutIter* iter = pango_layout_get_iter(p.layout.get());
    for (size_t i = first; i < lines_.size() && lines_[i].paragraph == l.paragraph; ++i) {
        lines_[i].pango = pango_layout_iter_get_line_readonly(iter);
        if (!pango_layout_iter_next_line(iter)) break;
    }
    pango_layout_iter_free(iter);
    return l;
}

// A short text (a label, a list's cell) keeps no pango layout once it is
// measured: thousands are measured and few are drawn, and what is drawn or
// asked about is laid out again. Empty paragraphs share their layouts.
void TextLayout::releaseShortLayouts() const {
    if (shown().size() > KEEP_LAYOUTS_FROM) return;
    for (Line& l : lines_) {
        Paragraph& p = paragraphs_[l.paragraph];
        if (p.runLine || p.piece.begin == p.piece.end) continue;
        l.pango = nullptr;
        p.layout.reset();
    }
}

size_t TextLayout::layOutPiece(const TextStyle& style, size_t styleUnit, const ParagraphSpan& piece,
                               size_t lastLineEnd, bool continuation, size_t dropLines) const {
    // Only the paragraph's first line takes a positive indent; a negative
    // one indents every later line.
    const double extraX = continuation ? std::max(-style.indent, 0.0) : 0;
    PangoLayout* layout = piece.begin == piece.end ? emptyParagraph(style) : paragraphLayout(style, piece, continuation);
    paragraphs_.push_back({std::unique_ptr<PangoLayout, Paragraph::Unref>(layout), piece, styleUnit, extraX,
                           style.align, continuation, false});
    const size_t first = lines_.size();
    addLines(paragraphs_.size() - 1, lastLineEnd, style);
    const size_t made = lines_.size() - first;
    if (dropLines == 0) return piece.breakEnd;
    if (made <= dropLines) {
        lines_.resize(first);
        paragraphs_.pop_back();
        return piece.begin;
    }
    const size_t next = lines_[lines_.size() - dropLines].info.begin;
    lines_.resize(lines_.size() - dropLines);
    return next;
}

PangoLayout* TextLayout::paragraphLayout(const TextStyle& style, const ParagraphSpan& span, bool continuation) const {
    const size_t byteBegin = displayByte(span.begin);
    const size_t byteEnd = displayByte(span.end);
    PangoLayout* layout = pango_layout_new(textContext());
    pango_layout_set_text(layout, shown().data() + byteBegin, static_cast<int>(byteEnd - byteBegin));
    PangoFontDescription* font = describeFont(style);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);

    PangoAttrList* attrs = pango_attr_list_new();
    size_t runBegin = 0;
    for (const StyleRun& run : content_.runs()) {
        if (run.end <= span.begin) {
            runBegin = run.end;
            continue;
        }
        if (runBegin >= span.end) break;
        size_t b = std::max(runBegin, span.begin), e = std::min(run.end, span.end);
        if (b < e) addStyleAttributes(attrs, run.style, displayByte(b) - byteBegin, displayByte(e) - byteBegin);
        runBegin = run.end;
    }
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);

    const double hanging = continuation ? std::max(-style.indent, 0.0) : 0;
    if (wordWrap_) {
        pango_layout_set_width(layout, toPango(std::max(boxWidth_ - 2 * GUTTER - hanging, 0.0)));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_justify(layout, style.align == TextAlign::Justify);
    }
    pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
    pango_layout_set_indent(layout, continuation ? 0 : toPango(style.indent));
    return layout;
}

namespace {
// The current runtime's shared layouts of empty paragraphs (see below).
struct EmptyParagraphLayouts {
    static constexpr size_t KEPT = 16;
    struct Kept {
        TextStyle style;
        bool wrap;
        double width;
        PangoLayout* layout;
    };
    std::vector<Kept> kept;

    EmptyParagraphLayouts() = default;
    EmptyParagraphLayouts(const EmptyParagraphLayouts&) = delete;
    EmptyParagraphLayouts& operator=(const EmptyParagraphLayouts&) = delete;
    ~EmptyParagraphLayouts() {
        for (const Kept& k : kept) g_object_unref(k.layout);
    }
};
}  // namespace

// Every new label and input is laid out empty first, and an empty
// paragraph's layout depends only on its style and box: those are made once
// and shared (a layout is never changed once made).
PangoLayout* TextLayout::emptyParagraph(const TextStyle& style) const {
    auto& kept = Runtime::current().service<EmptyParagraphLayouts>().kept;
    const double width = wordWrap_ ? boxWidth_ : 0;
    for (const EmptyParagraphLayouts::Kept& k : kept)
        if (k.wrap == wordWrap_ && k.width == width && k.style == style) return PANGO_LAYOUT(g_object_ref(k.layout));
    PangoLayout* layout = paragraphLayout(style, ParagraphSpan{0, 0, 0}, false);
    if (kept.size() == EmptyParagraphLayouts::KEPT) {
        g_object_unref(kept.front().layout);
        kept.erase(kept.begin());
    }
    kept.push_back({style, wordWrap_, width, PANGO_LAYOUT(g_object_ref(layout))});
    return layout;
}

size_t TextLayout::sharedEmptyLayouts() { return Runtime::current().service<EmptyParagraphLayouts>().kept.size(); }

void TextLayout::addLines(size_t paragraph, size_t lastLineEnd, const TextStyle& style) const {
    PangoLayout* layout = paragraphs_[paragraph].layout.get();
    size_t byteBegin = byteBeginOf(paragraphs_[paragraph]);
    double top = lines_.empty() ? GUTTER : lines_.back().info.y + lines_.back().info.height();
    const size_t first = lines_.size();

    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        PangoLayoutLine* pl = pango_layout_iter_get_line_readonly(iter);
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        double baseline = toPixels(pango_layout_iter_get_baseline(iter));
        TextLineInfo info{};
        info.begin = displayUnit(byteBegin + static_cast<size_t>(pl->start_index));
        info.end = displayUnit(byteBegin + static_cast<size_t>(pl->start_index + pl->length));
        info.y = top;
        info.width = toPixels(logical.width);
        info.ascent = baseline - toPixels(logical.y);
        info.descent = toPixels(logical.y + logical.height) - baseline;
        info.leading = style.leading;
        if (pango_layout_iter_at_last_line(iter)) info.end = lastLineEnd;
        lines_.push_back({info, pl, paragraph, toPixels(logical.x), 0});
        top += info.height();
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    placeLines(first);
}

// Aligns each line in the box, from its paragraph's alignment.
void TextLayout::placeLines(size_t from) const {
    const double available = boxWidth_ - 2 * GUTTER;
    for (size_t i = from; i < lines_.size(); ++i) {
        Line& l = lines_[i];
        const Paragraph& p = paragraphs_[l.paragraph];
        l.shift = GUTTER + p.extraX + alignmentOffset(p.align, available - p.extraX - l.x - l.info.width);
        l.info.x = l.shift + l.x;
    }
}

// --- Measures ------------------------------------------------------------

double TextLayout::textWidth() const {
    ensure();
    return textWidth_;
}

double TextLayout::textHeight() const {
    ensure();
    return textHeight_;
}

size_t TextLayout::numLines() const {
    ensure();
    return lines_.size();
}

// The reference points into lines_, so it must not be kept across a change to the text or the box.
const TextLineInfo& TextLayout::line(size_t index) const {
    ensure();
    if (index >= lines_.size()) throw RangeError("line index " + std::to_string(index) + " is out of range");
    return lines_[index].info;
}

// --- Positions -----------------------------------------------------------

size_t TextLayout::lineIndexOf(size_t unit) const {
    auto it = std::upper_bound(lines_.begin(), lines_.end(), unit,
                               [](size_t u, const Line& l) { return u < l.info.begin; });
    return it == lines_.begin() ? 0 : static_cast<size_t>(it - 1 - lines_.begin());
}

long TextLayout::lineIndexOfChar(size_t unit) const {
    ensure();
    if (unit >= content_.length()) return -1;
    return static_cast<long>(lineIndexOf(unit));
}

std::optional<TextBox> TextLayout::charBounds(size_t unit) const {
    ensure();
    if (unit >= content_.length()) return std::nullopt;
    char c = shown()[displayByte(unit)];
    if (c == '\r' || c == '\n') return std::nullopt;
    const Line& l = lineOf(unit);
    const Paragraph& p = paragraphs_[l.paragraph];
    PangoRectangle pos;
    pango_layout_index_to_pos(p.layout.get(), static_cast<int>(displayByte(unit) - byteBeginOf(p)), &pos);
    return TextBox{l.shift + toPixels(pos.x), l.info.y, toPixels(pos.width), l.info.ascent + l.info.descent};
}

TextBox TextLayout::caretBox(size_t unit) const {
    ensure();
    unit = std::min(unit, content_.length());
    const Line& l = lineOf(unit);
    const Paragraph& p = paragraphs_[l.paragraph];
    size_t lineEnd = byteBeginOf(p) + static_cast<size_t>(l.pango->start_index + l.pango->length);
    size_t byte = std::min(displayByte(unit), lineEnd);
    int lineNo = 0, xPos = 0;
    pango_layout_index_to_line_x(p.layout.get(), static_cast<int>(byte - byteBeginOf(p)), FALSE, &lineNo, &xPos);
    return TextBox{l.info.x + toPixels(xPos), l.info.y, 0, l.info.ascent + l.info.descent};
}

long TextLayout::lineIndexAt(double y) const {
    ensure();
    for (size_t i = 0; i < lines_.size(); ++i) {
        const TextLineInfo& l = lines_[i].info;
        // The bottom edge is excluded, so a y on the border of two lines belongs to the lower one.
        // Lines stand where they were laid out, without scrolling.
        if (y >= l.y && y < l.y + l.height()) return static_cast<long>(i);
    }
    return -1;
}

size_t TextLayout::nearestLine(double y) const {
    long i = lineIndexAt(y);
    if (i >= 0) return static_cast<size_t>(i);
    // lineIndexAt has already built the layout, so the lines can be read here.
    return y < lines_.front().info.y ? 0 : lines_.size() - 1;
}

long TextLayout::charIndexAt(double x, double y) const {
    long li = lineIndexAt(y);
    if (li < 0) return -1;
    const Line& l = laidOut(static_cast<size_t>(li));
    int index = 0, trailing = 0;
    if (!pango_layout_line_x_to_index(l.pango, toPango(x - l.info.x), &index, &trailing)) return -1;
    size_t unit = displayUnit(byteBeginOf(paragraphs_[l.paragraph]) + static_cast<size_t>(index));
    if (unit >= content_.length()) return -1;
    char c = shown()[displayByte(unit)];
    return (c == '\r' || c == '\n') ? -1 : static_cast<long>(unit);
}

size_t TextLayout::caretIndexAt(double x, double y) const {
    ensure();
    const Line& l = laidOut(nearestLine(y));
    const Paragraph& p = paragraphs_[l.paragraph];
    int index = 0, trailing = 0;
    pango_layout_line_x_to_index(l.pango, toPango(x - l.info.x), &index, &trailing);
    const char* start = shown().data() + byteBeginOf(p);
    const char* at = g_utf8_offset_to_pointer(start + index, trailing);
    size_t lineEnd = byteBeginOf(p) + static_cast<size_t>(l.pango->start_index + l.pango->length);
    size_t byte = std::min(static_cast<size_t>(at - shown().data()), lineEnd);
    return displayUnit(byte);
}

std::string TextLayout::fontFamilyAt(size_t unit) const {
    ensure();
    if (unit >= content_.length()) return {};
    const Line& l = lineOf(unit);
    int index = static_cast<int>(displayByte(unit) - byteBeginOf(paragraphs_[l.paragraph]));
    for (GSList* r = l.pango->runs; r; r = r->next) {
        PangoItem* item = static_cast<PangoGlyphItem*>(r->data)->item;
        if (index < item->offset || index >= item->offset + item->length) continue;
        PangoFontDescription* d = pango_font_describe(item->analysis.font);
        std::string family = pango_font_description_get_family(d);
        pango_font_description_free(d);
        return family;
    }
    return {};
}

// --- Drawing -------------------------------------------------------------

// Only the lines inside the clip are drawn (and laid out, for a run's
// lines): a field sized to a long text is mostly outside what shows.
void TextLayout::draw(cairo_t* cr, size_t firstLine, double bottom) const {
    ensure();
    if (firstLine >= lines_.size() || content_.length() == 0) return;
    double clipTop = 0, clipBottom = 0, left = 0, right = 0;
    cairo_clip_extents(cr, &left, &clipTop, &right, &clipBottom);
    const double offset = lines_[firstLine].info.y - GUTTER;
    bottom = std::min(bottom, clipBottom);
    auto it = std::partition_point(lines_.begin() + static_cast<long>(firstLine), lines_.end(), [&](const Line& l) {
        return l.info.y - offset + l.info.ascent + l.info.descent < clipTop;
    });
    for (size_t i = static_cast<size_t>(it - lines_.begin()); i < lines_.size(); ++i) {
        const TextLineInfo& l = lines_[i].info;
        double top = l.y - offset;
        if (top >= bottom) break;
        cairo_move_to(cr, l.x, top + l.ascent);
        pango_cairo_show_layout_line(cr, laidOut(i).pango);
    }
}

}  // namespace platform
