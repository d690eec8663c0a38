#pragma once
// The names of directions. The view switcher knows only LEFT, RIGHT, UP
// and DOWN; the others are for callers that speak of movement in general.

namespace ketrane::utils {

struct Directions {
    static constexpr const char* RIGHT = "right";
    static constexpr const char* UP = "up";
    static constexpr const char* UPWARD = "upward";
    static constexpr const char* DOWN = "down";
    static constexpr const char* FORWARD = "forward";
    static constexpr const char* BACKWARD = "backward";
    static constexpr const char* LEFT = "left";
    static constexpr const char* STAY = "stay";
    static constexpr const char* ANY = "any";
    static constexpr const char* HORIZONTAL = "horizontal";
    static constexpr const char* VERTICAL = "vertical";
};

}  // namespace ketrane::utils
