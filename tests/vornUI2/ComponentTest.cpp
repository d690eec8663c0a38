// The second-generation component beside the first: where its resize
// notification goes, the move type it announces, and the visible skin of
// its background colour.

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "GenerationStage.hpp"
#include "platform/core/Containers.hpp"
#include "platform/core/Reflection.hpp"
#include "platform/display/Sprite.hpp"
#include "vornUI2/components/Component.hpp"
#include "vornUI2/events/VornUIEvent.hpp"
#include "vornui/components/Component.hpp"
#include "vornui/events/VornUIEvent.hpp"

namespace {

using platform::Event;
using platform::make;
using platform::Value;
using vornUI2_testing::Generation;
using Component1 = vornui::components::Component;
using Component2 = vornUI2::components::Component;

// The second-generation object is handed out as the first's type, so both can go through the same
// test body.
std::shared_ptr<Component1> makeComponent(Generation g, Value config = nullptr) {
    if (g == Generation::First) return make<Component1>(config);
    return make<Component2>(config);
}

class ComponentGenerations : public vornUI2_testing::GenerationStage {
protected:
    void SetUp() override { open(400, 300, ""); }
};

// The outer component listens in both phases, which separates an event that was never sent from
// one that was sent but does not bubble. In the second generation a listener on the inner
// component makes the event go out. It then passes the outer's capture phase and stops at the
// inner one.
TEST_F(ComponentGenerations, ResizeBubblesInTheFirstAndStaysWithOwnListenersInTheSecond) {
    struct Case {
        Generation generation;
        bool innerListens;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        // The first sends whether or not anyone listens, and it bubbles.
        {Generation::First, false, {"outer capture", "outer bubble"}},
        {Generation::First, true, {"outer capture", "inner", "outer bubble"}},
        // The second sends only to a listener of its own, and not upwards.
        {Generation::Second, false, {}},
        {Generation::Second, true, {"outer capture", "inner"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(nameOf(c.generation)) + (c.innerListens ? ", inner listens" : ""));
        auto outer = makeComponent(c.generation);
        auto inner = makeComponent(c.generation);
        outer->addChild(inner);
        log.clear();
        outer->addEventListener(Event::RESIZE, recorder("outer capture "), true);
        outer->addEventListener(Event::RESIZE, recorder("outer bubble "));
        if (c.innerListens) inner->addEventListener(Event::RESIZE, recorder("inner "));
        inner->resize();
        std::vector<std::string> heard;
        // A recorded line is the prefix followed by the event type, so cutting at " resize" leaves
        // just the prefix, for example "outer capture".
        for (const auto& line : log) heard.push_back(line.substr(0, line.find(" resize")));
        EXPECT_EQ(heard, c.heard);
    }
}

TEST_F(ComponentGenerations, BothAnnounceAMoveWithTheFirstGenerationsType) {
    EXPECT_STREQ(vornui::events::VornUIEvent::MOVE, "vornui_move");
    EXPECT_STREQ(vornUI2::events::VornUIEvent::MOVE, "move");
    for (Generation g : {Generation::First, Generation::Second}) {
        SCOPED_TRACE(nameOf(g));
        auto c = makeComponent(g);
        stage().addChild(c);
        // Listening for both names shows that the second generation sends "vornui_move" and not
        // its own "move" as well.
        c->addEventListener(vornui::events::VornUIEvent::MOVE, recorder());
        c->addEventListener(vornUI2::events::VornUIEvent::MOVE, recorder());
        log.clear();
        c->setX(10);
        c->setY(20);
        // The setters only mark the move, and the pass announces it. Two changes before one pass
        // therefore give a single event, and the log must hold exactly one line.
        EXPECT_TRUE(log.empty());
        pass();
        EXPECT_EQ(log, std::vector<std::string>{"vornui_move:-"});
    }
}

TEST_F(ComponentGenerations, BackgroundColourIsAVisibleSkinOnlyInTheSecond) {
    auto config = std::make_shared<platform::Object>();
    // Zero is a real colour here. It must not be taken for an unset one, which would read back as
    // white.
    config->set("bgColor", 0.0);  // black
    config->set("width", 50.0);
    config->set("height", 40.0);
    for (Generation g : {Generation::First, Generation::Second}) {
        SCOPED_TRACE(nameOf(g));
        auto c = makeComponent(g, Value(config));
        c->setX(10);
        c->setY(20);
        stage().addChild(c);
        pass();
        auto isBlack = [](uint32_t argb) { return (argb & 0xFFFFFF) == 0; };
        // Searches the whole stage for black pixels, so a skin drawn at a wrong place or size is
        // caught too.
        auto box = ink(0, 0, 400, 300, isBlack);
        if (g == Generation::First) {
            // The first generation has no such property: its skin stays invisible.
            EXPECT_TRUE(box.empty());
        } else {
            EXPECT_EQ(box.left, 10);
            EXPECT_EQ(box.top, 20);
            // The box's edges are inclusive: 10 + 50 - 1 = 59 across and 20 + 40 - 1 = 59 down.
            EXPECT_EQ(box.right, 59);
            EXPECT_EQ(box.bottom, 59);
            EXPECT_EQ(platform::getProperty(Value(c), "bgColor").toNumber(), 0);
        }
        stage().removeChild(c);
    }
}

TEST_F(ComponentGenerations, UnsetBackgroundColourReadsWhiteBehindTheInvisibleDefaultSkin) {
    auto c = make<Component2>();
    EXPECT_EQ(c->bgColor(), 0xFFFFFFu);
    ASSERT_TRUE(c->bgSkin());
    // The default skin exists but is hidden, so the white that the getter reports is not drawn.
    // Setting a colour shows the skin at once, without a pass.
    EXPECT_FALSE(c->bgSkin()->visible());
    c->setBgColor(0x336699);
    EXPECT_EQ(c->bgColor(), 0x336699u);
    EXPECT_TRUE(c->bgSkin()->visible());
    // Index 0 is the bottom of the display list, so the background stays behind the other
    // children.
    EXPECT_EQ(c->getChildIndex(c->bgSkin()), 0);
}

}  // namespace

namespace {

// Both classes are made through their records with a single argument, the type. Their payload is
// then read through the base class they share, so one body serves both.
TEST(ToolkitEvents, BothGenerationsMadeByClassNameCarryNullAsPayloadAndCopyAsTheirOwnClass) {
    for (const char* name : {"vornui.events::VornUIEvent", "vornUI2.events::VornUIEvent"}) {
        SCOPED_TRACE(name);
        const platform::ClassRecord* record = platform::classByName(name);
        ASSERT_NE(record, nullptr);
        // The span given to the constructor points at this value and does not own it, so it must
        // be a named local that outlives the call.
        const platform::Value type("select");
        auto made = record->construct(std::span<const platform::Value>(&type, 1)).as<ketrane::events::ObjectEvent>();
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(made->data.isNull()) << "null, not absent";
        EXPECT_EQ(made->type(), "select");
        auto copy = std::dynamic_pointer_cast<ketrane::events::ObjectEvent>(made->clone());
        ASSERT_NE(copy, nullptr);
        // Records are compared by address. A clone that fell back to the base class would still
        // pass the cast above but would carry a different record.
        EXPECT_EQ(&copy->classRecord(), record);
        EXPECT_TRUE(copy->data.isNull());
    }
}

}  // namespace
