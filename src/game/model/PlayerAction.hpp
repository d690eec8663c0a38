#pragma once
// The action codes: one letter for what a member does in one half-day turn.
// A member's action string holds two per day, the day half first.

#include <string_view>

namespace model {

struct PlayerAction final {
    static constexpr std::string_view HUNT_SELF = "a";  // food into his own house
    static constexpr std::string_view HUNT_ALL = "b";   // food into the tribe's store
    static constexpr std::string_view HIDE = "c";       // store food into his house, nights only
    static constexpr std::string_view SEEK = "d";       // firewood
    static constexpr std::string_view SLEEP = "e";      // rest
};

}  // namespace model
