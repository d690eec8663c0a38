// What an edited text field shows: the caret and the selection while it has
// the focus, and the input method's composition underlined in place until it
// is committed.

#include <gtest/gtest.h>

#include <algorithm>

#include "InputStage.hpp"
#include "platform/text/TextEvent.hpp"
#include "platform/text/TextField.hpp"

namespace {

using platform::TextField;
using Log = std::vector<std::string>;

// Dark pixels inside the field's box (10..310, 10..60) of a fresh frame.
struct Ink {
    // Both bounds start beyond any real column, so the first dark pixel sets them both. With no
    // ink at all right stays below left, and width() returns 0.
    int left = 1 << 30, right = -1, pixels = 0;
    int longestRun = 0;  // the longest unbroken row of dark pixels
    int width() const { return right < left ? 0 : right - left + 1; }
};

class TextEditDrawing : public input_testing::InputStage {
protected:
    void SetUp() override {
        // The stage has to be set up before a field can be added to it.
        InputStage::SetUp();
        field = addInputField(28, 50);
        // One listener serves both types. A TextEvent logs the text it carries and any other event
        // logs the field's current text, so the log shows the order of the two as well as their
        // content.
        for (const char* type : {platform::TextEvent::TEXT_INPUT, platform::Event::CHANGE})
            field->addEventListener(type, platform::Callback::lambda([this](const std::shared_ptr<platform::Event>& e) {
                                        auto text = std::dynamic_pointer_cast<platform::TextEvent>(e);
                                        events.push_back(e->type() + ":" + (text ? text->text() : field->text()));
                                    }));
    }

    Ink ink() {
        // Runs a frame first, so that changes made since the last one are on screen before the
        // pixels are read.
        loop().runFrame();
        Ink ink;
        for (int y = 10; y < 60; ++y) {
            // Starts again in each row, so a run never joins the end of one row to the start of
            // the next.
            int run = 0;
            for (int x = 10; x < 310; ++x) {
                // Looks at the green byte alone; a value below 100 counts as dark.
                bool dark = ((pixel(x, y) >> 8) & 0xFF) < 100;
                run = dark ? run + 1 : 0;
                ink.longestRun = std::max(ink.longestRun, run);
                if (!dark) continue;
                ++ink.pixels;
                ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
            }
        }
        return ink;
    }
    int selectionPixels() {
        loop().runFrame();
        int n = 0;
        for (int y = 10; y < 60; ++y)
            for (int x = 10; x < 310; ++x)
                n += display_testing::colorNear(pixel(x, y), 0xFF000000 | TextField::SELECTION_COLOR, 8) ? 1 : 0;
        return n;
    }

    std::shared_ptr<TextField> field;
    Log events;
};

TEST_F(TextEditDrawing, TheCaretShowsAtTheGutterOnlyWhileTheFieldHasTheFocus) {
    // An empty field without focus draws nothing dark, so the ink measured next belongs to the
    // caret.
    EXPECT_EQ(ink().pixels, 0);
    input().setFocus(field);
    Ink focused = ink();
    EXPECT_EQ(focused.width(), 1);
    // The box begins at x = 10, which puts the caret 2 pixels inside it.
    EXPECT_EQ(focused.left, 12);
    EXPECT_GT(focused.pixels, 20);  // a line as high as the text
    input().setFocus(nullptr);
    EXPECT_EQ(ink().pixels, 0);
}

TEST_F(TextEditDrawing, TheSelectionIsHighlightedOnlyWhileTheFieldHasTheFocus) {
    field->setText("选择 this");
    input().setFocus(field);
    // Focus alone must not paint the highlight; it takes a selection that is not empty.
    EXPECT_EQ(selectionPixels(), 0);
    field->setSelection(0, field->length());
    EXPECT_GT(selectionPixels(), 500);
    input().setFocus(nullptr);
    EXPECT_EQ(selectionPixels(), 0);
}

TEST_F(TextEditDrawing, CompositionTextShowsUnderlinedInPlaceAndThenIsCommitted) {
    input().setFocus(field);
    inject([](platform::Input& in) { in.compositionText("中文", 1); });
    // Text still being composed is shown but kept out of text(), and no event is sent for it until
    // the commit.
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(field->compositionText(), "中文");
    Ink composing = ink();
    EXPECT_GT(composing.width(), 40);
    // The underline runs unbroken under both characters.
    EXPECT_GT(composing.longestRun, composing.width() * 8 / 10);
    EXPECT_TRUE(events.empty());

    inject([](platform::Input& in) { in.textInput("中文"); });
    EXPECT_EQ(field->text(), "中文");
    EXPECT_EQ(field->compositionText(), "");
    EXPECT_EQ(events, (Log{"textInput:中文", "change:中文"}));
    Ink committed = ink();
    // The same two characters stay in place, so the width hardly changes. Only the unbroken row
    // goes: the strokes of the characters leave gaps, which keeps the longest run under 60% of the
    // width.
    EXPECT_NEAR(committed.width(), composing.width(), 3);
    EXPECT_LT(committed.longestRun, committed.width() * 6 / 10);
}

TEST_F(TextEditDrawing, AnEndedCompositionLeavesNothingAndACommitKeepsToTheLimit) {
    input().setFocus(field);
    input().compositionText("zhong");
    // Empty composition text ends the composition without committing anything.
    input().compositionText("");
    EXPECT_EQ(ink().width(), 1);  // the caret alone
    field->setMaxChars(1);
    input().compositionText("中文");
    // The limit leaves room for one unit, so the commit is cut to "中", and the event carries the
    // cut text rather than what the input method sent.
    input().textInput("中文");
    EXPECT_EQ(field->text(), "中");
    EXPECT_EQ(events, (Log{"textInput:中", "change:中"}));
}

TEST_F(TextEditDrawing, LosingTheFocusDropsTheComposition) {
    input().setFocus(field);
    input().compositionText("pin");
    // Nothing is committed on the way out: the field ends up empty, with neither underline nor
    // caret.
    input().setFocus(nullptr);
    EXPECT_EQ(field->compositionText(), "");
    EXPECT_EQ(ink().pixels, 0);
}

}  // namespace
