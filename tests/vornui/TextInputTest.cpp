// The text input and text area under the user's hands (scripted input on
// the headless backend): the "change" events and what they carry, the
// character limit for typing, pasting and composing, the insertion
// notification, and the text area's field filling its box.

#include <string>
#include <vector>

#include "ControlStage.hpp"
#include "platform/core/Containers.hpp"
#include "platform/core/Utf16.hpp"
#include "platform/text/TextEvent.hpp"
#include "vornui/components/Container.hpp"
#include "vornui/components/TextArea.hpp"
#include "vornui/components/TextInput.hpp"

namespace {

using platform::make;
using platform::Value;
using vornui::components::Container;
using vornui::components::TextArea;
using vornui::components::TextInput;

// Each test starts with one input, 400 wide at (100, 100), inside a holder of the stage's size, so
// a bubbling event can be watched at the input and again at its parent. Listeners made by
// recorder() write to the log that the tests compare: a prefix, the event type, the payload or "-"
// for none, and "bubbling" if the event bubbles.
class TextInputTest : public vornui_testing::ControlStage {
protected:
    void SetUp() override {
        open(1136, 640);
        holder = make<Container>();
        holder->setSize(1136, 640);
        stage().addChild(holder);
        textInput = make<TextInput>("");
        textInput->setWidth(400);
        textInput->setX(100);
        textInput->setY(100);
        holder->addChild(textInput);
        // This pass runs before the test bodies, so focusInput() reads the field's position and
        // height after a render pass.
        pass();
    }

    // Clicks into the input's field, which gives it the focus.
    void focusInput() {
        // The 100 repeats the input's y from SetUp(), so the two must change together. The field's
        // own y and half its height bring the click to the middle of the field. A failed ASSERT
        // below leaves this helper only; the calling test goes on.
        click(150, 100 + textInput->textField->y() + textInput->textField->height() / 2);
        ASSERT_TRUE(textInput->textField->hasFocus());
    }

