#include "leaderboard/Validation.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <iterator>
#include <optional>
#include <utility>

#include "game/manager/SWordFilter.hpp"
#include "leaderboard/RequestError.hpp"
#include "platform/core/Utf16.hpp"
#include "platform/core/Utf8.hpp"

namespace leaderboard {

namespace {

[[noreturn]] void refuse(const std::string& reason) { throw RequestError(400, reason); }

const std::string& field(const Form& form, const char* name) {
    const auto it = form.find(name);
    if (it == form.end()) refuse(std::string(name) + " is missing");
    return it->second;
}

// Digits only: no sign, no spaces, no fraction.
std::optional<int64_t> wholeNumber(std::string_view text) {
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc::result_out_of_range) return std::numeric_limits<int64_t>::max();
    return value;
}

int boundedNumber(const Form& form, const char* name, int max) {
    const auto value = wholeNumber(field(form, name));
    if (!value || *value > max) refuse(std::string(name) + " must be a whole number from 0 to " + std::to_string(max));
    return static_cast<int>(*value);
}

// C0 and C1 controls and DEL: a name is shown in a story text.
bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7f && c <= 0x9f); }

// Characters that show nothing or change how the text around them shows:
// the default-ignorable code points (format characters such as
// bidirectional overrides and isolates, zero-width characters, invisible
// operators, tags; variation selectors, the combining grapheme joiner,
// the Hangul fillers), the blank braille pattern, the line and paragraph
// separators, and the noncharacters. A name holding one could look like
// another player's name ("a" and "a" with U+034F look the same) or turn
// the story text around it.
bool isInvisible(char32_t c) {
    static constexpr std::pair<char32_t, char32_t> RANGES[] = {
        {0x00ad, 0x00ad},   {0x034f, 0x034f},   {0x0600, 0x0605},   {0x061c, 0x061c},   {0x06dd, 0x06dd},
        {0x070f, 0x070f},   {0x0890, 0x0891},   {0x08e2, 0x08e2},   {0x115f, 0x1160},   {0x17b4, 0x17b5},
        {0x180b, 0x180f},   {0x200b, 0x200f},   {0x2028, 0x202e},   {0x2060, 0x206f},   {0x2800, 0x2800},
        {0x3164, 0x3164},   {0xfdd0, 0xfdef},   {0xfe00, 0xfe0f},   {0xfeff, 0xfeff},   {0xffa0, 0xffa0},
        {0xfff0, 0xfffb},   {0x110bd, 0x110bd}, {0x110cd, 0x110cd}, {0x13430, 0x1343f}, {0x1bca0, 0x1bca3},
        {0x1d173, 0x1d17a}, {0xe0000, 0xe0fff},
    };
    if ((c & 0xfffe) == 0xfffe) return true;  // U+FFFE and U+FFFF of every plane
    return std::any_of(std::begin(RANGES), std::end(RANGES), [c](const auto& r) { return c >= r.first && c <= r.second; });
}

// Private use: a glyph only some fonts give, so no two players need see
// the same name.
bool isPrivateUse(char32_t c) { return (c >= 0xe000 && c <= 0xf8ff) || c >= 0xf0000; }

// The game filters the name it shows after each change, so a name with a
// listed word nested in another ("ab" + listed + "cd") comes out clean
// only when filtering is repeated until nothing changes.
// Listed words are replaced by nothing, so every pass that changes the
// text shortens it; the bound only guards against a list with symbols.
std::string filteredUntilStable(std::string text, const manager::SWordFilter& filter) {
    for (size_t pass = 0, passes = text.size(); pass <= passes; ++pass) {
        std::string next = filter.searchAndReplace(text);
        if (next == text) break;
        text = std::move(next);
    }
    return text;
}

std::string cleanName(const std::string& raw, const manager::SWordFilter& filter) {
    if (!isWellFormedUtf8(raw)) refuse("username is not valid UTF-8");
    const std::u32string points = platform::codePoints(raw);
    if (std::any_of(points.begin(), points.end(), isControl)) refuse("username holds control characters");
    if (std::any_of(points.begin(), points.end(), isInvisible)) refuse("username holds invisible characters");
    if (std::any_of(points.begin(), points.end(), isPrivateUse)) refuse("username holds private-use characters");
    std::string cleaned = filteredUntilStable(raw, filter);
    const size_t units = platform::utf16Length(cleaned);
    if (units == 0 || units > MAX_NAME_UNITS) {
        refuse("username must be 1 to " + std::to_string(MAX_NAME_UNITS) + " characters after the word filter");
    }
    return cleaned;
}

// At least one day (two codes): the game replays the string cyclically, so
// an empty one would leave a ghost player with nothing to do.
std::string checkedActions(const std::string& actions) {
    const bool letters = std::all_of(actions.begin(), actions.end(), [](char c) { return c >= 'a' && c <= 'e'; });
    if (!letters || actions.empty() || actions.size() % 2 != 0 || actions.size() > MAX_ACTIONS) {
        refuse("actions must be 2 to " + std::to_string(MAX_ACTIONS) + " letters a to e, an even number");
    }
    return actions;
}

std::string checkedGuid(const std::string& guid) {
    const bool alphabet = std::all_of(guid.begin(), guid.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    });
    if (!alphabet || guid.empty() || guid.size() > MAX_GUID) {
        refuse("userGuid must be 1 to " + std::to_string(MAX_GUID) + " letters, digits or '-'");
    }
    return guid;
}

}  // namespace

Submission validateSubmission(const Form& form, const manager::SWordFilter& filter) {
    Submission s;
    s.username = cleanName(field(form, "username"), filter);
    s.actions = checkedActions(field(form, "actions"));
    s.liveDays = boundedNumber(form, "liveDays", MAX_LIVE_DAYS);
    s.livePlayers = boundedNumber(form, "livePlayers", MAX_LIVE_PLAYERS);
    s.userGuid = checkedGuid(field(form, "userGuid"));
    return s;
}

FetchRange parseFetchRange(std::string_view query) {
    FetchRange range;
    Form form;
    try {
        form = parseForm(query);
    } catch (const RequestError&) {
        return range;  // a broken query string names no values at all
    }
    if (const auto it = form.find("startIndex"); it != form.end()) {
        range.start = wholeNumber(it->second).value_or(0);
    }
    if (const auto it = form.find("len"); it != form.end()) {
        const auto length = wholeNumber(it->second);
        if (length) range.length = static_cast<int>(std::min<int64_t>(*length, MAX_FETCH_LENGTH));
    }
    return range;
}

}  // namespace leaderboard
