/*
 * Carries out typing, pasting, deletion, caret movement and pointer selection on a text field.
 * Positions count UTF-16 units while text is passed as UTF-8, so text is converted before it is
 * sliced or measured. The key method sorts keys into shortcuts, deletion, Enter and caret
 * movement. Text comes in through insert and goes out through erase; both replace the field's
 * selection, scroll to the caret and then dispatch CHANGE, in that order.
 */
#include "platform/input/TextEditor.hpp"

#include <algorithm>

#include "platform/text/TextEvent.hpp"
#include "platform/text/TextField.hpp"
#include "platform/text/TextRestrict.hpp"
#include "platform/core/Utf16.hpp"

namespace platform {

namespace {

// Characters above U+FFFF take two UTF-16 units, a high surrogate followed by a low one; a caret
// or a cut between them would split the character.
bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u < 0xDC00; }
bool isLowSurrogate(char16_t u) { return u >= 0xDC00 && u < 0xE000; }
bool isBreak(char16_t u) { return u == u'\r' || u == u'\n'; }

// The caret stop before `i`: one character back, "\r\n" and surrogate pairs whole.
int32_t previousStop(const std::u16string& t, int32_t i) {
    if (i <= 0) return 0;
    --i;
    // In "a\r\nb" from 3, one step lands on the '\n' at 2; a '\r' precedes it, so the stop is 1.
    if (i > 0 && ((isLowSurrogate(t[size_t(i)]) && isHighSurrogate(t[size_t(i - 1)])) ||
                  (t[size_t(i)] == u'\n' && t[size_t(i - 1)] == u'\r')))
        --i;
    return i;
}

// Mirror of previousStop: in "a\r\nb" it goes from 1 straight to 3. At or past the end it returns
// the length.
int32_t nextStop(const std::u16string& t, int32_t i) {
    const auto n = static_cast<int32_t>(t.size());
    if (i >= n) return n;
    ++i;
    if (i < n && ((isHighSurrogate(t[size_t(i - 1)]) && isLowSurrogate(t[size_t(i)])) ||
                  (t[size_t(i - 1)] == u'\r' && t[size_t(i)] == u'\n')))
        ++i;
    return i;
}

// At most `room` units of the text, never half a surrogate pair.
std::u16string cutToRoom(std::u16string text, int32_t room) {
    // Room is negative when the field already holds more than maxChars; then nothing fits.
    if (room < 0) room = 0;
    if (static_cast<int32_t>(text.size()) <= room) return text;
    size_t keep = static_cast<size_t>(room);
    // With 'a' plus one surrogate pair and room for 2, the second unit is a high surrogate, so
    // only 'a' is kept.
    if (keep > 0 && isHighSurrogate(text[keep - 1])) --keep;
    text.resize(keep);
    return text;
}

// Filtering byte by byte is sound in UTF-8, where the bytes of '\r' and '\n' never occur inside a
// longer sequence.
std::string withoutLineBreaks(std::string_view utf8) {
    std::string out;
    for (char c : utf8)
        if (c != '\r' && c != '\n') out.push_back(c);
    return out;
}

}  // namespace

TextEditor::TextEditor(TextField& field, Clipboard& clipboard) : field_(field), clipboard_(clipboard) {}

// --- Insertion and deletion -------------------------------------------------------

bool TextEditor::type(std::string_view utf8) { return insert(withoutLineBreaks(utf8), true); }

bool TextEditor::paste() {
    std::string text = clipboard_.text();
    // In a single-line field the lines are joined: "a\nb" is pasted as "ab".
    if (!field_.multiline()) text = withoutLineBreaks(text);
    return insert(text, true);
}

