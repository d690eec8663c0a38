#pragma once
// A fixture for input tests: the headless stage, named boxes to point at,
// and a log of the events that listeners heard.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HeadlessStage.hpp"
#include "platform/core/Callback.hpp"
#include "platform/input/Input.hpp"
#include "platform/display/Sprite.hpp"
#include "platform/text/TextField.hpp"
#include "platform/text/TextFormat.hpp"

namespace input_testing {

class InputStage : public display_testing::HeadlessStage {
protected:
    void SetUp() override {
        HeadlessStage::SetUp();
        open(400, 300);
    }

    platform::Input& input() { return platform::Input::of(stage()); }

    // A sprite filled over (x, y, w, h) of its own coordinates, placed at the origin.
    static std::shared_ptr<platform::Sprite> box(const std::string& name, double x, double y, double w, double h) {
        auto s = platform::make<platform::Sprite>();
        s->setName(name);
        s->graphics()->beginFill(0x808080);
        s->graphics()->drawRect(x, y, w, h);
        s->graphics()->endFill();
        return s;
    }

    // Records "<type>@<listener>:<target name>" for each event heard.
    platform::Callback recorder(const std::string& who) {
        return platform::Callback::lambda([this, who](const std::shared_ptr<platform::Event>& e) {
            auto target = std::dynamic_pointer_cast<platform::DisplayObject>(e->target());
            log.push_back(e->type() + "@" + who + ":" + (target ? target->name() : "?"));
        });
    }
    void listen(const std::shared_ptr<platform::DisplayObject>& node, std::initializer_list<const char*> types) {
        for (const char* type : types) node->addEventListener(type, recorder(node->name()));
    }

    // Runs the action as the headless backend's input at the next event delivery.
    template <class F>
    void inject(F action) {
        backend().post([action](platform::MainLoop& loop) { action(platform::Input::of(loop)); });
        loop().advance(0);
    }

    // A press and release at one stage point, as one delivery.
    void click(double x, double y) {
        inject([x, y](platform::Input& in) {
            in.pointerDown(x, y);
            in.pointerUp(x, y);
        });
    }

    // An input field at (10, 10), 300 wide, on the stage, in the toolkit's
    // Chinese font list.
    std::shared_ptr<platform::TextField> addInputField(double fontSize, double height) {
        auto format = platform::make<platform::TextFormat>();
        format->font = "微软雅黑,Helvetica";
        format->size = fontSize;
        auto field = platform::make<platform::TextField>();
        field->setDefaultTextFormat(format);
        field->setType(platform::TextField::INPUT);
        field->setX(10);
        field->setY(10);
        field->setWidth(300);
        field->setHeight(height);
        stage().addChild(field);
        return field;
    }

    std::vector<std::string> log;
};

}  // namespace input_testing
