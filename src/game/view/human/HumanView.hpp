#pragma once
// A tribe member on the play field: a caveman who bobs up and down while he
// lives, a name tag above him, a speech bubble, walks by a tween, and a
// grave in his place once he is dead.
//
// The rules of his life are the display-free model::TribeMember, which the
// view wraps (the game's tribe) or owns (made from a name and an action
// string); the view reads his life from it and adds only what is drawn.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "game/model/TribeMember.hpp"
#include "game/view/DynamicEntityView.hpp"
#include "platform/pixels/BitmapData.hpp"
#include "vornWorld/entity/creature/HumanModel.hpp"
#include "vornui/components/Label.hpp"

namespace view::human {

class HumanView : public DynamicEntityView {
    PLATFORM_REFLECTED(HumanView)
public:
    static constexpr double SCALE = 2;
    static constexpr double JUMP_TIME = 0.4;
    // Units the picture sinks per second of the bob's first half.
    static constexpr double BOB_DEPTH = 8;
    static constexpr double WALK_SECONDS = 0.5;

    HumanView(platform::ConstructKey key, std::shared_ptr<model::TribeMember> member);
    HumanView(platform::ConstructKey key, std::string playerName, std::string actions);
    void afterConstruct() override;

    // The bob; a dead member no longer moves.
    void update(double deltaTime = 1.0 / 60) override;
    // Walks to the point of the field in WALK_SECONDS.
    void moveTo(double x, double y);
    // Shows the bubble with the text, and hides it after `duration` seconds.
    void speak(std::string_view content = "...", double duration = 1);
    void shutup();
    void hit(const platform::Value& target) override;

    const std::string& playerName() const { return _member->playerName(); }
    void setPlayerName(const std::string& name);

    const std::shared_ptr<model::TribeMember>& member() const { return _member; }
    bool isAlive() const { return _member->isAlive(); }
    std::shared_ptr<vornWorld::entity::creature::HumanModel> humanModel() const;
    // Swaps the picture for the grave, where it stands at this moment.
    void showGrave();
    bool showsGrave() const { return _skin && _skin->bitmapData() == graveBmd; }
    // The picture's sink below its resting place, in units.
    double bobOffset() const { return _bobOffset; }

    double currentTime = 0;  // the bob's phase, seconds
    double jumpTime = JUMP_TIME;
    std::shared_ptr<platform::BitmapData> graveBmd;
    std::shared_ptr<vornui::components::Label> nameTf;
    std::shared_ptr<vornui::components::Label> speakLabel;

protected:
    void createData() override;
    void createView() override;

private:
    void placeSkin();

    std::shared_ptr<model::TribeMember> _member;
    double _bobOffset = 0;
    uint32_t _shutupTimer = 0;
};

}  // namespace view::human
