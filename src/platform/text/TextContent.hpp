#pragma once
// The text of a field with the resolved style of every character.
//
// Positions count 16-bit units, as the field's indices, lengths and limits
// do; the text itself is stored as UTF-8 and the layout reaches it through
// byteOf/unitOf. Styles are kept as runs that tile the text.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/TextFormat.hpp"

namespace platform {

struct StyleRun {
    size_t end;  // the run covers [previous run's end, end)
    TextStyle style;
    bool operator==(const StyleRun&) const = default;
};

// A paragraph: the characters between line breaks ("\r", "\n" or "\r\n").
struct ParagraphSpan {
    size_t begin;     // first unit
    size_t end;       // one past the last unit, the break excluded
    size_t breakEnd;  // one past the break (== end for the last paragraph)
};

class TextContent {
public:
    TextContent() = default;

    // Malformed UTF-8 has been replaced by U+FFFD.
    const std::string& text() const { return text_; }
    // In 16-bit units.
    size_t length() const { return unitByte_.size() - 1; }
    const std::vector<StyleRun>& runs() const { return runs_; }

    // The whole text, in one style.
    void assign(std::string_view text, const TextStyle& style);
    // Replaces the units [begin, end) by `insert` in `style`. The inserted
    // characters join the paragraph they land in, so they take its paragraph
    // attributes. Positions are clamped to the text.
    void replace(size_t begin, size_t end, std::string_view insert, const TextStyle& style);
    // Applies what the format sets to [begin, end); its paragraph attributes
    // go to every paragraph that the range touches.
    void applyFormat(const TextFormat& format, size_t begin, size_t end);
    // The attributes shared by every character of [begin, end) (begin < end).
    std::shared_ptr<TextFormat> commonFormat(size_t begin, size_t end) const;
    // The style of the character at a unit (< length()).
    const TextStyle& styleAt(size_t unit) const;

    std::vector<ParagraphSpan> paragraphs() const;

    // The byte offset where a unit starts (the second unit of a surrogate
    // pair maps to its pair's start); length() maps to the text's size.
    size_t byteOf(size_t unit) const { return unitByte_[unit < unitByte_.size() ? unit : unitByte_.size() - 1]; }
    // The first unit at or after a byte offset.
    size_t unitOf(size_t byte) const;

    bool operator==(const TextContent& o) const { return text_ == o.text_ && runs_ == o.runs_; }

private:
    void rebuildUnits();
    // Makes a run end at `unit` (0 < unit < length()).
    void splitAt(size_t unit);
    void coalesce();
    // Within each paragraph, every character takes the paragraph attributes
    // of its first one.
    void alignParagraphAttributes();
    size_t runIndexAt(size_t unit) const;
    size_t runBegin(size_t index) const { return index == 0 ? 0 : runs_[index - 1].end; }
    // Splits the runs at both ends, then visits the runs inside [begin, end).
    void forEachRunIn(size_t begin, size_t end, const std::function<void(TextStyle&)>& visit);
    bool isBreak(size_t unit) const;
    // The paragraph holding a unit, its break included.
    ParagraphSpan paragraphAt(size_t unit) const;
    // The paragraph attributes an insertion at [begin, end) takes.
    const TextStyle* paragraphNeighbour(size_t begin, size_t end) const;

    std::string text_;
    std::vector<uint32_t> unitByte_{0};
    std::vector<StyleRun> runs_;
};

}  // namespace platform
