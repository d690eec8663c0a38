#pragma once
// A headless main loop with a 1136 x 640 stage for the play field's views,
// the toolkit initialised on it as the game does (its labels draw in the
// toolkit's render passes), and the display's random stream seeded so
// every run draws the same.

#include <memory>

#include "HeadlessStageFixture.hpp"
#include "Pixels.hpp"
#include "game/model/RandomStreams.hpp"
#include "platform/loop/Tween.hpp"
#include "vornui/VornTheme.hpp"
#include "vornui/VornUI.hpp"

namespace view_testing {

inline constexpr int STAGE_WIDTH = 1136, STAGE_HEIGHT = 640;

using test_support::channel;

class ViewFixture : public test_support::HeadlessStageFixture {
protected:
    void SetUp() override {
        open(STAGE_WIDTH, STAGE_HEIGHT);
        model::seedRandomStreams(20241223);
        vornui::VornUI::init(stagePtr(), std::make_shared<vornui::VornTheme>("minLength"));
    }
};

}  // namespace view_testing
