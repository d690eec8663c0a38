#pragma once
// The play field as the game screen sets it up: the five buildings at their
// places and the tribe of ten, the hero in front and the others around the
// fire. For tests and benchmarks of the field on a headless stage.

#include <memory>
#include <string>
#include <vector>

#include "game/model/Tribe.hpp"
#include "game/view/SpaceView.hpp"
#include "game/view/building/Buildings.hpp"
#include "game/view/building/RestaurantView.hpp"
#include "game/view/human/HumanView.hpp"

namespace test_support {

struct PlayField {
    std::shared_ptr<view::SpaceView> field = platform::make<view::SpaceView>();
    std::shared_ptr<view::building::HouseView> house = platform::make<view::building::HouseView>();
    std::shared_ptr<view::building::FireView> fire = platform::make<view::building::FireView>();
    std::shared_ptr<view::building::RestaurantView> store = platform::make<view::building::RestaurantView>();
    std::shared_ptr<view::building::HuntingView> hunting = platform::make<view::building::HuntingView>();
    std::shared_ptr<view::building::SeekView> seek = platform::make<view::building::SeekView>();
    std::vector<std::shared_ptr<view::human::HumanView>> members;

    PlayField() {
        place(house, 800, 100);
        place(fire, 550, 200);
        place(store, 300, 100);
        place(hunting, 400, 450);
        place(seek, 750, 400);
        static const char* const names[] = {"阿火", "石头", "大山", "小雪", "老王", "树根", "阿土", "云朵", "铁锤", "小草"};
        for (int i = 0; i < 10; ++i) {
            auto member = platform::make<view::human::HumanView>(std::string(names[i]), std::string("ab"));
            auto at = i == 0 ? model::HERO_START_POSITION : model::placeAroundFire(i);
            place(member, at.x, at.y);
            members.push_back(member);
        }
        field->update(0);
    }

    void place(const std::shared_ptr<view::EntityView>& entity, double x, double y) {
        entity->placeAt(x, y);
        field->addEntity(entity);
    }
};

}  // namespace test_support
