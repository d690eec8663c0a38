#pragma once
// The story panel: a black page over the whole screen with the story text
// in the middle and the continue button at the bottom. The continue
// button's own handler hides the panel; the game screen adds its own
// listener after it, which plays on once the hero is dead.

#include <memory>
#include <string>

#include "platform/core/Value.hpp"
#include "vornui/components/Page.hpp"

namespace platform {
class Shape;
}
namespace vornui::components {
class Button;
class Label;
}  // namespace vornui::components

namespace view::ui {

class StoryView : public vornui::components::Page {
    PLATFORM_REFLECTED(StoryView)
public:
    static constexpr const char* FONT = "微软雅黑";
    static constexpr const char* CONTINUE = "继续";

    explicit StoryView(platform::ConstructKey key, platform::Value dataSource = nullptr);
    void createChildren() override;

    // The background over the whole stage and the text's height, for the
    // stage's current size (the game screen calls it again on a resize).
    void fitToStage();

    // The continue button's own handler: hides the panel.
    void onConfirmBtn();

    // The story text.
    std::shared_ptr<vornui::components::Label> label;
    // The continue button.
    std::shared_ptr<vornui::components::Button> btn;

private:
    std::shared_ptr<platform::Shape> _background;
};

}  // namespace view::ui