bool TextEditor::insert(std::string_view utf8, bool restricted) {
    if (!field_.editable()) return false;
    std::string allowed(utf8);
    // Filtering comes before the length cut, so refused characters use up no room. Enter passes
    // restricted as false, so its line break gets in whatever the field's restriction says.
    if (restricted && field_.restrict()) allowed = TextRestrict(*field_.restrict()).filter(allowed);
    std::u16string units = toUtf16(allowed);
    if (field_.maxChars() > 0) {
        // Selected text is about to be replaced, so its length is given back: with maxChars 10,
        // length 9 and 3 selected, the room is 10 - (9 - 3) = 4. A maxChars of 0 means no limit.
        int32_t selected = field_.selectionEndIndex() - field_.selectionBeginIndex();
        units = cutToRoom(std::move(units), field_.maxChars() - (field_.length() - selected));
    }
    if (units.empty()) return false;
    std::string text = toUtf8(units);
    // Sent before the field is touched, with the text already filtered and cut; cancelling it
    // leaves the content and selection as they were.
    if (!field_.dispatchEvent(make<TextEvent>(TextEvent::TEXT_INPUT, true, true, text))) return false;
    field_.replaceSelectedText(text);
    field_.scrollToCaret();
    field_.dispatchEvent(make<Event>(Event::CHANGE, true));
    return true;
}

bool TextEditor::erase(int32_t begin, int32_t end) {
    // An empty range ends here without a CHANGE event, which covers Backspace at the start and
    // Delete at the end of the text.
    if (!field_.editable() || begin >= end) return false;
    field_.setSelection(begin, end);
    field_.replaceSelectedText("");
    field_.scrollToCaret();
    field_.dispatchEvent(make<Event>(Event::CHANGE, true));
    return true;
}

// --- Keys ---------------------------------------------------------------------------

bool TextEditor::key(uint32_t keyCode, const KeyModifiers& mods) {
    // Ctrl with Alt is how AltGr arrives on some keyboard layouts, so with Alt held the key is not
    // taken as a shortcut.
    if (mods.shortcut() && !mods.alt) return shortcut(keyCode);
    if (keyCode == Keyboard::BACKSPACE || keyCode == Keyboard::DELETE) return deleteKey(keyCode);
    if (keyCode == Keyboard::ENTER) return field_.multiline() && insert("\n", false);
    return arrowKey(keyCode, mods);
}

bool TextEditor::shortcut(uint32_t keyCode) {
    switch (keyCode) {
        case Keyboard::A: field_.setSelection(0, field_.length()); return true;
        case Keyboard::C: return copy();
        case Keyboard::X:
            // The order matters: a read-only field leaves the clipboard alone, and nothing is
            // erased unless the copy succeeded, so a password field cannot be cut.
            return field_.editable() && copy() && erase(field_.selectionBeginIndex(), field_.selectionEndIndex());
        case Keyboard::V: return paste();
        case Keyboard::HOME: moveCaret(0, false); return true;
        case Keyboard::END: moveCaret(field_.length(), false); return true;
        default: return false;
    }
}

bool TextEditor::copy() {
    int32_t begin = field_.selectionBeginIndex(), end = field_.selectionEndIndex();
    if (begin == end || field_.displayAsPassword()) return false;
    // The selection counts UTF-16 units, not bytes: "é" is one unit but two bytes in UTF-8, so
    // slicing the UTF-8 string directly would cut in the wrong place.
    std::u16string units = toUtf16(field_.text());
    clipboard_.setText(toUtf8(units.substr(size_t(begin), size_t(end - begin))));
    return true;
}

bool TextEditor::deleteKey(uint32_t keyCode) {
    int32_t begin = field_.selectionBeginIndex(), end = field_.selectionEndIndex();
    if (begin != end) return erase(begin, end);
    std::u16string units = toUtf16(field_.text());
    int32_t caret = field_.caretIndex();
    if (keyCode == Keyboard::BACKSPACE) return erase(previousStop(units, caret), caret);
    return erase(caret, nextStop(units, caret));
}