    std::shared_ptr<Container> holder;
    std::shared_ptr<TextInput> textInput;
};

TEST_F(TextInputTest, EachTypedCharacterSendsABubblingChangeWithTheWholeText) {
    textInput->addEventListener("change", recorder("input "));
    holder->addEventListener("change", recorder("holder "));
    focusInput();
    typeEach({"原", "始"});
    // Two characters and two listeners give four entries, the input before its parent. The second
    // payload is the whole "原始", not just the added "始". If the field's own event escaped, there
    // would be extra entries.
    EXPECT_EQ(log, (std::vector<std::string>{"input change:原 bubbling", "holder change:原 bubbling",
                                             "input change:原始 bubbling", "holder change:原始 bubbling"}))
        << "the field's own notification stops at the field";
    pass();
    EXPECT_EQ(textInput->text(), "原始") << "a redraw keeps what was typed";
}

TEST_F(TextInputTest, WhatIsTypedIntoAnEmptyInputShowsAtOnce) {
    const auto& field = *textInput->textField;
    focusInput();
    type("Og原始人");
    // The height is checked before the next pass, so the field must already have room for the
    // typed line at this point.
    EXPECT_GE(field.height(), field.textHeight() + 4) << "the field is a line high before anything is typed";
    pass();
    auto dark = [](uint32_t p) { return vornui_testing::red(p) < 96 && vornui_testing::blue(p) < 96; };
    // The searched area is the input's own box: 100 to 500 across, and from 100 down by its
    // current height.
    auto box = ink(100, 100, 500, 100 + static_cast<int>(textInput->height()), dark);
    ASSERT_FALSE(box.empty());
    EXPECT_GT(box.right - box.left, 60) << "more than a caret";
    EXPECT_GT(box.bottom - box.top, 15);
}

TEST_F(TextInputTest, AClickOnTheBoxAroundTheFieldFocusesTheFieldWithTheCaretAtTheEnd) {
    // The extra height leaves empty box above the field, which the click below needs as its
    // target.
    textInput->setHeight(120);
    textInput->setText(Value("原始"));
    pass();
    const auto& field = *textInput->textField;
    // With y above 20 the field starts below 120 on the stage, so a click at y 105 lands 5 pixels
    // into the box and misses the field.
    ASSERT_GT(field.y(), 20) << "the field is centred in the taller box";
    click(300, 105);  // above the field, inside the box
    ASSERT_TRUE(field.hasFocus());
    // Typing shows where the caret is: at any other place than the end, "人" would not come last.
    type("人");
    EXPECT_EQ(textInput->text(), "原始人");
    click(900, 600);
    EXPECT_FALSE(field.hasFocus());
}

TEST_F(TextInputTest, WithoutAListenerOfItsOwnTheInputSendsNothingUp) {
    // Only the holder listens here. The input has no "change" listener of its own, and that is
    // what keeps the log empty although its text does change.
    holder->addEventListener("change", recorder());
    focusInput();
    type("火");
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(textInput->text(), "火");
}

TEST_F(TextInputTest, CodeSetsTextWithAPayloadlessChangeAndACleaningHandlerEndsWhenNothingChanges) {
    // As the name entry cleans each change: the cleaned text is written back.
    int calls = 0;
    // This handler is added before the recorder, and that order shapes the log. Typing "坏" calls
    // it first; its setText() sends a nested change, which runs through both listeners and logs
    // "change:-". Only then does the outer change reach the recorder, still carrying the typed
    // "坏".
    textInput->addEventListener("change", platform::Callback::lambda([&](const std::shared_ptr<platform::Event>&) {
                                ++calls;
                                std::string t = textInput->text();
                                const auto at = t.find("坏");
                                // The position and the length are in bytes: "坏" takes three in
                                // UTF-8. Writing back only when it was found ends the recursion,
                                // as the nested call finds nothing more to remove.
                                if (at != std::string::npos) textInput->setText(Value(t.erase(at, 3)));
                            }));
    textInput->addEventListener("change", recorder());
    focusInput();
    type("坏");
    EXPECT_EQ(log, (std::vector<std::string>{"change:-", "change:坏 bubbling"}))
        << "the write-back announces itself (inside the first handler) without payload or bubbling";
    EXPECT_EQ(calls, 2);
    type("人");
    EXPECT_EQ(calls, 3) << "a clean text is not written back, so no further change";
    pass();
    EXPECT_EQ(textInput->text(), "人");
}

TEST_F(TextInputTest, TheCharacterLimitHoldsForTypingPastingAndComposing) {
    textInput->setMaxChars(10);
    focusInput();
    // Ten characters typed one by one, then an eleventh.
    typeEach({"一", "二", "三", "四", "五", "六", "七", "八", "九", "十", "多"});
    EXPECT_EQ(textInput->text(), "一二三四五六七八九十");
    // The paste is cut at the limit, counted in 16-bit units.
    inject([](platform::Input& in) {
        // Control+A selects all ten characters, so a single backspace empties the field and makes
        // room under the limit for the paste.
        in.keyDown(platform::Keyboard::A, {.control = true});
        in.keyUp(platform::Keyboard::A, {.control = true});
        in.keyDown(platform::Keyboard::BACKSPACE);
        in.keyUp(platform::Keyboard::BACKSPACE);
    });
    EXPECT_EQ(textInput->text(), "");
    // The recorder is added only now, so the typing and deleting above stay out of the log.
    textInput->addEventListener("change", recorder());
    textInput->textField->setSelection(0, 0);
    // Text put in by code through the field sends no change from the input: the log at the end
    // holds the paste alone.
    textInput->textField->replaceText(0, 0, "原始人");
    textInput->textField->setSelection(3, 3);
    inject([](platform::Input& in) {
        // Sixteen letters are offered. The three characters already there take one 16-bit unit
        // each, so 10 - 3 = 7 letters fit, "a" to "g". Counted in UTF-8 bytes, the three would
        // already take nine.
        in.clipboard().setText("abcdefghijklmnop");
        in.keyDown(platform::Keyboard::V, {.control = true});
        in.keyUp(platform::Keyboard::V, {.control = true});
    });
    EXPECT_EQ(textInput->text(), "原始人abcdefg");
    EXPECT_EQ(platform::utf16Length(textInput->text()), 10u);
    EXPECT_EQ(log, (std::vector<std::string>{"change:原始人abcdefg bubbling"}));
}

TEST_F(TextInputTest, ACompositionShowsInPlaceAndOnlyItsCommitChangesTheText) {
    textInput->addEventListener("change", recorder());
    focusInput();
    // While the composition is open, its letters are held apart from the text, so text() stays
    // empty and no change is sent.
    inject([](platform::Input& in) { in.compositionText("yuan", 4); });
    EXPECT_EQ(textInput->textField->compositionText(), "yuan");
    EXPECT_EQ(textInput->text(), "");
    EXPECT_TRUE(log.empty());
    // The commit arrives as ordinary typed text. It clears the composition and gives one change,
    // with "原" and none of the composed letters.
    type("原");
    EXPECT_EQ(textInput->textField->compositionText(), "");
    EXPECT_EQ(log, (std::vector<std::string>{"change:原 bubbling"}));
}

TEST_F(TextInputTest, TheInsertionIsPassedOnOnceFromTheInputAndCancellingItKeepsTheTextOut) {
    holder->addEventListener(platform::TextEvent::TEXT_INPUT,
                             platform::Callback::lambda([&](const std::shared_ptr<platform::Event>& e) {
                                 auto text = std::static_pointer_cast<platform::TextEvent>(e)->text();
                                 // The target tells who sent the event. If the field's own
                                 // notification reached the holder as well, an insertion would be
                                 // logged twice, once as "from elsewhere".
                                 log.push_back(text + (e->target() == textInput ? " from the input" : " from elsewhere"));
                                 // Preventing the default here, at the parent, is early enough to
                                 // stop the insertion, so the text is changed only after the event
                                 // has bubbled.
                                 if (text == "x") e->preventDefault();
                             }));
    focusInput();
    type("y");
    type("x");
    EXPECT_EQ(log, (std::vector<std::string>{"y from the input", "x from the input"}));
    EXPECT_EQ(textInput->text(), "y");
}

TEST_F(TextInputTest, ARestrictPatternRefusesOtherCharactersSilently) {
    textInput->setRestrict(Value("0-9"));
    textInput->addEventListener("change", recorder());
    focusInput();
    // The refused letter must leave no trace: neither text nor a change event.
    type("a");
    type("7");
    EXPECT_EQ(textInput->text(), "7");
    EXPECT_EQ(log, (std::vector<std::string>{"change:7 bubbling"}));
}

TEST_F(TextInputTest, AFocusedInputAsksForTheInputMethodBoxAtItsCaret) {
    EXPECT_FALSE(input().textInputWanted());
    focusInput();
    type("原始");
    EXPECT_TRUE(input().textInputWanted());
    const platform::Box box = input().textInputArea();
    const auto& field = *textInput->textField;
    const platform::TextBox caret = field.caretBox(field.caretIndex());
    // The box is in stage coordinates, while the caret box is relative to the field. The input's
    // 100 and the field's offset are added to compare them, with one pixel of tolerance.
    EXPECT_NEAR(box.left, 100 + field.x() + caret.x, 1.0);
    EXPECT_NEAR(box.top, 100 + field.y() + caret.y, 1.0);
    EXPECT_GT(box.left, 100 + field.x() + 20) << "after the typed text, not at the field's start";
    click(900, 600);
    EXPECT_FALSE(input().textInputWanted());
}

TEST_F(TextInputTest, ATextAreasFieldFillsItsBoxWhateverItsTextAndWrapsAtItsWidth) {
    auto area = make<TextArea>();
    area->setSize(600, 140);
    holder->addChild(area);
    // The cases are no text, one character, and a text too long for one line that opens with 60
    // letters without a space to break at. The last one stays set after the loop for the line
    // count.
    const std::string texts[] = {"", "短", std::string(60, 'w') + " 冬天来了，部落里的每个人都要找到足够的食物和柴火才能活下去。"};
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        area->setText(Value(text));
        pass();
        EXPECT_DOUBLE_EQ(area->textField->width(), 600);
        EXPECT_DOUBLE_EQ(area->textField->height(), 140);
        EXPECT_EQ(area->textField->x(), 0);
        EXPECT_EQ(area->textField->y(), 0);
        EXPECT_LE(area->textField->textWidth(), 600 - 4);
    }
    EXPECT_GT(area->textField->numLines(), 1);
}

