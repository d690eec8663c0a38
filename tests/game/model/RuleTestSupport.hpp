#pragma once
// Shared pieces of the rule tests: a scripted random source, an observer
// that records the screen steps, and a tribe of named ghosts.

#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/model/GameObserver.hpp"
#include "game/model/SurvivalGame.hpp"
#include "game/model/Tribe.hpp"
#include "game/model/TribeMember.hpp"

namespace ruletest {

// Hands out the scripted draws in order; a draw nobody scripted fails the
// test, so a roll that should not happen is caught.
class ScriptedRandom {
public:
    void script(std::initializer_list<double> draws) { _draws.insert(_draws.end(), draws); }
    void scriptRepeated(double draw, int times) { _draws.insert(_draws.end(), static_cast<size_t>(times), draw); }
    double next() {
        ++drawn;
        if (_draws.empty()) {
            ADD_FAILURE() << "an unscripted death roll (draw " << drawn << ")";
            return 0.999;
        }
        double draw = _draws.front();
        _draws.pop_front();
        return draw;
    }
    size_t left() const { return _draws.size(); }
    int drawn = 0;

private:
    std::deque<double> _draws;
};

class RecordingObserver : public model::GameObserver {
public:
    void heroWalksTo(model::FieldPosition to) override {
        steps.push_back("walk " + std::to_string(static_cast<int>(to.x)) + "," + std::to_string(static_cast<int>(to.y)));
    }
    void controlsHidden() override { steps.push_back("controls hidden"); }
    void storyShown() override { steps.push_back("story shown"); }
    void continueButtonShown(bool shown) override { steps.push_back(shown ? "continue shown" : "continue hidden"); }
    void hidingRefused(std::string_view message) override { steps.push_back("refused " + std::string(message)); }
    void sceneRefreshed() override { steps.push_back("scene refreshed"); }
    void springArrived(uint32_t colour) override { steps.push_back("spring " + std::to_string(colour)); }
    void farewellOffered(std::string_view text) override { steps.push_back("farewell " + std::string(text)); }
    void keyboardReleased() override { steps.push_back("keyboard released"); }
    void memberDied(const model::TribeMember& member) override { steps.push_back("died " + member.playerName()); }

    std::vector<std::string> steps;
};

inline const std::string HERO = "我";
inline const std::string OWN_GUID = "own-guid";

// The hero "我" and ghosts G1..G9 with the given action strings, in order.
inline model::TribeSetup ghostTribe(const std::vector<std::string>& ghostActions) {
    model::TribeSetup setup;
    setup.heroName = HERO;
    setup.userGuid = OWN_GUID;
    for (size_t i = 0; i < ghostActions.size(); ++i)
        setup.onlineData.push_back(model::PlayerRecord{"guid-" + std::to_string(i + 1), "G" + std::to_string(i + 1),
                                                       ghostActions[i]});
    return setup;
}

inline std::vector<std::string> nine(const std::string& actions) { return std::vector<std::string>(9, actions); }

}  // namespace ruletest
