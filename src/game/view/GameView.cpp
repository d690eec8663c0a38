/*
 * The windowed play screen: it turns clicks, keys and button presses into choices for the rules'
 * game and shows what the game reports back. Reaching the stage starts it: the scene is built,
 * then the controls, then the game gets its observer and its tribe. From then on input goes to
 * runAction or pass, and the results return through the observer methods, which move the hero,
 * show the story panel and refresh the field. The member views are kept in the order of the game's
 * players, hero first, and several methods count on that. preDestroy takes the screen out of
 * service when the player leaves.
 */
#include "game/view/GameView.hpp"

#include <algorithm>

#include "game/app/Settings.hpp"
#include "game/app/Transcript.hpp"
#include "game/manager/GameManager.hpp"
#include "game/manager/Singletons.hpp"
#include "game/model/NumberFormat.hpp"
#include "game/model/OfflinePlay.hpp"
#include "game/view/InputScene.hpp"
#include "game/view/SpaceView.hpp"
#include "game/view/building/Buildings.hpp"
#include "game/view/building/RestaurantView.hpp"
#include "game/view/human/HumanView.hpp"
#include "game/view/ui/StoryView.hpp"
#include "ketrane/display/Draw.hpp"
#include "ketrane/manager/UpdateManager.hpp"
#include "ketrane/tween/ViewSwitcher.hpp"
#include "platform/core/Callback.hpp"
#include "platform/display/Filters.hpp"
#include "platform/pixels/Geometry.hpp"
#include "platform/display/Sprite.hpp"
#include "platform/display/Stage.hpp"
#include "platform/input/KeyboardEvent.hpp"
#include "platform/input/MouseEvent.hpp"
#include "platform/loop/Timer.hpp"
#include "vornui/VornUI.hpp"
#include "vornui/components/Button.hpp"
#include "vornui/components/Container.hpp"
#include "vornui/components/Label.hpp"
#include "vornui/components/TextArea.hpp"

