/*
 * Keeps a text as UTF-8 together with its style runs and a table from 16-bit units to byte
 * offsets, and changes the three in step. A replacement works out new runs and text, then rebuilds
 * the table; a format change splits the runs at the range's ends, alters those between and merges
 * equal neighbours again. Between edits the runs tile the text exactly, the empty text has none,
 * and the characters of a paragraph agree in their paragraph attributes.
 */
#include "platform/text/TextContent.hpp"

#include <algorithm>
#include <optional>

#include "platform/core/Utf16.hpp"
#include "platform/core/Utf8.hpp"

namespace platform {

namespace {

void copyParagraph(TextStyle& to, const TextStyle& from) {
    to.align = from.align;
    to.leading = from.leading;
    to.indent = from.indent;
}

}  // namespace

// The closing entry holds the text's size, so the table has one entry more than the text has
// units; length() and byteOf() count on it. For "a𠀀" it is 0, 1, 1, 5.
void TextContent::rebuildUnits() {
    unitByte_.clear();
    for (size_t b = 0; b < text_.size();) {
        const Utf8Step step = decodeUtf8(text_, b);
        unitByte_.push_back(static_cast<uint32_t>(b));
        if (step.codePoint >= 0x10000) unitByte_.push_back(static_cast<uint32_t>(b));  // a surrogate pair
        b += step.length;
    }
    unitByte_.push_back(static_cast<uint32_t>(text_.size()));
}

size_t TextContent::unitOf(size_t byte) const {
    // Both units of a surrogate pair share an offset and the search yields the first; a byte
    // inside a character yields the next character's unit.
    auto it = std::lower_bound(unitByte_.begin(), unitByte_.end(), static_cast<uint32_t>(byte));
    return static_cast<size_t>(it - unitByte_.begin());
}

void TextContent::assign(std::string_view text, const TextStyle& style) {
    text_ = toUtf8(toUtf16(text));
    rebuildUnits();
    runs_.clear();
    if (length() > 0) runs_.push_back({length(), style});
}

void TextContent::replace(size_t begin, size_t end, std::string_view insert, const TextStyle& style) {
    end = std::min(end, length());
    begin = std::min(begin, end);
    TextStyle inserted = style;
    // Looked up before the runs change, because the result points into them.
    if (const TextStyle* n = paragraphNeighbour(begin, end)) copyParagraph(inserted, *n);

    std::u16string units = toUtf16(text_);
    std::u16string added = toUtf16(insert);
    units.replace(begin, end - begin, added);

    // Old runs are cut at begin, and those reaching past end are shifted behind the insertion.
    // With runs ending at 5 and 10, replacing [3, 7) by two units gives the ends 3, 5 and 8.
    std::vector<StyleRun> runs;
    size_t from = 0;
    for (const StyleRun& r : runs_) {
        if (from < begin) runs.push_back({std::min(r.end, begin), r.style});
        from = r.end;
    }
    if (!added.empty()) runs.push_back({begin + added.size(), inserted});
    for (const StyleRun& r : runs_)
        if (r.end > end) runs.push_back({r.end - end + begin + added.size(), r.style});
    runs_ = std::move(runs);
    text_ = toUtf8(units);
    rebuildUnits();
    coalesce();
    // Deleting a break joins two paragraphs, so the second part has to take the attributes of the
    // first.
    alignParagraphAttributes();
}

const TextStyle* TextContent::paragraphNeighbour(size_t begin, size_t end) const {
    if (begin > 0 && !isBreak(begin - 1)) return &styleAt(begin - 1);
    if (end < length()) return &styleAt(end);
    return nullptr;
}

void TextContent::applyFormat(const TextFormat& format, size_t begin, size_t end) {
    end = std::min(end, length());
    if (begin >= end) return;
    forEachRunIn(begin, end, [&](TextStyle& s) { s.applyCharacter(format); });
    if (hasParagraphAttributes(format)) {
        size_t first = paragraphAt(begin).begin;
        size_t last = paragraphAt(end - 1).breakEnd;
        forEachRunIn(first, last, [&](TextStyle& s) { s.applyParagraph(format); });
    }
    coalesce();
}

std::shared_ptr<TextFormat> TextContent::commonFormat(size_t begin, size_t end) const {
    end = std::min(end, length());
    auto common = styleAt(begin).toFormat();
    for (size_t i = runIndexAt(begin); i < runs_.size() && runBegin(i) < end; ++i)
        common->keepCommon(*runs_[i].style.toFormat());
    return common;
}

const TextStyle& TextContent::styleAt(size_t unit) const { return runs_[runIndexAt(unit)].style; }

// Needs at least one run: with none, size() - 1 would wrap around. A unit equal to length() gives
// the last run.
size_t TextContent::runIndexAt(size_t unit) const {
    auto it = std::upper_bound(runs_.begin(), runs_.end(), unit,
                               [](size_t u, const StyleRun& r) { return u < r.end; });
    size_t i = static_cast<size_t>(it - runs_.begin());
    return std::min(i, runs_.size() - 1);
}

bool TextContent::isBreak(size_t unit) const {
    char c = text_[byteOf(unit)];
    return c == '\r' || c == '\n';
}

// A text ending in a break has an empty last paragraph, and the empty text has one paragraph.
// "a\r\nb" gives {0, 1, 3} and {3, 4, 4}.
std::vector<ParagraphSpan> TextContent::paragraphs() const {
    std::vector<ParagraphSpan> out;
    size_t begin = 0;
    for (size_t b = 0; b < text_.size(); ++b) {
        char c = text_[b];
        if (c != '\r' && c != '\n') continue;
        size_t breakBytes = (c == '\r' && b + 1 < text_.size() && text_[b + 1] == '\n') ? 2 : 1;
        size_t unit = unitOf(b);
        out.push_back({begin, unit, unit + breakBytes});
        begin = unit + breakBytes;
        b += breakBytes - 1;
    }
    out.push_back({begin, length(), length()});
    return out;
}

ParagraphSpan TextContent::paragraphAt(size_t unit) const {
    std::vector<ParagraphSpan> all = paragraphs();
    for (const ParagraphSpan& p : all)
        if (unit < p.breakEnd) return p;
    return all.back();
}

void TextContent::splitAt(size_t unit) {
    if (unit == 0 || unit >= length()) return;
    size_t i = runIndexAt(unit);
    if (runBegin(i) == unit) return;
    // Both halves keep the style; the old run now begins at unit, since a run begins where the one
    // before it ends.
    StyleRun head{unit, runs_[i].style};
    runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(i), head);
}

void TextContent::forEachRunIn(size_t begin, size_t end, const std::function<void(TextStyle&)>& visit) {
    splitAt(begin);
    splitAt(end);
    for (size_t i = 0; i < runs_.size(); ++i)
        if (runBegin(i) >= begin && runs_[i].end <= end) visit(runs_[i].style);
}

void TextContent::coalesce() {
    std::vector<StyleRun> merged;
    for (StyleRun& r : runs_) {
        if (!merged.empty() && merged.back().style == r.style) merged.back().end = r.end;
        else merged.push_back(std::move(r));
    }
    runs_ = std::move(merged);
}

void TextContent::alignParagraphAttributes() {
    if (runs_.empty()) return;
    for (const ParagraphSpan& p : paragraphs()) {
        if (p.begin >= p.breakEnd) continue;
        // A copy, since splitting inserts into runs_ and could leave a reference dangling.
        TextStyle first = styleAt(p.begin);
        forEachRunIn(p.begin, p.breakEnd, [&](TextStyle& s) { copyParagraph(s, first); });
    }
    coalesce();
}

}  // namespace platform
