#include "leaderboard/Replies.hpp"

#include <nlohmann/json.hpp>

namespace leaderboard {

namespace {

// Stored texts are checked UTF-8; replacing keeps a surprise from becoming
// an exception in the middle of an answer.
std::string dumped(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

std::string playersJson(const std::vector<PlayerEntry>& players) {
    nlohmann::ordered_json result = nlohmann::ordered_json::array();
    for (const PlayerEntry& p : players) {
        result.push_back({{"UserGUID", p.userGuid}, {"Username", p.username}, {"Actions", p.actions}});
    }
    return dumped({{"result", std::move(result)}});
}

std::string statisticsJson(const Statistics& s) {
    return dumped({{"status", "success"},
                   {"data",
                    {{"COUNT(Players)", s.players},
                     {"COUNT(Survive)", s.survivors},
                     {"AVG(LiveDays)", s.averageLiveDays()},
                     {"COUNT(Chief)", s.chiefs}}}});
}

std::string healthJson(const StorageHealth& health) {
    return dumped({{"status", health.ok ? "ok" : "error"},
                   {"storage", {{"backend", health.backend}, {"ok", health.ok}, {"games", health.games}}}});
}

std::string errorJson(std::string_view reason) { return dumped({{"status", "error"}, {"error", reason}}); }

}  // namespace leaderboard
