#pragma once
// The layout engine behind text fields: styled text laid out with pango in
// the coordinates of a field box.
//
// Each paragraph is one pango layout, so alignment, indent and leading can
// differ per paragraph; lines are stacked here. The first line's top-left
// lies at the 2-pixel gutter (2, 2); wrapping and alignment use the box
// width less both gutters. Everything is laid out lazily and kept until the
// text, a style or the box changes, so drawing an unchanged field costs only
// the glyph drawing; after an edit (or a text that keeps the old one's
// start) only the lines from the one above the change on are laid out again.
// Long wrapped paragraphs go to pango in pieces, so wrapping stays linear;
// the lines inside a long run of letters and digits (see UnbrokenRun) are
// cut here, and get a pango layout of their own only when drawn or asked
// about.
//
// Indices count 16-bit units of the text, as TextContent does.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/TextContent.hpp"
#include "platform/text/UnbrokenRun.hpp"

typedef struct _cairo cairo_t;
typedef struct _PangoLayout PangoLayout;
typedef struct _PangoLayoutLine PangoLayoutLine;

namespace platform {

struct TextLineInfo {
    size_t begin;  // first unit
    size_t end;    // one past the last unit, a closing line break included
    double x;      // left of the line in the box, alignment applied
    double y;      // top of the line in the box, with no scrolling
    double width;
    double ascent;
    double descent;
    double leading;  // space below the line
    double height() const { return ascent + descent + leading; }
};

struct TextBox {
    double x, y, width, height;
};

// The pango family list for a font list: names trimmed, the runtime's
// device names "_sans", "_serif" and "_typewriter" mapped to fontconfig's
// generic families; an empty list gives "sans-serif".
std::string fontFamilyList(std::string_view fontList);

class TextLayout {
public:
    static constexpr double GUTTER = 2;
    static constexpr char MASK_CHARACTER = '*';

    TextLayout();
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // How many layouts of empty paragraphs the current runtime shares
    // between fields (each style and box laid out once).
    static size_t sharedEmptyLayouts();

    // --- Content --------------------------------------------------------
    const TextContent& content() const { return content_; }
    void setText(std::string_view text, const TextStyle& style);
    void replaceText(size_t begin, size_t end, std::string_view insert, const TextStyle& style);
    void applyFormat(const TextFormat& format, size_t begin, size_t end);
    // The style that gives an empty text its one line.
    void setEmptyStyle(const TextStyle& style);

    // --- Box ------------------------------------------------------------
    void setBoxWidth(double width);
    void setWordWrap(bool wrap);
    // Shows one mask character per 16-bit unit; line breaks stay.
    void setMasked(bool masked);
    // On by default: lines inside a long run of letters and digits are cut
    // from one shaping of the run. Off, pango wraps them itself (slowly);
    // the lines are the same.
    void setShapeLongRunsOnce(bool on);
    double boxWidth() const { return boxWidth_; }

    // Changes whenever the layout has to be redone; caches key on it.
    uint64_t generation() const { return generation_; }

    // --- Measures -------------------------------------------------------
    // The widest line, and the lines' heights with the leading between
    // them; both 0 for an empty text.
    double textWidth() const;
    double textHeight() const;
    // At least 1: an empty text has one empty line.
    size_t numLines() const;
    const TextLineInfo& line(size_t index) const;

    // --- Positions (box coordinates, no scrolling) ----------------------
    // The box of one character; none past the end or for a line break.
    std::optional<TextBox> charBounds(size_t unit) const;
    // Where a caret before the unit stands (0 ≤ unit ≤ length), as high as its line.
    TextBox caretBox(size_t unit) const;
    // The character under a point, or -1.
    long charIndexAt(double x, double y) const;
    // The caret position nearest to a point.
    size_t caretIndexAt(double x, double y) const;
    // The line under a point's y, or -1.
    long lineIndexAt(double y) const;
    // The line holding a unit (< length), or -1.
    long lineIndexOfChar(size_t unit) const;
    // The family of the font that renders the character at a unit.
    std::string fontFamilyAt(size_t unit) const;

