#pragma once
// What the rules ask of the screen, one call per step that only the screen
// can carry out. Every call has a default that does nothing, so a screen,
// the terminal edition or a test overrides only what it shows.
//
// A plain interface rather than dispatched events: the rules have exactly
// one listener, the screen that owns them, the calls come in a fixed order
// inside one turn, and a typed call keeps each step's arguments checked.

#include <cstdint>
#include <string_view>

#include "game/model/Tribe.hpp"

namespace model {

class TribeMember;

class GameObserver {
public:
    virtual ~GameObserver() = default;

    // The start of a turn: the hero walks to a point of the play field, and
    // the description area, the action button and the story panel are hidden.
    virtual void heroWalksTo(FieldPosition) {}
    virtual void controlsHidden() {}
    // The story panel is shown; its text is the story log.
    virtual void storyShown() {}
    virtual void continueButtonShown(bool) {}
    // The hiding choice in the day half: the action button is hidden and the
    // description area shows the message.
    virtual void hidingRefused(std::string_view) {}
    // After every turn: night mask, members, food pile, day label.
    virtual void sceneRefreshed() {}
    // The winter is over: the ground is made anew from this colour.
    virtual void springArrived(uint32_t) {}
    // The action button shows this text and leads away from the game.
    virtual void farewellOffered(std::string_view) {}
    virtual void keyboardReleased() {}
    // His picture becomes a grave.
    virtual void memberDied(const TribeMember&) {}
};

}  // namespace model
