#pragma once
// The demo's stage content: a button that turns green and counts its
// clicks, and a text field to type into. Every change is reported as one
// line on the output, so a script driving the window knows when to look.

#include <memory>
#include <ostream>

#include "platform/display/Sprite.hpp"
#include "platform/display/Stage.hpp"
#include "platform/text/TextField.hpp"

namespace demo {

// Where things are, in stage pixels (the smoke test clicks and reads here).
struct DemoLayout {
    static constexpr double BUTTON_X = 40, BUTTON_Y = 40, BUTTON_WIDTH = 240, BUTTON_HEIGHT = 80;
    static constexpr double FIELD_X = 40, FIELD_Y = 160, FIELD_WIDTH = 400, FIELD_HEIGHT = 48;
    static constexpr uint32_t BACKGROUND = 0x2E4057;
    static constexpr uint32_t BUTTON_IDLE = 0x3A7BD5;
    static constexpr uint32_t BUTTON_CLICKED = 0x2EAD5C;
};

class DemoScene {
public:
    DemoScene(platform::Stage& stage, std::ostream& log);

private:
    void buildButton(platform::Stage& stage);
    void buildField(platform::Stage& stage);
    void paintButton(uint32_t color);
    void listen(platform::Stage& stage);

    std::ostream& log_;
    std::shared_ptr<platform::Sprite> button_;
    std::shared_ptr<platform::TextField> buttonLabel_;
    std::shared_ptr<platform::TextField> field_;
    int clicks_ = 0;
};

}  // namespace demo
