#pragma once
// The screen of one game. Around the display-free rules (model::SurvivalGame)
// and the leaderboard client it owns, it builds the scene — the play field
// with its five buildings and the tribe, fitted and centred in the stage,
// and a mask that darkens it at night — and over it the controls: the
// description area of the place last clicked, the action button, the story
// panel and the day label. It turns clicks and keys into the hero's
// choices, carries out what the rules ask of the screen (it is their
// observer), drives the play field every frame, and leads back to the
// name entry screen when the game is over.
//
// Made fresh for every game; everything but registering itself with
// GameManager waits until it is added to the stage. Leaving it (preDestroy)
// drops its requests, its failure listener, its key listener and its frame
// loop, so a finished screen costs nothing while the switch animation ends.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/model/GameObserver.hpp"
#include "game/model/LeaderboardClient.hpp"
#include "game/model/SurvivalGame.hpp"
#include "platform/core/Value.hpp"
#include "vornui/components/Page.hpp"

namespace platform {
class Event;
class KeyboardEvent;
class MouseEvent;
class Sprite;
}  // namespace platform
namespace ketrane::manager {
class UpdateManager;
}
namespace vornui::components {
class Button;
class Container;
class Label;
class TextArea;
}  // namespace vornui::components

namespace view {

class SpaceView;
class EntityView;
namespace building {
class BuildingView;
class RestaurantView;
}  // namespace building
namespace human {
class HumanView;
}
namespace ui {
class StoryView;
}

class GameView : public vornui::components::Page, public model::GameObserver {
    PLATFORM_REFLECTED(GameView)
public:
    static constexpr double DESIGN_WIDTH = 1136;
    static constexpr double DESIGN_HEIGHT = 640;
    static constexpr const char* FONT = "微软雅黑";
    // The key codes of the four choices.
    static constexpr uint32_t KEY_HIDE = 81;     // Q
    static constexpr uint32_t KEY_REST = 87;     // W
    static constexpr uint32_t KEY_HUNT = 65;     // A
    static constexpr uint32_t KEY_COLLECT = 83;  // S

    explicit GameView(platform::ConstructKey key, platform::Value dataSource = nullptr);
    ~GameView() override;
    void afterConstruct() override;

    void createScene();
    void createUI();
    // The per-frame step: the play field follows its models.
    void update(double deltaTime);
    // After every half-day turn: night mask, members, food pile, day label.
    void refreashView();
    // Releases what the screen holds in shared services.
    void preDestroy();

    // The handlers, public so that tests can call them as input does.
    void onFieldClick(const std::shared_ptr<platform::MouseEvent>& event);
    void onActionBtn();
    void onKeyDown(const std::shared_ptr<platform::KeyboardEvent>& event);
    void onContinue();

    // --- Rules' observer ---------------------------------------------------------
    void heroWalksTo(model::FieldPosition to) override;
    void controlsHidden() override;
    void storyShown() override;
    void continueButtonShown(bool shown) override;
    void hidingRefused(std::string_view message) override;
    void sceneRefreshed() override;
    void springArrived(uint32_t color) override;
    void farewellOffered(std::string_view text) override;
    void keyboardReleased() override;
    void memberDied(const model::TribeMember& member) override;

    // --- What the screen shows (read by tests) -------------------------------------
    std::shared_ptr<vornui::components::Container> gameLayer;
    // Takes no pointer input: clicks at night reach the field beneath.
    std::shared_ptr<platform::Sprite> nightMask;
    std::shared_ptr<vornui::components::Page> uiLayer;
    std::shared_ptr<vornui::components::TextArea> describeArea;
    std::shared_ptr<vornui::components::Button> actionBtn;
    std::shared_ptr<ui::StoryView> storyView;
    std::shared_ptr<vornui::components::Label> dayLabel;

    const std::shared_ptr<SpaceView>& spaceView() const { return _spaceView; }
    const std::shared_ptr<building::BuildingView>& house() const { return _house; }
    const std::shared_ptr<building::BuildingView>& fire() const { return _fire; }
    const std::shared_ptr<building::RestaurantView>& restaurant() const { return _restaurant; }
    const std::shared_ptr<building::BuildingView>& huntingView() const { return _huntingView; }
    const std::shared_ptr<building::BuildingView>& seekView() const { return _seekView; }
    const std::vector<std::shared_ptr<human::HumanView>>& memberViews() const { return _memberViews; }
    const std::shared_ptr<ketrane::manager::UpdateManager>& oefManager() const { return _oefManager; }
    model::SurvivalGame& game() { return _game; }
    const model::SurvivalGame& game() const { return _game; }
    // Frames the play field has been updated for (a left screen gets none).
    uint64_t updates() const { return _updates; }
    bool left() const { return _left; }

private:
    enum class Place { Ground, Fire, Seek, House, Hunting, Food };

    void onAddedToStage(const std::shared_ptr<platform::Event>& event);
    void start();
    void fitScene();
    void onStageResize(const std::shared_ptr<platform::Event>& event);
    void createBuildings();
    void createMembers();
    void listenForClicks(const std::shared_ptr<platform::DisplayObject>& node, Place place);
    void describe(Place place);
    void showAction(std::string_view choice);
    // A turn's story goes to the transcript once the turn has written it.
    void scheduleTranscript();
    void writeTranscript();
    bool tribeReady() const { return _game.hero() != nullptr; }

    model::SurvivalGame _game;
    std::shared_ptr<model::LeaderboardClient> _client;
    std::shared_ptr<SpaceView> _spaceView;
    std::shared_ptr<building::BuildingView> _house, _fire, _huntingView, _seekView;
    std::shared_ptr<building::RestaurantView> _restaurant;
    std::vector<std::shared_ptr<human::HumanView>> _memberViews;
    std::shared_ptr<ketrane::manager::UpdateManager> _oefManager;
    platform::Callback _keyListener;
    bool _started = false;
    bool _left = false;
    uint64_t _updates = 0;
    // The transcript: a shown panel not yet written, and how much of the
    // story log has been written.
    bool _panelPending = false;
    bool _tailPending = false;
    size_t _written = 0;
};

}  // namespace view
