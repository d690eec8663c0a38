/*
 * Builds the name entry screen and guards the way from it into a game. createChildren() lays out
 * the picture, prompt, input, buttons, credits and notice line, with pixel sizes and offsets
 * multiplied by the toolkit's scale, and binds the handlers. Typed text passes through the word
 * filter on each change, and the start button and Enter both end in onFinish(), which switches to
 * a new GameView at most once. The notice line is shared: its resting text is the store's state,
 * and a failed link covers that until a timer restores it.
 */
#include "game/view/InputScene.hpp"

#include <string>

#include "game/app/Settings.hpp"
#include "game/manager/GameManager.hpp"
#include "game/manager/Singletons.hpp"
#include "game/view/GameView.hpp"
#include "game/view/Pictures.hpp"
#include "ketrane/manager/SingletonManager.hpp"
#include "ketrane/tween/ViewSwitcher.hpp"
#include "platform/core/Callback.hpp"
#include "platform/display/Shape.hpp"
#include "platform/display/Stage.hpp"
#include "platform/input/Input.hpp"
#include "platform/input/KeyboardEvent.hpp"
#include "platform/loop/Timer.hpp"
#include "platform/net/OpenUrl.hpp"
#include "platform/pixels/Geometry.hpp"
#include "platform/store/LocalStore.hpp"
#include "platform/text/TextField.hpp"
#include "vornUI2/components/Label.hpp"
#include "vornui/VornUI.hpp"
#include "vornui/components/Button.hpp"
#include "vornui/components/Image.hpp"
#include "vornui/components/Label.hpp"
#include "vornui/components/TextInput.hpp"

