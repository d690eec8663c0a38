// Editing text fields as a user: typing with the character limit and the
// restrict pattern, the notifications, editing keys, the clipboard, the
// pointer, and scrolling to the caret.

#include <gtest/gtest.h>

#include "InputStage.hpp"
#include "platform/backends/InputScript.hpp"
#include "platform/text/TextEvent.hpp"
#include "platform/text/TextField.hpp"
#include "platform/text/TextRestrict.hpp"
#include "platform/core/Utf16.hpp"

namespace {

using platform::TextField;
using Log = std::vector<std::string>;

// Drives one focused input field through the stage's input, as a user would, and records what the
// field announces. SetUp adds the field and two listeners that write into events: textInput with
// the text about to go in, and change with the text as it stands afterwards. Tests then press
// keys, type or move the pointer, and compare the text, the caret, the selection and the order of
// the log. Setting refuseInput makes the first listener prevent the insertion.
class TextEditing : public input_testing::InputStage {
protected:
    void SetUp() override {
        InputStage::SetUp();
        field = addInputField(20, 40);
        field->addEventListener(platform::TextEvent::TEXT_INPUT,
                                platform::Callback::lambda([this](const std::shared_ptr<platform::TextEvent>& e) {
                                    // Logged before the refusal, so a prevented input still leaves
                                    // its textInput entry.
                                    events.push_back("textInput:" + e->text());
                                    if (refuseInput) e->preventDefault();
                                }));
        field->addEventListener(platform::Event::CHANGE,
                                platform::Callback::lambda([this](const std::shared_ptr<platform::Event>& e) {
                                    // The suffix appears only when the event does not bubble, so
                                    // every expected "change:" entry also checks that it does.
                                    events.push_back(std::string("change:") + field->text() +
                                                     (e->bubbles() ? "" : " (not bubbling)"));
                                }));
        // Key presses and typed text name no target; they reach the field through the focus.
        input().setFocus(field);
    }

    // Keys as scripts name them: "Left", "shift+Home", "ctrl+V".
    void press(std::initializer_list<const char*> keys) {
        // Each name is parsed as a line of an input script. The modifiers travel with the key's
        // own down and up, so "ctrl+V" sends no separate press of the control key.
        for (const char* k : keys) {
            auto cmd = platform::InputScript::parse(std::string("key ") + k).commands().at(0);
            input().keyDown(cmd.keyCode, cmd.modifiers);
            input().keyUp(cmd.keyCode, cmd.modifiers);
        }
    }
    void type(const std::string& text) { input().textInput(text); }
    // Selection indices count 16-bit units, not bytes, so the text is converted before it is cut.
    // In "a😀b" the range 1 to 3 is the whole emoji.
    std::string selected() const {
        std::u16string units = platform::toUtf16(field->text());
        auto b = size_t(field->selectionBeginIndex()), e = size_t(field->selectionEndIndex());
        return platform::toUtf8(units.substr(b, e - b));
    }

