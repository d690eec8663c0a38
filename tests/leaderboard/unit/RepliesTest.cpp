/*
 * Compares the replies, byte for byte, with what the JSON library writes for the same data. The
 * expected values use the ordered JSON type, which keeps keys in the order they were added, so key
 * order is checked too.
 */
#include "leaderboard/Replies.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace leaderboard {
namespace {

using Json = nlohmann::ordered_json;

// No indentation, non-ASCII text left as it is, and invalid UTF-8 replaced where the library would
// by default throw.
std::string byLibrary(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The page is written by hand for speed; it must read exactly as the JSON
// library writes it, whatever the texts hold.
TEST(RepliesTest, PlayersPageIsWhatTheJsonLibraryWrites) {
    const std::vector<std::string> texts = {
        "",          "guid-1",        "abcdab",       "say \"hi\"", "back\\slash", "tab\tnew\nline",
        "\x01\x1f",  "名字Zq9",       "\x7f",         "bad \xff utf-8", "/slash/",
    };
    std::vector<PlayerEntry> players;
    Json expected = Json::array();
    for (size_t i = 0; i < texts.size(); ++i) {
        // Shifting the index puts each text into each of the three fields once. With 11 texts, the
        // last entry takes numbers 10, 0 and 1.
        const PlayerEntry p{texts[i], texts[(i + 1) % texts.size()], texts[(i + 2) % texts.size()]};
        players.push_back(p);
        expected.push_back({{"UserGUID", p.userGuid}, {"Username", p.username}, {"Actions", p.actions}});
    }
    EXPECT_EQ(playersJson(players), byLibrary({{"result", expected}}));
    EXPECT_EQ(playersJson({}), R"({"result":[]})");
}

TEST(RepliesTest, HealthIsWhatTheJsonLibraryWrites) {
    for (const StorageHealth& h : {StorageHealth{"sqlite", true, 12}, StorageHealth{"postgresql", false, 0}}) {
        EXPECT_EQ(healthJson(h), byLibrary({{"status", h.ok ? "ok" : "error"},
                                            {"storage", {{"backend", h.backend}, {"ok", h.ok}, {"games", h.games}}}}));
    }
}

}  // namespace
}  // namespace leaderboard
