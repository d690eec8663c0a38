#pragma once
// What the user does to a text field: typing, deleting, moving the caret,
// selecting, and the clipboard. The field keeps the caret, the selection
// and the composition; this is the editing that changes them.
//
// Every user edit of the text sends "change" (bubbling) from the field
// afterwards; changes made by code send nothing. Before text goes in, the
// field sends "textInput" (a TextEvent, bubbling, cancelable) with the text
// about to be inserted, after the restrict pattern and the character limit
// have been applied to it, so it is what will really be inserted. Text that
// the pattern or the limit refuses entirely is dropped without any event.
// The limit counts 16-bit units and never splits a character. A field that
// is not multiline takes pasted line breaks out. Password fields cannot be
// copied or cut from.
//
// Keys: Left/Right (by character), Up/Down (by line), Home/End (line; with
// Ctrl or Cmd, the whole text), Shift with any of them extends the
// selection; Backspace, Delete; Enter in multiline fields; Ctrl/Cmd + A
// (select all), C (copy), X (cut), V (paste).

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/input/Input.hpp"

namespace platform {

class TextField;

class TextEditor {
public:
    TextEditor(TextField& field, Clipboard& clipboard);

    // Typed or committed text (no line breaks: Enter is a key).
    bool type(std::string_view utf8);
    // An editing key; true when it did something to the field.
    bool key(uint32_t keyCode, const KeyModifiers& mods);
    bool paste();

    // The pointer pressed in the field (its own coordinates): the caret goes
    // there, or with extend the selection stretches there.
    static void press(TextField& field, double localX, double localY, bool extend);
    static void drag(TextField& field, double localX, double localY);

private:
    bool insert(std::string_view utf8, bool restricted);
    bool erase(int32_t begin, int32_t end);
    void moveCaret(int32_t to, bool extend);
    bool arrowKey(uint32_t keyCode, const KeyModifiers& mods);
    bool deleteKey(uint32_t keyCode);
    bool shortcut(uint32_t keyCode);
    bool copy();
    int32_t lineStart(int32_t index) const;
    int32_t lineEnd(int32_t index) const;
    int32_t verticalNeighbour(int32_t index, int direction) const;

    TextField& field_;
    Clipboard& clipboard_;
};

}  // namespace platform
