#pragma once
// The JSON bodies the service answers with.

#include <string>
#include <string_view>
#include <vector>

#include "leaderboard/Storage.hpp"

namespace leaderboard {

// {"result":[{"UserGUID":..,"Username":..,"Actions":..}, ...]}
std::string playersJson(const std::vector<PlayerEntry>& players);
// {"status":"success","data":{"COUNT(Players)":..,"COUNT(Survive)":..,"AVG(LiveDays)":..,"COUNT(Chief)":..}}
std::string statisticsJson(const Statistics& statistics);
// {"status":"ok"|"error","storage":{"backend":..,"ok":..,"games":..}}
std::string healthJson(const StorageHealth& health);
// {"status":"error","error":reason}
std::string errorJson(std::string_view reason);

}  // namespace leaderboard
