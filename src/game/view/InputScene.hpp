#pragma once
// The name entry screen: the title picture, the prompt, the name input
// (at most 10 characters, cleaned by the word filter on every change until
// a pass changes nothing), the start button, two link buttons to the
// authors' pages and the credits line. Starting with a name stores it and
// switches to a new game screen. The name input has the keyboard when the
// screen shows, and Enter in it starts as the button does.

#include <memory>

#include "platform/core/Value.hpp"
#include "vornui/components/Page.hpp"

namespace platform {
class Event;
class KeyboardEvent;
}
namespace vornui::components {
class Button;
class Image;
class TextInput;
}  // namespace vornui::components
namespace vornUI2::components {
class Label;
}

namespace view {

class InputScene : public vornui::components::Page {
    PLATFORM_REFLECTED(InputScene)
public:
    static constexpr int32_t NAME_LIMIT = 10;
    static constexpr const char* PROMPT = "这位原始人你叫什么名字:";
    static constexpr const char* START = "开始求生";
    static constexpr const char* MORE_GAMES = "更多游戏";
    static constexpr const char* WEIBO = "微博";
    static constexpr const char* CREDITS = "Kaldora 制作组 · 2026 · 为四十八小时游戏创作马拉松而作";

    explicit InputScene(platform::ConstructKey key, platform::Value dataSource = nullptr);
    void createChildren() override;

    // The start button's handler.
    void onFinish();
    // Every change of the name input: the word filter over its text.
    void onNameChange(const std::shared_ptr<platform::Event>& event);
    // Enter in the name input.
    void onNameKey(const std::shared_ptr<platform::KeyboardEvent>& event);

    std::shared_ptr<vornui::components::Image> titleImage;
    // The two labels are of the toolkit's second generation.
    std::shared_ptr<vornUI2::components::Label> text;
    std::shared_ptr<vornui::components::TextInput> textInput;
    std::shared_ptr<vornui::components::Button> btn;
    std::shared_ptr<vornui::components::Button> moreGamesBtn;
    std::shared_ptr<vornui::components::Button> weiboBtn;
    std::shared_ptr<vornUI2::components::Label> credits;

private:
    void createLinks();
    // The caret after the stored name, so typing goes on from there.
    void focusName(const std::shared_ptr<platform::Event>& event);
    void caretToEnd();

    bool _finished = false;
};

}  // namespace view
