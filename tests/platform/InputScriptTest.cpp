// The input script: parsing, its errors, and playing one on the headless
// backend's virtual clock.

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <fstream>

#include "InputStage.hpp"
#include "platform/backends/InputScript.hpp"
#include "platform/input/KeyboardEvent.hpp"
#include "platform/input/MouseEvent.hpp"
#include "platform/text/TextField.hpp"

namespace {

using platform::InputCommand;
using platform::InputScript;
using platform::Keyboard;
using Kind = InputCommand::Kind;
using platform::TextField;

TEST(InputScriptParsing, ReadsCommandsTimesKeysAndTextToTheEndOfTheLine) {
    auto script = InputScript::parse(
        "# a session\n"
        "\n"
        "@250 click 10 20.5\r\n"
        "  key ctrl+shift+Left\n"
        "type  你好 world \n"
        "drag 1 2 3 4 100\n"
        "keydown Back\n"
        "compose\n"
        "screenshot  out/shot one.png \n");
    const auto& c = script.commands();
    ASSERT_EQ(c.size(), 7u);
    EXPECT_EQ(c[0].kind, Kind::Click);
    EXPECT_EQ(c[0].at, 250);
    EXPECT_EQ(c[0].numbers, (std::vector<double>{10, 20.5}));
    EXPECT_EQ(c[0].line, 3);
    EXPECT_EQ(c[1].keyCode, Keyboard::LEFT);
    EXPECT_TRUE(c[1].modifiers.control && c[1].modifiers.shift && !c[1].modifiers.alt);
    EXPECT_EQ(c[2].text, " 你好 world ");  // one space separates, the rest is the text
    EXPECT_EQ(c[3].numbers.size(), 5u);
    EXPECT_EQ(c[4].keyCode, Keyboard::BACK);
    EXPECT_EQ(c[5].text, "");
    // Unlike typed text, a file name loses the blanks around it but keeps those inside.
    EXPECT_EQ(c[6].text, "out/shot one.png");
}

TEST(InputScriptParsing, ErrorsNameTheLine) {
    struct Case {
        const char* text;
        int line;
        const char* says;
    };
    const Case cases[] = {
        {"jump 1 2", 1, "unknown command"},
        {"wait 5\nclick 1", 2, "takes 2"},
        {"click 1 2 3", 1, "takes 2"},
        {"move 1 x", 1, "not a number"},
        {"key ctrl+Nope", 1, "unknown key"},
        {"key hyper+A", 1, "unknown modifier"},
        {"key", 1, "needs one key"},
        {"# fine\n\n@soon click 1 2", 3, "bad time"},
        {"screenshot   ", 1, "file name"},
        {"drag 1 2 3", 1, "takes 4 or 5"},
        // Numbers the player could not hold, or a wait without end.
        {"wheel 10 10 1e12", 1, "\"1e12\" is out of range"},
        {"move 1 2\nframe 3e9", 2, "\"3e9\" is out of range"},
        {"drag 1 2 3 4 1e300", 1, "\"1e300\" is out of range"},
        {"drag 1e300 2 3 4", 1, "out of range"},
        {"wait 1e300", 1, "out of range (0 to 86400000)"},
        {"wait -5", 1, "out of range"},
        {"@1e300 click 1 2", 1, "out of range"},
        {"click -2e6 0", 1, "out of range"},
    };
    for (const Case& c : cases) {
        try {
            InputScript::parse(c.text);
            // Reached only when parse did not throw; the loop then goes on with the next case.
            ADD_FAILURE() << c.text << " parsed";
        } catch (const platform::InputScriptError& e) {
            EXPECT_EQ(e.line(), c.line) << c.text;
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

TEST(InputScriptParsing, KeyNames) {
    struct Case {
        const char* name;
        uint32_t code;
    };
    // Upper and lower case do not matter: "q" and "W" both give the code of the capital. A single
    // digit names the digit key, so "7" is 55, while "65" is read as the code itself. f1 is 112
    // and F11 is 112 + 10 = 122.
    const Case cases[] = {{"q", 81},         {"W", 87},       {"7", 55},      {"Enter", 13}, {"ESC", 27},
                          {"back", 16777238}, {"F11", 122},    {"f1", 112},    {"Delete", 46}, {"home", 36},
                          {"65", 65},        {"Backspace", 8}, {"Tab", 9},    {"shift", 16}, {"ctrl", 17}};
    for (const Case& c : cases) EXPECT_EQ(platform::keyCodeForName(c.name), c.code) << c.name;
    // An unknown name gives a result that tests as false; it does not throw.
    for (const char* bad : {"", "F13", "F0", "+", "é", "1.5"}) EXPECT_FALSE(platform::keyCodeForName(bad)) << bad;
}

// Gives scripts something to act on: a button over 0..100 both ways that notes the virtual time of
// each click, an input field over 200..350 by 0..30, and a stage listener that collects the codes
// of pressed keys, also those that bubble up from the focused field.
class InputScriptPlaying : public input_testing::InputStage {
protected:
    void SetUp() override {
        InputStage::SetUp();
        button = box("button", 0, 0, 100, 100);
        stage().addChild(button);
        button->addEventListener(platform::MouseEvent::CLICK,
                                 platform::Callback::lambda([this] { clicks.push_back(backend().now()); }));
        field = platform::make<TextField>();
        field->setType(TextField::INPUT);
        field->setX(200);
        field->setWidth(150);
        field->setHeight(30);
        stage().addChild(field);
        stage().addEventListener(platform::KeyboardEvent::KEY_DOWN,
                                 platform::Callback::lambda([this](const std::shared_ptr<platform::KeyboardEvent>& e) {
                                     keys.push_back(e->keyCode());
                                 }));
    }
    std::shared_ptr<platform::Sprite> button;
    std::shared_ptr<TextField> field;
    std::vector<double> clicks;
    std::vector<uint32_t> keys;
};

TEST_F(InputScriptPlaying, ClicksHappenAtTheirTimesOnTheVirtualClock) {
    // Times are checked relative to the clock at the start: 100 for the first click, then 100 +
    // 400 = 500 after the wait. @200 has passed by then, so that click runs at once, as does the
    // tap, which counts as a click. The wait is a command too, hence 5 commands but 4 clicks.
    double start = backend().now();
    auto result = platform::playInputScript(loop(), InputScript::parse("@100 click 50 50\n"
                                                                       "wait 400\n"
                                                                       "click 50 50\n"
                                                                       "@200 click 50 50\n"  // already past
                                                                       "tap 50 50\n"));
    EXPECT_EQ(result.commandsRun, 5);
    ASSERT_EQ(clicks.size(), 4u);
    EXPECT_DOUBLE_EQ(clicks[0] - start, 100);
    EXPECT_DOUBLE_EQ(clicks[1] - start, 500);
    EXPECT_DOUBLE_EQ(clicks[2] - start, 500);
    EXPECT_DOUBLE_EQ(clicks[3] - start, 500);
}

TEST_F(InputScriptPlaying, TypingEditingAndTheClipboardReachTheFocusedField) {
    // Typing and Backspace leave "名字 o"; shift+Home selects it and ctrl+C copies it. End puts the
    // caret behind it, so the first ctrl+V appends a second copy. The clipboard command then sets
    // "!", which the second ctrl+V appends. The composition stays open and is not yet part of
    // text().
    platform::playInputScript(loop(), InputScript::parse("click 210 10\n"
                                                         "type 名字 ok\n"
                                                         "key Backspace\n"
                                                         "key shift+Home\n"
                                                         "key ctrl+C\n"
                                                         "key End\n"
                                                         "key ctrl+V\n"
                                                         "clipboard !\n"
                                                         "key ctrl+V\n"
                                                         "compose zi\n"));
    EXPECT_EQ(field->text(), "名字 o名字 o!");
    EXPECT_EQ(input().clipboard().text(), "!");
    EXPECT_EQ(field->compositionText(), "zi");
    // Only the key commands appear here: typing, the clipboard and composing send no key down, and
    // neither do the modifiers of a combination.
    EXPECT_EQ(keys, (std::vector<uint32_t>{8, 36, 67, 35, 86, 86}));
}

TEST_F(InputScriptPlaying, TheBackKeysDefaultActionStopsTheScript) {
    // Back is counted and heard by the listener before its default action ends the run, so 2
    // commands ran and W was not pressed.
    auto result = platform::playInputScript(loop(), InputScript::parse("key Q\nkey Back\nkey W\n"));
    EXPECT_TRUE(result.exitRequested);
    EXPECT_EQ(result.commandsRun, 2);
    EXPECT_EQ(keys, (std::vector<uint32_t>{81, 16777238}));
    EXPECT_FALSE(input().exitRequested());  // the player took the request

    // keys gathers over both runs, so it is emptied first. quit ends the script with a flag of its
    // own and no key event.
    keys.clear();
    result = platform::playInputScript(loop(), InputScript::parse("key Q\nquit\nkey W\n"));
    EXPECT_TRUE(result.quit);
    EXPECT_EQ(keys, (std::vector<uint32_t>{81}));
}

TEST_F(InputScriptPlaying, ADragMovesThePointerFrameByFrame) {
    std::vector<double> xs;
    stage().addEventListener(platform::MouseEvent::MOUSE_MOVE,
                             platform::Callback::lambda([&](const std::shared_ptr<platform::MouseEvent>& e) {
                                 xs.push_back(e->stageX());
                             }));
    double start = backend().now();
    // A frame at 60 per second lasts about 16.7 ms, so it takes at least 4 steps to keep each
    // within a frame, and each moves 100 / 4 = 25. The press at 0 sends no move, and the last step
    // lands exactly on 100.
    platform::playInputScript(loop(), InputScript::parse("drag 0 10 100 10 60\n"));
    // 60 ms at 60 frames per second: 4 steps of 15 ms, one a frame or less.
    EXPECT_EQ(xs, (std::vector<double>{25, 50, 75, 100}));
    EXPECT_DOUBLE_EQ(backend().now() - start, 60);
}

TEST_F(InputScriptPlaying, ScreenshotsWriteTheFrameAsPng) {
    auto dir = std::filesystem::temp_directory_path() / ("kaldora-script-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto path = (dir / "shot.png").string();
    // The second path lies in a folder that was not made. That failure is collected in errors with
    // its line and does not throw, and the first picture is still written.
    auto result = platform::playInputScript(
        loop(), InputScript::parse("click 210 10\ntype hi\nscreenshot " + path + "\nscreenshot " +
                                   (dir / "missing" / "x.png").string() + "\n"));
    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_NE(result.errors[0].find("line 4"), std::string::npos);
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    // cairo returns a surface even when reading failed, with the cause in its status, so this has
    // to hold before size and pixels mean anything.
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png), 400);
    EXPECT_EQ(cairo_image_surface_get_height(png), 300);
    // Opaque alpha FF in front of the fill 0x808080 that box() uses.
    EXPECT_EQ(platform::surfacePixel(png, 50, 50), 0xFF808080u);  // the button
    cairo_surface_destroy(png);
    std::filesystem::remove_all(dir);
}

// No line to name: the message says which file and why, not "line 0".
TEST_F(InputScriptPlaying, AFileThatCannotBeReadIsAnError) {
    try {
        InputScript::load("/nonexistent/kaldora.script");
        ADD_FAILURE() << "loaded";
    } catch (const platform::InputScriptError& e) {
        EXPECT_EQ(e.line(), 0);
        EXPECT_STREQ(e.what(), "cannot read /nonexistent/kaldora.script: No such file or directory");
    }
}

}  // namespace
