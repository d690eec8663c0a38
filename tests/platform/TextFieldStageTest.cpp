// Text fields in the display tree, drawn by the headless stage.

#include <gtest/gtest.h>

#include "HeadlessStage.hpp"
#include "TextInk.hpp"
#include "platform/display/Sprite.hpp"
#include "platform/text/TextField.hpp"

namespace {

using platform::TextAlign;
using platform::TextField;

// Each test opens a 400 by 100 stage, puts one field into it through addField and reads the frame
// back as the box of its dark pixels, so positions are in stage pixels and include the field's own
// offset.
class TextFieldOnStage : public display_testing::HeadlessStage {
protected:
    // A field 320 wide at (40, 20) inside a sprite at the stage's origin.
    std::shared_ptr<TextField> addField(TextAlign align, const char* text) {
        auto format = platform::make<platform::TextFormat>();
        format->font = "微软雅黑,Helvetica";
        format->size = 24;
        format->align = align;
        auto field = platform::make<TextField>();
        field->setDefaultTextFormat(format);
        field->setWidth(320);
        field->setHeight(40);
        field->setX(40);
        field->setY(20);
        field->setText(text);
        holder = platform::make<platform::Sprite>();
        holder->addChild(field);
        stage().addChild(holder);
        return field;
    }

    // The box of the dark pixels of a fresh frame.
    textink::Ink darkInk() {
        loop().runFrame();
        textink::Ink box;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 400; ++x) {
                uint32_t p = pixel(x, y);
                if (((p >> 8) & 0xFF) > 128) continue;  // green channel: bright is background
                // The first dark pixel seeds all four sides; a minimum taken against the blank
                // value -1 would never leave it.
                if (box.blank()) box = {x, y, x, y};
                box.left = std::min(box.left, x), box.right = std::max(box.right, x);
                box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
            }
        return box;
    }

    void SetUp() override {
        HeadlessStage::SetUp();
        open(400, 100);
    }

    // Kept by the fixture so that a test can scale the field's parent after the field is on the
    // stage.
    std::shared_ptr<platform::Sprite> holder;
};

TEST_F(TextFieldOnStage, CentredChineseTextIsCentredInTheFieldWhereverItIs) {
    addField(TextAlign::Center, "这位原始人你叫什么名字");
    textink::Ink ink = darkInk();
    ASSERT_FALSE(ink.blank());
    // The field covers columns 40 to 359, so the margins are ink.left - 40 and 359 - ink.right.
    EXPECT_NEAR(ink.left - 40, 40 + 320 - 1 - ink.right, 2);
    EXPECT_GE(ink.top, 20);
}

TEST_F(TextFieldOnStage, RightAlignedChineseTextEndsAtTheFieldsGutter) {
    addField(TextAlign::Right, "第1天");
    textink::Ink ink = darkInk();
    ASSERT_FALSE(ink.blank());
    EXPECT_NEAR(ink.right + 1, 40 + 320 - 2, 2);
}

TEST_F(TextFieldOnStage, ANewTextShowsInTheNextFrameAndScalesWithItsParent) {
    auto field = addField(TextAlign::Left, "中");
    textink::Ink one = darkInk();
    field->setText("中中");
    // The text changed between two frames, so the field must be drawn again with no other call on
    // the stage.
    textink::Ink two = darkInk();
    EXPECT_GT(two.width(), one.width() * 3 / 2);

    holder->setScaleX(0.5);
    textink::Ink half = darkInk();
    EXPECT_NEAR(half.width(), two.width() / 2.0, 2);
    // At half scale the field's left edge at 40 lands on 20 and its gutter of 2 shrinks to 1.
    EXPECT_NEAR(half.left, 20 + 1, 2);
}

}  // namespace
