#include "leaderboard/Replies.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace leaderboard {

namespace {

// Stored texts are checked UTF-8; replacing keeps a surprise from becoming
// an exception in the middle of an answer.
std::string dumped(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// The answers read most often are written straight into one string: a
// JSON tree for each costs more than reading the page. Texts that are
// printable ASCII other than '"' and '\\' stand as they are; any other goes
// through the JSON library, so every text is escaped as before.
void appendString(std::string& out, std::string_view text) {
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        return c >= 0x20 && c != '"' && c != '\\' && static_cast<unsigned char>(c) < 0x80;
    });
    if (!plain) {
        out += dumped(std::string(text));
        return;
    }
    out += '"';
    out += text;
    out += '"';
}

}  // namespace

std::string playersJson(const std::vector<PlayerEntry>& players) {
    std::string out = R"({"result":[)";
    out.reserve(64 + players.size() * 96);
    for (const PlayerEntry& p : players) {
        out += out.back() == '[' ? R"({"UserGUID":)" : R"(,{"UserGUID":)";
        appendString(out, p.userGuid);
        out += R"(,"Username":)";
        appendString(out, p.username);
        out += R"(,"Actions":)";
        appendString(out, p.actions);
        out += '}';
    }
    return out + "]}";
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
    std::string out = health.ok ? R"({"status":"ok","storage":{"backend":)" : R"({"status":"error","storage":{"backend":)";
    appendString(out, health.backend);
    out += health.ok ? R"(,"ok":true,"games":)" : R"(,"ok":false,"games":)";
    return out + std::to_string(health.games) + "}}";
}

std::string errorJson(std::string_view reason) { return dumped({{"status", "error"}, {"error", reason}}); }

}  // namespace leaderboard