    std::shared_ptr<TextField> field;
    Log events;
    bool refuseInput = false;
};

TEST_F(TextEditing, WithALimitOfTwoTheThirdTypedCharacterIsRefusedWithoutAnyNotification) {
    field->setMaxChars(2);
    inject([](platform::Input& in) { in.textInput("a"); });
    inject([](platform::Input& in) { in.textInput("b"); });
    inject([](platform::Input& in) { in.textInput("c"); });
    EXPECT_EQ(field->text(), "ab");
    // The refused "c" leaves no trace: the limit applies before textInput is sent, not after.
    EXPECT_EQ(events, (Log{"textInput:a", "change:a", "textInput:b", "change:ab"}));
    EXPECT_EQ(field->caretIndex(), 2);
}

TEST_F(TextEditing, APasteIsCutAtTheLimitInSixteenBitUnits) {
    struct Case {
        const char* name;
        const char* before;
        int32_t maxChars;
        const char* clipboard;
        const char* after;
        Log expected;
    };
    // The room is the limit minus the present length. "ab" with a limit of 5 has room for 3 and
    // takes "cde". With a limit of 3 there is room for one unit, but the emoji needs two, so
    // nothing goes in and nothing is announced. A limit of 0 means no limit.
    const Case cases[] = {
        {"cut", "ab", 5, "cdefg", "abcde", {"textInput:cde", "change:abcde"}},
        {"Chinese", "你", 3, "好吗呢", "你好吗", {"textInput:好吗", "change:你好吗"}},
        // A character outside the first plane takes two units and is never split.
        {"no half character", "ab", 3, "😀", "ab", {}},
        {"full", "abc", 3, "d", "abc", {}},
        {"no limit", "ab", 0, "cdefg", "abcdefg", {"textInput:cdefg", "change:abcdefg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field->setText(c.before);
        field->setMaxChars(c.maxChars);
        field->setSelection(field->length(), field->length());
        input().clipboard().setText(c.clipboard);
        // Cleared after the preparations, so that the log holds just what the paste causes.
        events.clear();
        press({"ctrl+V"});
        EXPECT_EQ(field->text(), c.after);
        EXPECT_EQ(events, c.expected);
    }
}

TEST_F(TextEditing, TheLimitCountsWhatTheSelectionFreesAndLineBreaksLeaveSingleLinePastes) {
    field->setMaxChars(4);
    field->setText("abcd");
    field->setSelection(1, 3);
    // The two selected characters leave "ad" and so free room for two. The breaks are dropped
    // before the cut: the clipboard becomes "xyz", of which "xy" fits, and the caret ends after it
    // at 3. Cutting first would have spent part of the room on a line break.
    input().clipboard().setText("x\ny\r\nz");
    press({"ctrl+V"});
    EXPECT_EQ(field->text(), "axyd");
    EXPECT_EQ(field->caretIndex(), 3);
}

TEST_F(TextEditing, TheRestrictPatternFiltersTypedAndPastedText) {
    struct Case {
        const char* pattern;
        const char* typed;
        const char* kept;
    };
    // A caret switches between allowing and excluding: "A-Z^Q" is the capitals without Q, while a
    // pattern that starts with one begins from everything, so "^" alone allows all. A backslash
    // makes the next character literal, as in "a\-z", which allows a, the hyphen and z but not b.
    // A leading hyphen is literal too. The empty pattern allows nothing.
    const Case cases[] = {
        {"A-Z", "aBcD", "BD"},         {"^0-9", "a1b2", "ab"},        {"A-Z^Q", "QRS", "RS"},
        {"a\\-z", "a-bz", "a-z"},      {"0-9\\^", "1^a", "1^"},       {"", "abc", ""},
        {"一-龥", "中a文", "中文"},    {"^", "any 字", "any 字"},      {"-a", "-ab", "-a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        // The filter is tried alone first, then through typing and pasting, so a failure shows
        // whether the pattern or the field is at fault.
        EXPECT_EQ(platform::TextRestrict(c.pattern).filter(c.typed), c.kept);
        field->setText("");
        field->setRestrict(std::string(c.pattern));
        type(c.typed);
        EXPECT_EQ(field->text(), c.kept) << "typed";
        field->setText("");
        input().clipboard().setText(c.typed);
        press({"ctrl+V"});
        EXPECT_EQ(field->text(), c.kept) << "pasted";
    }
}

TEST_F(TextEditing, APreventedTextInputInsertsNothing) {
    refuseInput = true;
    type("a");
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(events, (Log{"textInput:a"}));
}

TEST_F(TextEditing, ChangesByCodeSendNothingAndKeepTheCaretInTheText) {
    field->setText("hello");
    field->setSelection(5, 5);
    // Replacing one character by one leaves the caret at 5. The "!" then goes in there and moves
    // it to 6, and the appended "?" lands after it without moving it.
    field->replaceText(0, 1, "J");
    field->replaceSelectedText("!");
    field->appendText("?");
    EXPECT_EQ(field->text(), "Jello!?");
    EXPECT_EQ(field->caretIndex(), 6);
    field->setText("hi");
    // The caret was at 6, past the end of the new text, and is pulled back to its length.
    EXPECT_EQ(field->caretIndex(), 2);
    EXPECT_TRUE(events.empty());
}

TEST_F(TextEditing, EditingKeysMoveSelectAndDeleteByWholeCharacters) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<const char*> keys;
        const char* after;
        int32_t caret;
        const char* selection;
    };
    // The caret is the moving end of a selection: in "shift selects" it goes from 5 to 4, then
    // selects back to 2, giving "ll". An arrow without shift goes to the selection's edge and no
    // further, so Right after selecting 0 to 2 stays at 2. A surrogate pair or a CRLF is crossed
    // and deleted as one: in "a\r\nb" two Lefts go from 4 to 3 to 1, and Delete takes both units.
    const std::vector<Case> cases = {
        {"backspace", "hello", {"Backspace"}, "hell", 4, ""},
        {"delete after moving", "hello", {"Left", "Left", "Delete"}, "helo", 3, ""},
        {"shift selects", "hello", {"Left", "shift+Left", "shift+Left"}, "hello", 2, "ll"},
        {"left collapses a selection", "hello", {"shift+Home", "Left"}, "hello", 0, ""},
        {"right collapses to its end", "hello", {"Home", "shift+Right", "shift+Right", "Right"}, "hello", 2, ""},
        {"backspace removes a selection", "hello", {"shift+Left", "shift+Left", "Backspace"}, "hel", 3, ""},
        {"select all", "hello", {"ctrl+A"}, "hello", 5, "hello"},
        {"home and end", "hello", {"Home", "Right", "End"}, "hello", 5, ""},
        {"a pair is one character", "a😀b", {"Left", "Backspace"}, "ab", 1, ""},
        {"moving over a pair", "a😀b", {"Home", "Right", "shift+Right"}, "a😀b", 3, "😀"},
        {"CRLF is one stop", "a\r\nb", {"Left", "Left", "Delete"}, "ab", 1, ""},
        {"backspace at the start", "hi", {"Home", "Backspace"}, "hi", 0, ""},
        {"delete at the end", "hi", {"Delete"}, "hi", 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field->setText(c.text);
        field->setSelection(field->length(), field->length());
        for (const char* k : c.keys) press({k});
        EXPECT_EQ(field->text(), c.after);
        EXPECT_EQ(field->caretIndex(), c.caret);
        EXPECT_EQ(selected(), c.selection);
    }
}

TEST_F(TextEditing, EveryDeletionIsAChangeButMovingIsNot) {
    field->setText("abc");
    field->setSelection(3, 3);
    press({"Left", "shift+Left", "Backspace", "Home", "Delete"});
    // Left and shift+Left select the "b", which Backspace removes; Home then puts the caret before
    // the "a" for Delete. Deletions send no textInput, because nothing is inserted.
    EXPECT_EQ(events, (Log{"change:ac", "change:c"}));
}

TEST_F(TextEditing, CopyCutAndPasteGoThroughTheClipboard) {
    field->setText("hello world");
    field->setSelection(6, 11);
    press({"ctrl+C"});
    EXPECT_EQ(input().clipboard().text(), "world");
    press({"ctrl+X"});
    EXPECT_EQ(field->text(), "hello ");
    press({"Home", "ctrl+V"});
    EXPECT_EQ(field->text(), "worldhello ");
    // The copy leaves no entry, the cut a change alone, and the paste both, since it inserts text.
    EXPECT_EQ(events, (Log{"change:hello ", "textInput:world", "change:worldhello "}));
}

TEST_F(TextEditing, PasswordsCannotBeCopiedAndDisplayFieldsCannotBeChanged) {
    field->setText("secret");
    field->setDisplayAsPassword(true);
    input().clipboard().setText("before");
    press({"ctrl+A", "ctrl+C", "ctrl+X"});
    // For a password the cut must do nothing at all: the clipboard keeps its earlier text and the
    // field keeps its own.
    EXPECT_EQ(input().clipboard().text(), "before");
    EXPECT_EQ(field->text(), "secret");

    field->setDisplayAsPassword(false);
    // The same keys now go to a field that can be selected but not edited, so the copy succeeds
    // while Backspace, the paste and the typing change nothing.
    field->setType(TextField::DYNAMIC);
    press({"ctrl+A", "ctrl+C", "Backspace", "ctrl+V"});
    type("x");
    EXPECT_EQ(input().clipboard().text(), "secret");  // selectable: copying works
    EXPECT_EQ(field->text(), "secret");
    EXPECT_TRUE(events.empty());
}

TEST_F(TextEditing, AKeyDownListenerThatPreventsTheDefaultKeepsTheKeyFromTheField) {
    field->setText("abc");
    field->setSelection(3, 3);
    // The listener sits on the field itself, so the field's own handling of the key has to come
    // after its listeners and respect the prevented default.
    field->addEventListener("keyDown", platform::Callback::lambda([](const std::shared_ptr<platform::Event>& e) {
                                e->preventDefault();
                            }));
    press({"Backspace"});
    EXPECT_EQ(field->text(), "abc");
}

TEST_F(TextEditing, ThePointerPlacesTheCaretShiftExtendsAndADragSelects) {
    field->setText("hello world");
    input().pointerDown(300, 25);  // right of the text: the end
    input().pointerUp(300, 25);
    EXPECT_EQ(field->caretIndex(), 11);
    // The pointer calls carry no modifiers, so the input has to remember shift from this key
    // press. The caret left at 11 stays as the fixed end, and the click at the start selects back
    // to it.
    input().keyDown(platform::Keyboard::SHIFT, {.shift = true});
    input().pointerDown(11, 25);  // the start
    input().pointerUp(11, 25);
    input().keyUp(platform::Keyboard::SHIFT);
    EXPECT_EQ(selected(), "hello world");
    // Shift is up again, so this press drops the old selection and sets a new fixed end at the
    // start. The drag then leaves the caret at its moving end, 11.
    input().pointerDown(11, 25);
    input().pointerMove(300, 25);
    input().pointerMove(250, 300);  // dragging on outside the field keeps selecting
    input().pointerUp(250, 300);
    EXPECT_EQ(selected(), "hello world");
    EXPECT_EQ(field->caretIndex(), 11);
}

TEST_F(TextEditing, EnterBreaksLinesOnlyInMultilineFieldsWhichScrollToTheCaret) {
    // The field is still single-line here, so Enter must neither insert a break nor clear the
    // focus that the later typing relies on.
    press({"Enter"});
    EXPECT_EQ(field->text(), "");
    field->setMultiline(true);
    type("one");
    for (const char* line : {"two", "three", "four"}) {
        press({"Enter"});
        type(line);
    }
    EXPECT_EQ(field->text(), "one\ntwo\nthree\nfour");
    // The box shows about one line: the caret's last line is in view.
    EXPECT_EQ(field->bottomScrollV(), 4);
    // Scroll positions count lines from 1, so a value above 1 means that the first line has
    // scrolled out of view.
    EXPECT_GT(field->scrollV(), 1);
    press({"ctrl+Home"});
    EXPECT_EQ(field->scrollV(), 1);
    press({"Down", "Down"});
    EXPECT_EQ(field->getLineIndexOfChar(field->caretIndex()), 2);
    EXPECT_LE(field->scrollV(), 3);
    EXPECT_GE(field->bottomScrollV(), 3);
    press({"Up"});
    EXPECT_EQ(field->getLineIndexOfChar(field->caretIndex()), 1);
}

}  // namespace