namespace view {

using platform::Callback;
using platform::make;
using vornui::VornUI;
using vornui::components::Button;
using vornUI2::components::Label;
using vornui::components::Page;
using vornui::components::TextInput;

const platform::ClassRecord& InputScene::staticClass() {
    static const platform::ClassRecord& r = platform::ClassBuilder<InputScene>("view::InputScene")
                                                .base<Page>()
                                                .constructor([](const platform::Args& a) {
                                                    return make<InputScene>(a.get<platform::Value>(0, nullptr));
                                                })
                                                .build();
    return r;
}

namespace {

// A white field with a black border 2 pixels wide that keeps its width
// when stretched: a 100 × 100 black square, a white 96 × 96 one inside, and
// a nine-slice grid around the white one.
std::shared_ptr<platform::Shape> nameFieldBackground() {
    auto shape = make<platform::Shape>();
    auto& g = *shape->graphics();
    g.beginFill(0x000000);
    g.drawRect(0, 0, 100, 100);
    g.endFill();
    g.beginFill(0xFFFFFF);
    g.drawRect(2, 2, 96, 96);
    g.endFill();
    // The centre starts at 4, not 2, so each fixed margin holds the 2 pixels of border and 2 of
    // white; the stretched part, 4 to 96, is plain white.
    shape->setScale9Grid(std::make_shared<platform::Rectangle>(4, 4, 92, 92));
    return shape;
}

// Dark red: reads on the snow and the sky of the title picture.
constexpr uint32_t NOTICE_COLOUR = 0xA00000;

}  // namespace

InputScene::InputScene(platform::ConstructKey key, platform::Value dataSource) : Page(key, std::move(dataSource)) {}

void InputScene::createChildren() {
    Page::createChildren();
    const double s = VornUI::scale();

    // Added first, so the picture lies beneath the controls added after it.
    titleImage = make<vornui::components::Image>();
    titleImage->setPercentWidth(1);
    titleImage->setPercentHeight(1);
    titleImage->setBitmapData(Pictures::title());
    addChild(titleImage);

    text = make<Label>(PROMPT);
    text->setWidth(400 * s);
    text->setFontSize(24 * s);
    text->setCenterX(0);
    text->setCenterY(0);
    addChild(text);

    // Starts with the name GameManager holds, so a returning player can press Enter straight away.
    textInput = make<TextInput>(manager::GameManager::playerName());
    textInput->setWidth(400 * s);
    textInput->setCenterX(0);
    textInput->setCenterY(120 * s);
    textInput->setAlign("C");
    textInput->setMaxChars(NAME_LIMIT);
    textInput->setFontSize(24 * s);
    textInput->setBgSkin(nameFieldBackground());
    textInput->addEventListener("change", Callback::bind(self<InputScene>(), &InputScene::onNameChange));
    textInput->addEventListener(platform::KeyboardEvent::KEY_DOWN, Callback::bind(self<InputScene>(), &InputScene::onNameKey));
    addChild(textInput);
    addEventListener(platform::Event::ADDED_TO_STAGE, Callback::bind(self<InputScene>(), &InputScene::focusName));

    btn = make<Button>(START);
    btn->setCenterX(0);
    btn->setCenterY(200 * s);
    btn->label()->setColor(0x000000);
    btn->clickHandler = Callback::bind(self<InputScene>(), &InputScene::onFinish);
    addChild(btn);

    createLinks();

    credits = make<Label>(CREDITS);
    credits->setWidth(800 * s);
    credits->setBottom(10 * s);
    credits->setCenterX(0);
    credits->setFontSize(24 * s);
    credits->setAlign("C");
    addChild(credits);
    createNotice();
}

void InputScene::createNotice() {
    const double s = VornUI::scale();
    notice = make<vornui::components::Label>("");
    notice->setWidth(800 * s);
    notice->setCenterX(0);
    notice->setCenterY(265 * s);
    notice->setAlign("C");
    notice->setFontSize(20 * s);
    notice->setColor(NOTICE_COLOUR);
    // The line is wider than the button above it and gets no pointer input, so it can't take
    // clicks meant for what lies beneath.
    notice->setMouseEnabled(false);
    notice->setMouseChildren(false);
    addChild(notice);
    showStoreNotice();
}

// The order of the tests is the priority, as only one line fits: an unreadable store hides a
// failed write, and a failed write hides the report of a corrupt store. An empty result means
// there is nothing to tell.
std::string InputScene::storeNotice() {
    const auto store = ketrane::manager::SingletonManager::sharedObject().store();
    using Loaded = platform::LocalStore::Loaded;
    if (store->loaded() == Loaded::Unreadable) return STORE_UNREADABLE;
    if (store->lastFlushFailed()) return STORE_UNWRITABLE;
    if (store->loaded() == Loaded::Corrupt) return STORE_CORRUPT;
    return {};
}

// Reads the store's state afresh, so when it runs as the timer's callback it shows what holds
// then, not what held when the link failed.
void InputScene::showStoreNotice() {
    const std::string line = storeNotice();
    notice->setText(line);
    notice->setVisible(!line.empty());
}

void InputScene::showNotice(const std::string& line, bool transient) {
    notice->setText(line);
    notice->setVisible(true);
    // A timer left from an earlier notice would wipe this one early: with a second failure 3
    // seconds after the first, the new line would last 1 second instead of 4. A notice that isn't
    // transient also cancels it and so stays.
    platform::clearTimeout(_noticeTimer);
    _noticeTimer = 0;
    if (transient) _noticeTimer = platform::setTimeout(Callback::bind(self<InputScene>(), &InputScene::showStoreNotice), TRANSIENT_MS);
}

void InputScene::openLink(const std::string& url) {
    // The opener reports why on the error output; the player sees it here.
    if (!platform::openURL(url)) showNotice(LINK_FAILED + url, true);
}

void InputScene::createLinks() {
    const double s = VornUI::scale();
    const app::Settings& settings = app::Settings::current();
    moreGamesBtn = make<Button>(MORE_GAMES);
    moreGamesBtn->setRight(10 * s);
    moreGamesBtn->setTop(10 * s);
    moreGamesBtn->setHeight(60 * s);
    // The scene holds the buttons and they hold these handlers, so a shared pointer captured here
    // would close a ring and keep the scene alive. Once the scene is gone, a click does nothing.
    std::weak_ptr<InputScene> weak = self<InputScene>();
    auto opener = [weak](std::string url) {
        return Callback::lambda([weak, url] {
            if (auto scene = weak.lock()) scene->openLink(url);
        });
    };
    moreGamesBtn->clickHandler = opener(settings.moreGamesUrl);
    addChild(moreGamesBtn);

    weiboBtn = make<Button>(WEIBO);
    weiboBtn->setRight(10 * s);
    weiboBtn->setTop(80 * s);
    weiboBtn->clickHandler = opener(settings.weiboUrl);
    addChild(weiboBtn);
}

void InputScene::onNameChange(const std::shared_ptr<platform::Event>&) {
    const std::string typed = textInput->text();
    const std::string cleaned = manager::Singletons::sWordFilter()->searchAndReplace(typed);
    // Writing the cleaned text back is a change again, so this repeats until
    // a pass changes nothing; every changing pass shortens the text.
    if (cleaned != typed) textInput->setText(cleaned);
}

void InputScene::focusName(const std::shared_ptr<platform::Event>& event) {
    auto stage = this->stage();
    // Acts only when the scene itself is the event's target, so the same event coming from another
    // object doesn't move the focus.
    if (!stage || event->target().get() != this) return;
    platform::Input::of(*stage).setFocus(textInput->textField);
    // After the input's own deferred calls have put the stored name in.
    callLater(Callback::bind(self<InputScene>(), &InputScene::caretToEnd));
}

void InputScene::caretToEnd() {
    const auto& field = textInput->textField;
    // Equal start and end give a bare caret with nothing selected, so the first key typed doesn't
    // replace the stored name.
    field->setSelection(field->length(), field->length());
}

void InputScene::onNameKey(const std::shared_ptr<platform::KeyboardEvent>& event) {
    if (event && event->keyCode() == platform::Keyboard::ENTER) onFinish();
}

void InputScene::onFinish() {
    // A second press while the screen slides away would start a second game
    // beneath the first, both listening to the keys.
    if (_finished) return;
    const std::string name = textInput->text();
    // Returns before _finished is set, so pressing start with an empty field leaves the screen
    // usable and the player can try again.
    if (name.empty()) return;
    // Set before the switch begins and not reset here, so one scene starts one game; a further one
    // needs a new scene.
    _finished = true;
    // The name is stored before the GameView is made, so the new screen can already read it from
    // GameManager.
    manager::GameManager::setPlayerName(name);
    ketrane::tween::ViewSwitcher::switchView(self<InputScene>(), make<GameView>());
}

}  // namespace view
