#pragma once
// The checks every field of the two requests goes through before anything
// is stored or read.

#include <cstdint>
#include <string>
#include <string_view>

#include "leaderboard/http/Form.hpp"
#include "platform/core/Utf8.hpp"

namespace manager {
class SWordFilter;
}

namespace leaderboard {

inline constexpr size_t MAX_NAME_UNITS = 10;  // 16-bit units, after the word filter
inline constexpr size_t MAX_ACTIONS = 28;     // two codes for each of 14 days
inline constexpr int MAX_LIVE_DAYS = 15;
inline constexpr int SURVIVOR_LIVE_DAYS = 15;  // the game sends 15 for a hero who saw spring
inline constexpr int MAX_LIVE_PLAYERS = 10;
inline constexpr size_t MAX_GUID = 64;
inline constexpr int DEFAULT_FETCH_LENGTH = 10;
inline constexpr int MAX_FETCH_LENGTH = 50;

// One finished game, every field checked.
struct Submission {
    std::string username;  // as the word filter left it
    std::string actions;
    int liveDays = 0;
    int livePlayers = 0;
    std::string userGuid;

    bool survived() const { return liveDays == SURVIVOR_LIVE_DAYS; }
    bool hidFood() const { return actions.find('c') != std::string::npos; }
};

// The five fields of a submit. A name is filtered until the filter changes
// nothing more and stored as cleaned, the way the game shows it while it is
// typed; one that the filter empties is refused, and so is one holding
// control or invisible characters (format characters such as bidirectional
// overrides and zero-width ones, line and paragraph separators,
// noncharacters). Any missing or bad field raises RequestError (400).
Submission validateSubmission(const Form& form, const manager::SWordFilter& filter);

struct FetchRange {
    int64_t start = 0;
    int length = DEFAULT_FETCH_LENGTH;
};

// startIndex and len from a query string: missing or malformed values mean
// 0 and 10, len is capped at 50 and a start beyond any count is kept as the
// largest one. Never raises.
FetchRange parseFetchRange(std::string_view query);

// UTF-8 without overlong forms, surrogates or values past U+10FFFF.
using platform::isWellFormedUtf8;

}  // namespace leaderboard