TEST_F(TextInputTest, ANonInteractiveTextAreaStillShowsWhatTheProgramSets) {
    auto area = make<TextArea>();
    area->setSize(600, 140);
    // With both switches off, neither the area nor its children take the mouse. Setting two texts
    // in turn shows that a later one replaces the earlier.
    area->setMouseEnabled(false);
    area->setMouseChildren(false);
    holder->addChild(area);
    for (const char* text : {"森林：可以打猎。", "河边：可以捡柴火。"}) {
        area->setText(Value(text));
        pass();
        EXPECT_EQ(area->textField->text(), text);
    }
}

TEST_F(TextInputTest, ATextAreaKeepsTheCaretInViewAndTheWheelScrollsItByLines) {
    auto area = make<TextArea>();
    area->setSize(600, 140);
    area->setY(200);
    holder->addChild(area);
    pass();
    // The area covers 0 to 600 across and 200 to 340 down, so this point is inside it; the wheel
    // events below use the same point.
    click(300, 260);
    ASSERT_TRUE(area->textField->hasFocus());
    auto& field = *area->textField;
    for (int line = 1; line <= 12; ++line) {
        type("第" + std::to_string(line) + "行");
        // No Enter follows the twelfth line, otherwise an empty thirteenth would spoil the count
        // below.
        if (line < 12) inject([](platform::Input& in) { in.keyDown(platform::Keyboard::ENTER); });
        pass();
        // The caret's line, the last one, is fully in view after every pass.
        ASSERT_EQ(field.bottomScrollV(), field.numLines()) << "after line " << line;
    }
    ASSERT_EQ(field.numLines(), 12);
    const int32_t bottom = field.scrollV();
    // Scroll positions count from 1, so a larger value proves that typing has scrolled the area.
    ASSERT_GT(bottom, 1);

    // A positive wheel step scrolls up and lowers scrollV by that many lines; a negative one
    // raises it. From bottom, +2 and then -1 end at bottom - 1.
    inject([](platform::Input& in) { in.pointerWheel(300, 260, 2); });
    EXPECT_EQ(field.scrollV(), bottom - 2) << "two lines up";
    inject([](platform::Input& in) { in.pointerWheel(300, 260, -1); });
    EXPECT_EQ(field.scrollV(), bottom - 1);
    inject([](platform::Input& in) { in.pointerWheel(300, 260, 100); });
    EXPECT_EQ(field.scrollV(), 1) << "no further than the first line";
    // The caret is still on the twelfth line, out of view. A pass must not scroll back to it, or
    // the user could not read earlier lines.
    pass();
    EXPECT_EQ(field.scrollV(), 1) << "a pass keeps where the wheel left it";
}

}  // namespace