namespace view {

using model::SurvivalGame;
using platform::Callback;
using platform::make;
using vornui::VornUI;
using vornui::components::Button;
using vornui::components::Container;
using vornui::components::Label;
using vornui::components::Page;
using vornui::components::TextArea;

// The function-local static builds the record on the first call and hands out the same one
// afterwards.
const platform::ClassRecord& GameView::staticClass() {
    static const platform::ClassRecord& r = platform::ClassBuilder<GameView>("view::GameView")
                                                .base<Page>()
                                                .method("refreashView", &GameView::refreashView)
                                                .method("preDestroy", &GameView::preDestroy)
                                                .build();
    return r;
}

namespace {

// Where the buildings stand on the play field.
constexpr model::FieldPosition HOUSE_AT{800, 100};
// The same point as model::FIRE_POSITION, the default centre of placeAroundFire. Move both
// together, or the members will ring an empty spot.
constexpr model::FieldPosition FIRE_AT{550, 200};
constexpr model::FieldPosition FOOD_AT{300, 100};
constexpr model::FieldPosition HUNTING_AT{400, 450};
constexpr model::FieldPosition SEEK_AT{750, 400};
constexpr double NIGHT_MASK_ALPHA = 0.6;

// The chance is stored as a fraction, so it is multiplied by 100 for display: 0.25 would read as
// 25%.
std::string dangerNote(std::string_view work) {
    return "注意：晚上" + std::string(work) + "非常危险。死亡率每次增加：" +
           model::NumberFormat::whole(SurvivalGame::nightDeathChance * 100) + "%";
}

}  // namespace

GameView::GameView(platform::ConstructKey key, platform::Value dataSource) : Page(key, std::move(dataSource)) {}

// The game holds a plain pointer to this view as its observer, so it is detached before anything
// is torn down. After a normal farewell preDestroy has already closed the client, and close runs
// here a second time.
GameView::~GameView() {
    _game.setObserver(nullptr);
    if (_client) _client->close();
}

// Only registration happens here. Building the scene needs stage(), so it waits until the view has
// been added to one.
void GameView::afterConstruct() {
    Page::afterConstruct();
    manager::GameManager::gameView = self<GameView>();
    addEventListener(platform::Event::ADDED_TO_STAGE, Callback::bind(self<GameView>(), &GameView::onAddedToStage));
}

void GameView::onAddedToStage(const std::shared_ptr<platform::Event>&) {
    // A view can be added to a stage more than once; without this flag a second arrival would
    // build a second scene and start the tribe again.
    if (_started) return;
    _started = true;
    start();
}

// The order matters: the story handler and the observer methods use the story panel, the buttons
// and the field without null checks, and opening the client or playing offline can report back at
// once. So the scene and the controls come first, the observer next, and the game's start last.
void GameView::start() {
    auto me = self<GameView>();
    auto stage = this->stage();
    // Ticks on a display object of its own: enterFrame reaches every live
    // object, and a manager holding the stage would keep the stage, and
    // this screen on it, alive in a cycle.
    _oefManager = make<ketrane::manager::UpdateManager>(nullptr, true);
    _oefManager->addFun(Callback::bind(me, &GameView::update));
    // The field's update follows the models and the bob clock alone: under
    // the story panel its ticks may wait and be replayed.
    _oefManager->setTicksMayWait(true);
    // Kept in a member because keyboardReleased must pass the same callback to
    // removeEventListener.
    _keyListener = Callback::bind(me, &GameView::onKeyDown);
    stage->addEventListener(platform::KeyboardEvent::KEY_DOWN, _keyListener);
    addExternalListener(stage, platform::Event::RESIZE, Callback::bind(me, &GameView::onStageResize));
    createScene();
    createUI();

    // The handler is stored inside the view's own game, so a shared pointer in it would keep the
    // view alive through itself.
    std::weak_ptr<GameView> weak = me;
    _game.story().setOnChange([weak](const std::string& text) {
        if (auto view = weak.lock()) view->storyView->label->setText(text);
    });
    _game.setObserver(this);
    if (app::Settings::current().offline) {
        model::playOffline(_game, *this);
    } else {
        // Listens to request failures, shows the loading text, fetches the tribe.
        _client = std::make_shared<model::LeaderboardClient>(_game, *this, manager::Singletons::requestManager());
        _client->open();
    }
}

// --- The scene ---------------------------------------------------------------------

void GameView::createScene() {
    gameLayer = make<Container>();
    gameLayer->setWidth(DESIGN_WIDTH);
    gameLayer->setHeight(DESIGN_HEIGHT);
    addChild(gameLayer);

    _spaceView = make<SpaceView>();
    gameLayer->addChild(_spaceView);
    createBuildings();
    listenForClicks(_spaceView->ground(), Place::Ground);

    // Added to the screen and not to the scaled layer, so it can cover the whole stage. It lies
    // above the field but below the controls, which createUI adds later. With the mouse switched
    // off, night clicks still reach the ground and the buildings beneath.
    nightMask = make<platform::Sprite>();
    nightMask->setMouseEnabled(false);
    nightMask->setMouseChildren(false);
    nightMask->setVisible(false);
    addChild(nightMask);
    fitScene();
}

// The design area scaled by f = min(W / 1136, H / 640) and centred, and the
// mask over the whole stage. Beside the design area the play field itself
// shows: its ground reaches 1000 beyond every edge, so the day label and
// the description area stand on the field at any stage shape, and nothing
// needs clipping. Done when the scene is built and again whenever the
// window changes size, so a resized window never shows a stale layout.
void GameView::fitScene() {
    const double w = VornUI::stageWidth(), h = VornUI::stageHeight();
    // The smaller ratio keeps the whole design area visible. A stage of 1420 by 640 gives
    // min(1.25, 1) = 1, so the layer is unscaled and sits at x = (1420 - 1136) / 2 = 142, y = 0.
    const double f = std::min(w / DESIGN_WIDTH, h / DESIGN_HEIGHT);
    gameLayer->setScaleX(f);
    gameLayer->setScaleY(f);
    gameLayer->setX((w - DESIGN_WIDTH * f) / 2);
    gameLayer->setY((h - DESIGN_HEIGHT * f) / 2);
    auto& mask = *nightMask->graphics();
    // Without clearing, each resize would lay another translucent rectangle over the last and the
    // night would grow darker.
    mask.clear();
    mask.beginFill(0x000000, NIGHT_MASK_ALPHA);
    mask.drawRect(0, 0, w, h);
    mask.endFill();
    // Still null on the first call, which createScene makes before the controls exist.
    if (storyView) storyView->fitToStage();
}

void GameView::onStageResize(const std::shared_ptr<platform::Event>&) { fitScene(); }

void GameView::createBuildings() {
    auto place = [this](const auto& building, model::FieldPosition at, Place kind) {
        building->placeAt(at.x, at.y);
        _spaceView->addEntity(building);
        listenForClicks(building, kind);
    };
    _house = make<building::HouseView>();
    _fire = make<building::FireView>();
    _restaurant = make<building::RestaurantView>();
    _huntingView = make<building::HuntingView>();
    _seekView = make<building::SeekView>();
    place(_house, HOUSE_AT, Place::House);
    place(_fire, FIRE_AT, Place::Fire);
    place(_restaurant, FOOD_AT, Place::Food);
    place(_huntingView, HUNTING_AT, Place::Hunting);
    place(_seekView, SEEK_AT, Place::Seek);
}

void GameView::listenForClicks(const std::shared_ptr<platform::DisplayObject>& node, Place place) {
    // A missing node is skipped, so callers need not test for one.
    if (!node) return;
    auto me = self<GameView>();
    // The view holds these nodes, so the lambda refers back to it weakly.
    std::weak_ptr<GameView> weak = me;
    node->addEventListener(platform::MouseEvent::CLICK,
                           Callback::lambda(me, static_cast<uintptr_t>(place),
                                            [weak, place](std::shared_ptr<platform::MouseEvent> event) {
                                                auto view = weak.lock();
                                                if (!view || !event) return;
                                                // One click does both: the hero walks to the spot,
                                                // and the place clicked is described.
                                                view->onFieldClick(event);
                                                view->describe(place);
                                            }));
}

void GameView::createMembers() {
    // storyShown calls this for every panel, but it acts once. While the loading text is up the
    // tribe may not be ready, so a later panel creates the views.
    if (!_memberViews.empty() || !tribeReady()) return;
    const auto& players = _game.players;
    for (size_t i = 0; i < players.size(); ++i) {
        auto member = make<human::HumanView>(players[i]);
        // The hero is index 0 and has his own starting point; placeAroundFire is defined for 1 to
        // 9 only.
        const model::FieldPosition at = i == 0 ? model::HERO_START_POSITION : model::placeAroundFire(static_cast<int>(i));
        member->placeAt(at.x, at.y);
        _spaceView->addEntity(member);
        _memberViews.push_back(member);
    }
}

// --- The controls ------------------------------------------------------------------

void GameView::createUI() {
    // The controls lie outside the scaled game layer, so their sizes are multiplied by the
    // interface scale here: at 0.5 the 140-high description area becomes 70.
    const double s = VornUI::scale();
    uiLayer = make<Page>();
    addChild(uiLayer);

    describeArea = make<TextArea>("");
    describeArea->setLeft(100 * s);
    describeArea->setRight(100 * s);
    describeArea->setBottom(0);
    describeArea->setHeight(140 * s);
    describeArea->setBgSkin(ketrane::display::Draw::getBoxSp(100, 100, 0x000000, 0.5));
    describeArea->setFont(FONT);
    describeArea->setColor(0xFFFFFF);
    describeArea->setFontSize(24 * s);
    // Lets clicks on the description area pass through to the field behind it.
    describeArea->setMouseEnabled(false);
    describeArea->setMouseChildren(false);
    describeArea->setVisible(false);
    uiLayer->addChild(describeArea);

    // The button's text is also its command: onActionBtn compares it with FAREWELL and otherwise
    // hands it to runAction. Changing a label therefore changes what a press does.
    actionBtn = make<Button>("Btn");
    actionBtn->label()->setColor(0x000000);
    actionBtn->setLabelFont(FONT);
    actionBtn->setCenterX(0);
    actionBtn->setCenterY(0);
    actionBtn->clickHandler = Callback::bind(self<GameView>(), &GameView::onActionBtn);
    actionBtn->setVisible(false);
    uiLayer->addChild(actionBtn);

    storyView = make<ui::StoryView>();
    storyView->setVisible(false);
    uiLayer->addChild(storyView);

    dayLabel = make<Label>("第1天");
    dayLabel->setWidth(300 * s);
    dayLabel->setRight(20 * s);
    dayLabel->setTop(20 * s);
    dayLabel->setAlign("R");
    dayLabel->setFont(FONT);
    dayLabel->setColor(0x000000);
    dayLabel->setFilters({make<platform::DropShadowFilter>(4, 45, 0x000000, 0.8, 5, 5, 1)});
    uiLayer->addChild(dayLabel);

    // After the panel's own handler, which hides it.
    storyView->btn->addEventListener(platform::MouseEvent::CLICK, Callback::bind(self<GameView>(), &GameView::onContinue));
}

// --- Input -------------------------------------------------------------------------

void GameView::onFieldClick(const std::shared_ptr<platform::MouseEvent>& event) {
    // The tests run left to right, so the hero is asked for only once the tribe is ready.
    if (!tribeReady() || !_game.hero()->isAlive() || _game.isGameOver) return;
    // The event carries stage coordinates, while the field is scaled and centred by fitScene. At a
    // scale of 0.5 with no offset, stage x 300 is 600 in the design area.
    auto at = _spaceView->globalToLocal(platform::Point(event->stageX(), event->stageY()));
    _memberViews.front()->moveTo(at->x, at->y);
}

void GameView::describe(Place place) {
    if (!tribeReady() || !_game.hero()->isAlive() || _game.isGameOver) return;
    using model::NumberFormat::oneDecimal;
    const bool night = !_game.isDaytime;
    std::string text;
    // Stays empty for a place with nothing to do, such as the fire; showAction then hides the
    // button.
    std::string_view choice;
    switch (place) {
    case Place::Ground:
        describeArea->setVisible(false);
        actionBtn->setVisible(false);
        return;
    case Place::Fire:
        text = "篝火是部落最重要的资源，每晚消耗2根柴火，千万不能让火熄灭！否则很可能冻死！当前柴火数量：" +
               oneDecimal(_game.currentWood);
        break;
    case Place::Seek:
        text = "收集柴火，每次可以收集1根。";
        if (night) text += dangerNote("收集");
        choice = SurvivalGame::COLLECT;
        break;
    case Place::House:
        text = "温暖的家，可以偷偷藏一些食物，当食物不足时，自动消耗，提高自己生存率。当前藏的食物：" +
               oneDecimal(_game.hero()->food);
        choice = SurvivalGame::REST;
        break;
    case Place::Hunting:
        text = "通过打猎让整个部落活下去！每次打猎可获得食物：10。";
        if (night) text += dangerNote("打猎");
        choice = SurvivalGame::HUNT;
        break;
    case Place::Food:
        text = "食物堆放处，每人每天需要吃掉8.5个食物才能健康活下去，否则可能被饿死。当前食物数量：" +
               oneDecimal(_game.currentFood);
        // Offered by day as well; the game's refusal arrives through hidingRefused, which replaces
        // this text and hides the button.
        choice = SurvivalGame::HIDE_FOOD;
        break;
    }
    describeArea->setText(text);
    describeArea->setVisible(true);
    showAction(choice);
}

void GameView::showAction(std::string_view choice) {
    actionBtn->setVisible(!choice.empty());
    if (!choice.empty()) actionBtn->setText(std::string(choice));
}

void GameView::onActionBtn() {
    if (_left) return;  // a second press while the screen slides away
    // Tested before the hero's life, because the farewell must also work when he is dead.
    if (actionBtn->text() == SurvivalGame::FAREWELL) {
        ketrane::tween::ViewSwitcher::switchView(self<GameView>(), make<InputScene>());
        // Sets _left, so presses during the slide return at the top of this method.
        preDestroy();
        return;
    }
    if (!tribeReady() || !_game.hero()->isAlive()) return;
    _game.runAction(actionBtn->text());
    writeTranscript();
}

void GameView::onKeyDown(const std::shared_ptr<platform::KeyboardEvent>& event) {
    if (!event || !tribeReady()) return;
    std::string_view choice;
    switch (event->keyCode()) {
    case KEY_HIDE: choice = SurvivalGame::HIDE_FOOD; break;
    case KEY_REST: choice = SurvivalGame::REST; break;
    case KEY_HUNT: choice = SurvivalGame::HUNT; break;
    case KEY_COLLECT: choice = SurvivalGame::COLLECT; break;
    // Other keys leave before a choice is made or the transcript is touched.
    default: return;
    }
    _game.runAction(choice);
    writeTranscript();
}

void GameView::onContinue() {
    // While the hero lives, a press only closes the panel, which the panel's own handler does.
    // Once he is dead no choice is left to make, so the press plays the next half-day.
    if (!tribeReady() || _game.hero()->isAlive() || _game.isGameOver) return;
    _game.pass();
    writeTranscript();
}

// --- The rules' requests -----------------------------------------------------------

void GameView::heroWalksTo(model::FieldPosition to) {
    // Before the first members are created there is nobody to move; the front view is the hero's.
    if (!_memberViews.empty()) _memberViews.front()->moveTo(to.x, to.y);
}

void GameView::controlsHidden() {
    describeArea->setVisible(false);
    actionBtn->setVisible(false);
    storyView->setVisible(false);
}

void GameView::storyShown() {
    createMembers();
    storyView->setVisible(true);
    // The panel is only marked here. Whichever comes first, the timer or the input handler that
    // ran the turn, writes it and clears the mark, so it is written once.
    _panelPending = true;
    scheduleTranscript();
}

void GameView::continueButtonShown(bool shown) {
    storyView->btn->setVisible(shown);
    // After the end of the game, showing the button marks the moment to write whatever was added
    // to the story since its panel was written.
    if (shown && _game.isGameOver) {
        _tailPending = true;
        scheduleTranscript();
    }
}

void GameView::hidingRefused(std::string_view message) {
    describeArea->setText(std::string(message));
    describeArea->setVisible(true);
    actionBtn->setVisible(false);
}

void GameView::sceneRefreshed() { refreashView(); }

void GameView::springArrived(uint32_t color) { _spaceView->createGround(color); }

void GameView::farewellOffered(std::string_view text) {
    // onActionBtn recognises the farewell by this text, so it must arrive equal to FAREWELL.
    actionBtn->setText(std::string(text));
    actionBtn->setVisible(true);
}

void GameView::keyboardReleased() {
    // May run twice, at the game's request and again from preDestroy; the emptied listener makes
    // the second call do nothing.
    if (auto stage = this->stage(); stage && _keyListener)
        stage->removeEventListener(platform::KeyboardEvent::KEY_DOWN, _keyListener);
    _keyListener = {};
}

void GameView::memberDied(const model::TribeMember& member) {
    // Compared by address, not by name: stored players may share a name, and a TribeMember cannot
    // be copied.
    for (const auto& view : _memberViews)
        if (view->member().get() == &member) view->showGrave();
}

void GameView::refreashView() {
    const bool night = !_game.isDaytime;
    nightMask->setVisible(night);
    for (size_t i = 0; i < _memberViews.size(); ++i) {
        const auto& view = _memberViews[i];
        const bool alive = view->isAlive();
        // The living leave the field at night, while graves stay in view day and night. The hero
        // differs: he shows at night as long as he lives, and his view is hidden once he is dead.
        view->setVisible(i == 0 ? alive : (!night || !alive));
    }
    _restaurant->setCurrentFood(_game.currentFood);
    // The day index starts at 0, so index 0 reads 第1天.
    dayLabel->setText("第" + std::to_string(_game.currentDay + 1) + "天");
}

// --- Frames and leaving -------------------------------------------------------------

void GameView::update(double deltaTime) {
    ++_updates;
    _spaceView->update(deltaTime);
}

// Has to run while the view is still on the stage, since both listener removals need it. The null
// tests cover offline play, which has no client, and a screen that never started.
void GameView::preDestroy() {
    _left = true;
    if (_client) _client->close();
    keyboardReleased();
    if (auto stage = this->stage()) removeAllEventListener(stage.get());
    if (_oefManager) _oefManager->destroy();
}

// --- Transcript --------------------------------------------------------------------

void GameView::scheduleTranscript() {
    if (!app::Transcript::isOpen()) return;
    // The zero delay lets the current call finish first, so text the game adds in the same turn is
    // part of the panel.
    platform::setTimeout(Callback::bind(self<GameView>(), &GameView::writeTranscript), 0);
}

void GameView::writeTranscript() {
    const std::string& text = _game.story().text();
    if (_panelPending) {
        _panelPending = false;
        app::Transcript::panel(text);
        _written = text.size();
    }
    // _written is the byte length already put out. With 120 written and 150 now in the story, the
    // last 30 bytes follow, less a leading newline. If the panel was written just above, the
    // lengths are equal and nothing is repeated. The size test also guarantees that tail.front()
    // has a character to read.
    if (_tailPending && text.size() > _written) {
        std::string_view tail = std::string_view(text).substr(_written);
        if (tail.front() == '\n') tail.remove_prefix(1);
        app::Transcript::panel(tail);
        _written = text.size();
    }
    _tailPending = false;
}

}  // namespace view
