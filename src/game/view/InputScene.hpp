#pragma once
// The name entry screen: the title picture, the prompt, the name input
// (at most 10 characters, cleaned by the word filter on every change until
// a pass changes nothing), the start button, two link buttons to the
// authors' pages and the credits line. Starting with a name stores it and
// switches to a new game screen. The name input has the keyboard when the
// screen shows, and Enter in it starts as the button does. A line under the
// button tells the player what went wrong out of sight: a local store that
// could not be read or written, a link that could not be opened.

#include <memory>

#include "game/manager/GameManager.hpp"
#include "platform/core/Value.hpp"
#include "vornui/components/Page.hpp"

namespace platform {
class Event;
class KeyboardEvent;
}
namespace vornui::components {
class Button;
class Label;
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
    static constexpr int32_t NAME_LIMIT = static_cast<int32_t>(manager::GameManager::NAME_LIMIT);
    static constexpr const char* PROMPT = "这位原始人你叫什么名字:";
    static constexpr const char* START = "开始求生";
    static constexpr const char* MORE_GAMES = "更多游戏";
    static constexpr const char* WEIBO = "微博";
    static constexpr const char* CREDITS = "Kaldora 制作组 · 2026 · 为四十八小时游戏创作马拉松而作";
    static constexpr const char* STORE_UNREADABLE = "存档无法读取，这次的名字不会被保存。";
    static constexpr const char* STORE_CORRUPT = "存档已损坏，已另存一份并重新开始。";
    static constexpr const char* STORE_UNWRITABLE = "存档无法写入，名字不会被保存。";
    static constexpr const char* LINK_FAILED = "无法打开网页：";
    // How long a link's failure stays on screen.
    static constexpr double TRANSIENT_MS = 4000;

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
    // Hidden while there is nothing to tell.
    std::shared_ptr<vornui::components::Label> notice;

    // Shows the line; a transient one goes after TRANSIENT_MS, back to what
    // the store's state says.
    void showNotice(const std::string& line, bool transient);

private:
    void createLinks();
    // The caret after the stored name, so typing goes on from there.
    void focusName(const std::shared_ptr<platform::Event>& event);
    void caretToEnd();
    void createNotice();
    // The store's state as a line; none when all is well.
    static std::string storeNotice();
    void showStoreNotice();
    void openLink(const std::string& url);

    bool _finished = false;
    uint32_t _noticeTimer = 0;
};

}  // namespace view
