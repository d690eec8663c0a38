#pragma once
// A run of ASCII letters and digits too long for one line (a name of
// thousands of characters), shaped once.
//
// Such a run holds no line-break opportunity, so pango char-wraps it, and
// it finds each break by trying positions and shaping again: about 100 µs a
// line, whatever the run's length. Here the run is shaped once and its lines
// are cut by summed advances as pango cuts them: as many characters as fit
// together with the hyphen that a break after a letter adds, at least one.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/TextFormat.hpp"

typedef struct _PangoItem PangoItem;

namespace platform {

struct UnbrokenRuns;

class UnbrokenRun {
public:
    // Letters and digits are the run's characters; a run is taken from its
    // first letter on (digits after other text may share that text's item).
    static bool isLetter(char c);
    static bool isRunCharacter(char c);

    // The run's shape in a style: made once for a text and style while the
    // runtime keeps a few (one name often stands in several lines); none
    // when the run does not take one glyph a character from one font.
    static std::shared_ptr<const UnbrokenRun> shape(std::string_view text, const TextStyle& style);

    size_t length() const { return text_.size(); }
    // Widths in pango units.
    int64_t width(size_t from, size_t to) const { return prefix_[to] - prefix_[from]; }
    // The end of the line starting at `from` (< length()) in `available`
    // pango units, for a line that the rest of the run does not fit in.
    size_t lineEnd(size_t from, int64_t available) const;
    // A line's width as drawn: pango shapes the line's last character again
    // before the hyphen or the line's end.
    int64_t lineWidth(size_t from, size_t end) const {
        return width(from, end - 1) + tails_[static_cast<unsigned char>(text_[end - 1])];
    }
    // The first end of the characters from `from` that are wider than
    // `available` (the run's length when none is).
    size_t firstWiderThan(size_t from, int64_t available) const;
    // The line's metrics, in pixels.
    double ascent() const { return ascent_; }
    double descent() const { return descent_; }

    const std::string& text() const { return text_; }
    const TextStyle& style() const { return style_; }

    // Use shape().
    UnbrokenRun(std::string text, const TextStyle& style) : text_(std::move(text)), style_(style) {}

private:
    int64_t hyphenAt(size_t end) const { return end < hyphen_.size() && hyphen_[end] ? hyphenWidth_ : 0; }
    // The width that pango decides a break on.
    int64_t fitWidth(size_t from, size_t end) const { return width(from, end) + hyphenAt(end); }
    bool build();
    bool shapeWith(PangoItem* item, UnbrokenRuns& runs);

    std::string text_;
    TextStyle style_;
    std::vector<int64_t> prefix_;  // prefix_[i]: the width of the first i characters
    std::vector<bool> hyphen_;     // hyphen_[i]: a break before character i adds a hyphen
    int64_t hyphenWidth_ = 0;
    // For each character: its width last on a line, the hyphen included.
    std::vector<int64_t> tails_;
    double ascent_ = 0, descent_ = 0;
};

}  // namespace platform