bool TextEditor::arrowKey(uint32_t keyCode, const KeyModifiers& mods) {
    const int32_t caret = field_.caretIndex();
    const int32_t begin = field_.selectionBeginIndex(), end = field_.selectionEndIndex();
    // Without Shift, Left and Right only drop a selection at its edge: with 2 to 5 selected, Left
    // goes to 2 and Right to 5.
    const bool collapse = !mods.shift && begin != end;
    std::u16string units;
    switch (keyCode) {
        case Keyboard::LEFT:
            units = toUtf16(field_.text());
            moveCaret(collapse ? begin : previousStop(units, caret), mods.shift);
            return true;
        case Keyboard::RIGHT:
            units = toUtf16(field_.text());
            moveCaret(collapse ? end : nextStop(units, caret), mods.shift);
            return true;
        case Keyboard::UP: moveCaret(verticalNeighbour(caret, -1), mods.shift); return true;
        case Keyboard::DOWN: moveCaret(verticalNeighbour(caret, +1), mods.shift); return true;
        case Keyboard::HOME: moveCaret(lineStart(caret), mods.shift); return true;
        case Keyboard::END: moveCaret(lineEnd(caret), mods.shift); return true;
        default: return false;
    }
}

void TextEditor::moveCaret(int32_t to, bool extend) {
    // Extending keeps the anchor and moves just the caret; otherwise both land on the same index
    // and the selection is empty.
    field_.selectFromAnchor(extend ? field_.selectionAnchorIndex() : to, to);
    field_.scrollToCaret();
}

// --- Lines ------------------------------------------------------------------------------

int32_t TextEditor::lineStart(int32_t index) const {
    const TextLayout& layout = field_.layout();
    TextBox box = layout.caretBox(static_cast<size_t>(index));
    // The caret's vertical middle is looked up, well inside the line instead of on the border with
    // a neighbour.
    long line = layout.lineIndexAt(box.y + box.height / 2);
    return line < 0 ? index : static_cast<int32_t>(layout.line(static_cast<size_t>(line)).begin);
}

int32_t TextEditor::lineEnd(int32_t index) const {
    const TextLayout& layout = field_.layout();
    TextBox box = layout.caretBox(static_cast<size_t>(index));
    long line = layout.lineIndexAt(box.y + box.height / 2);
    if (line < 0) return index;
    const TextLineInfo& info = layout.line(static_cast<size_t>(line));
    std::u16string units = toUtf16(field_.text());
    // A line's range can include its break, and End must stop before it: for "ab\r\n" with begin 0
    // and end 4 the result is 2. A line of breaks alone gives its begin.
    auto end = static_cast<int32_t>(info.end);
    while (end > static_cast<int32_t>(info.begin) && isBreak(units[size_t(end - 1)])) --end;
    return end;
}

// Aims one unit above or below the caret box at the same x and lets the field find the nearest
// index. The line number comes from the layout's own caretBox and the aimed point from the
// field's, so the two sets of coordinates are not mixed.
int32_t TextEditor::verticalNeighbour(int32_t index, int direction) const {
    TextBox box = field_.caretBox(index);
    double y = direction < 0 ? box.y - 1 : box.y + box.height + 1;
    const TextLayout& layout = field_.layout();
    long line = layout.lineIndexAt(layout.caretBox(static_cast<size_t>(index)).y + box.height / 2);
    if (line < 0) return index;
    // Past the first or last line the caret goes to the text's start or end.
    if (direction < 0 && line == 0) return 0;
    if (direction > 0 && static_cast<size_t>(line) + 1 >= layout.numLines()) return field_.length();
    return field_.caretIndexAtPoint(box.x, y);
}

// --- The pointer ------------------------------------------------------------------------

void TextEditor::press(TextField& field, double localX, double localY, bool extend) {
    int32_t at = field.caretIndexAtPoint(localX, localY);
    field.selectFromAnchor(extend ? field.selectionAnchorIndex() : at, at);
    field.scrollToCaret();
}

void TextEditor::drag(TextField& field, double localX, double localY) {
    // The anchor set by the press stays put while the caret follows the pointer, so dragging back
    // past the anchor selects the other way.
    field.selectFromAnchor(field.selectionAnchorIndex(), field.caretIndexAtPoint(localX, localY));
    field.scrollToCaret();
}

}  // namespace platform