    // --- Drawing --------------------------------------------------------
    // Draws the lines from `firstLine` on, moved up so that it sits at the
    // gutter, until a line would start below `bottom`; lines outside the
    // cairo clip are skipped. The caller clips.
    void draw(cairo_t* cr, size_t firstLine, double bottom) const;

private:
    struct Paragraph;
    struct Line {
        TextLineInfo info;
        PangoLayoutLine* pango;  // none for a run's line not yet laid out (laidOut)
        size_t paragraph;
        double x;      // in the paragraph's layout
        double shift;  // box x of the paragraph layout's x = 0
    };

    void invalidate();
    // Only the text from the unit on has changed.
    void invalidateFrom(size_t unit);
    void ensure() const;
    void build() const;
    // A wrapped paragraph goes to pango in pieces of about this size.
    static constexpr size_t PIECE_BYTES = 1024;
    // Lays out the paragraph from a line start `from` on.
    void layOutParagraph(const ParagraphSpan& span, size_t from) const;
    // Drops the lines that an edit at the unit may change; gives the unit
    // the layout starts again at.
    size_t keepLinesBefore(size_t unit) const;
    // Lays out one piece of a paragraph and keeps its lines but the last
    // `dropLines`; gives the unit the next piece starts at (the piece's
    // begin when it made no more lines than it drops).
    size_t layOutPiece(const TextStyle& style, size_t styleUnit, const ParagraphSpan& piece, size_t lastLineEnd,
                       bool continuation, size_t dropLines) const;
    // A long run of letters and digits in the displayed text (units).
    struct LongRun {
        size_t begin, end;
        std::shared_ptr<const UnbrokenRun> shape;
    };
    std::vector<LongRun> longRuns(const ParagraphSpan& span, const TextStyle& style) const;
    std::shared_ptr<const UnbrokenRun> shapeRun(size_t begin, size_t end, double available) const;
    // Adds the line of a long run that starts at `begin` and gives its end;
    // gives `begin` when the rest of the run fits in a line, for pango.
    size_t addRunLine(const LongRun& run, size_t begin, const TextStyle& style) const;
    // Lays out a piece that ends inside a long run starting at `runBegin`
    // and keeps the lines that start before it; gives where the first line
    // dropped started.
    size_t layOutPieceBefore(const TextStyle& style, size_t styleUnit, const ParagraphSpan& piece, bool continuation,
                             size_t runBegin) const;
    // Texts of fewer bytes drop their pango layouts once measured.
    static constexpr size_t KEEP_LAYOUTS_FROM = 256;
    void releaseShortLayouts() const;
    // The line, with its pango line made if it has none yet.
    const Line& laidOut(size_t index) const;
    double wrapWidth() const;
    PangoLayout* paragraphLayout(const TextStyle& style, const ParagraphSpan& span, bool continuation) const;
    PangoLayout* emptyParagraph(const TextStyle& style) const;
    void addLines(size_t paragraph, size_t lastLineEnd, const TextStyle& style) const;
    void placeLines(size_t from = 0) const;
    const TextStyle& paragraphStyle(const ParagraphSpan& span) const;
    size_t displayByte(size_t unit) const;
    // Where a paragraph's layout starts in the displayed text.
    size_t byteBeginOf(const Paragraph& p) const;
    size_t displayUnit(size_t byte) const;
    size_t lineIndexOf(size_t unit) const;
    const Line& lineOf(size_t unit) const { return laidOut(lineIndexOf(unit)); }
    // Clamped to the existing lines.
    size_t nearestLine(double y) const;

    TextContent content_;
    TextStyle emptyStyle_;
    double boxWidth_ = 100;
    bool wordWrap_ = false;
    bool masked_ = false;
    bool shapeLongRunsOnce_ = true;
    uint64_t generation_ = 1;

    // The layout, built on demand.
    mutable bool built_ = false;
    // While not built: the first unit that changed since the last build.
    mutable size_t dirtyFrom_ = 0;
    // The text as pango gets it when it is not the content's text.
    mutable std::string display_;
    const std::string& shown() const { return masked_ || !display_.empty() ? display_ : content_.text(); }
    mutable std::vector<Paragraph> paragraphs_;
    mutable std::vector<Line> lines_;
    mutable double textWidth_ = 0;
    mutable double textHeight_ = 0;
};

}  // namespace platform
