// The input event classes: made by name through reflection, and copied with
// everything they carry when a dispatched event is sent on again (as the
// toolkit does with a field's text notifications).

#include <gtest/gtest.h>

#include "InputStage.hpp"
#include "platform/input/FocusEvent.hpp"
#include "platform/input/KeyboardEvent.hpp"
#include "platform/input/MouseEvent.hpp"
#include "platform/text/TextEvent.hpp"
#include "platform/input/TouchEvent.hpp"

namespace {

using platform::Value;

// Checks that event objects keep their data on two routes: construction through a class record
// looked up by name, and a second dispatch of an event that was already dispatched once. The first
// test walks a table of constructor arguments and reads one property of each result back through
// reflection. The second sends a wheel event and then a text event from one sprite to another and
// inspects what the second sprite hears. The fixture itself adds nothing to InputStage.
class InputEvents : public input_testing::InputStage {};

TEST_F(InputEvents, EachClassIsMadeByNameWithItsArguments) {
    struct Case {
        const char* className;
        std::vector<Value> args;
        const char* property;
        Value expected;
    };
    // Arguments are positional. In the KeyboardEvent row 97 stands before 65 and keyCode must read
    // 65, so swapping the two numbers would fail. The FocusEvent row passes only a type, so its
    // bubbles value has to come from the class.
    const std::vector<Case> cases = {
        {"platform::MouseEvent", {Value("click"), Value(true), Value(false), Value(3.0), Value(4.0)}, "localY",
         Value(4.0)},
        {"platform::TouchEvent", {Value("touchBegin"), Value(true), Value(false), Value(int32_t{5}), Value(true)},
         "touchPointID", Value(int32_t{5})},
        {"platform::KeyboardEvent",
         {Value("keyDown"), Value(true), Value(true), Value(int32_t{97}), Value(int32_t{65})},
         "keyCode",
         Value(uint32_t{65})},
        {"platform::TextEvent", {Value("textInput"), Value(true), Value(true), Value("字")}, "text", Value("字")},
        {"platform::FocusEvent", {Value("focusIn")}, "bubbles", Value(true)},
    };
    for (const Case& c : cases) {
        const platform::ClassRecord* record = platform::classByName(c.className);
        ASSERT_NE(record, nullptr) << c.className;
        Value made = record->construct(c.args);
        auto event = made.as<platform::Event>();
        ASSERT_NE(event, nullptr) << c.className;
        EXPECT_EQ(event->type(), c.args[0].toString());
        EXPECT_TRUE(platform::strictEquals(platform::getProperty(made, c.property), c.expected))
            << c.className << "." << c.property;
    }
}

TEST_F(InputEvents, SendingAHeardEventOnCarriesEverythingItHeld) {
    auto inner = box("inner", 0, 0, 50, 50), outer = box("outer", 100, 0, 50, 50);
    stage().addChild(inner);
    stage().addChild(outer);
    std::shared_ptr<platform::MouseEvent> relayed;
    // The wheel turns at (10, 20), and this box covers x from 100 to 150, so this listener can
    // only be reached through the dispatch made by inner's listener.
    outer->addEventListener(platform::MouseEvent::MOUSE_WHEEL,
                            platform::Callback::lambda([&](const std::shared_ptr<platform::MouseEvent>& e) {
                                relayed = e;
                            }));
    inner->addEventListener(platform::MouseEvent::MOUSE_WHEEL,
                            platform::Callback::lambda([&](const std::shared_ptr<platform::Event>& e) {
                                outer->dispatchEvent(e);
                            }));
    // pointerWheel takes no modifiers, so Shift has to go down first for the wheel event to report
    // shiftKey.
    input().keyDown(platform::Keyboard::SHIFT, {.shift = true});
    input().pointerWheel(10, 20, 2);
    ASSERT_NE(relayed, nullptr);
    EXPECT_EQ(relayed->target(), outer);
    EXPECT_EQ(relayed->delta(), 2);
    EXPECT_DOUBLE_EQ(relayed->stageX(), 10);
    // Both boxes sit at the origin and draw at an offset, so local and stage coordinates agree and
    // y stays 20 after the target changes.
    EXPECT_DOUBLE_EQ(relayed->localY(), 20);
    EXPECT_TRUE(relayed->shiftKey());

    auto text = platform::make<platform::TextEvent>(platform::TextEvent::TEXT_INPUT, true, true, "好");
    // Nothing listens for text on inner; this dispatch only makes the event one that has been sent
    // before, which the dispatch on outer then repeats.
    inner->dispatchEvent(text);
    std::shared_ptr<platform::TextEvent> copy;
    outer->addEventListener(platform::TextEvent::TEXT_INPUT,
                            platform::Callback::lambda([&](const std::shared_ptr<platform::TextEvent>& e) {
                                copy = e;
                            }));
    outer->dispatchEvent(text);
    ASSERT_NE(copy, nullptr);
    // Compares pointers: the listener must receive a different object, not the one passed to
    // dispatchEvent.
    EXPECT_NE(copy, text);
    EXPECT_EQ(copy->text(), "好");
    EXPECT_TRUE(copy->cancelable());
}

}  // namespace
