// libFuzzer target: arbitrary bytes as the service's requests. Checks that
// parsing and validation never crash, that whatever validation accepts
// keeps every rule, and that every answer is JSON with a known status.
//
// The first input byte picks the request (method, path, content type);
// the rest is the body of a submit or the query of a fetch.

#include <cstdint>
#include <cstdio>
#include <fcntl.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "game/manager/SWordFilter.hpp"
#include "leaderboard/http/Form.hpp"
#include "leaderboard/RequestError.hpp"
#include "leaderboard/Service.hpp"
#include "leaderboard/Validation.hpp"
#include "platform/core/Utf16.hpp"

namespace {

using namespace leaderboard;

// libFuzzer reports an abort as a crash and keeps the input that led to it, so a broken rule can
// be replayed.
[[noreturn]] void broken(const char* rule) {
    std::fprintf(stderr, "rule broken: %s\n", rule);
    std::abort();
}

// Unlike assert, this still checks in builds that define NDEBUG.
void require(bool holds, const char* rule) {
    if (!holds) broken(rule);
}

// Keeps what it is given, like a database that never fails.
class MemoryStorage : public Storage {
public:
    // Only running totals are kept, not the submission itself, so a long run does not fill memory.
    // The returned copy already counts this game.
    Statistics store(const Submission& game) override {
        stats.players += 1;
        stats.survivors += game.survived();
        stats.liveDaysSum += game.liveDays;
        stats.chiefs += game.hidFood();
        return stats;
    }
    // Checks the range where it arrives, after the service has handled the query; fuzzValidation
    // checks the parser's own result.
    std::vector<PlayerEntry> newestPlayers(int64_t skip, int count) override {
        require(skip >= 0 && count >= 0 && count <= MAX_FETCH_LENGTH, "fetch range within bounds");
        return {};
    }
    StorageHealth health() override { return {"memory", true, stats.players}; }

    Statistics stats;
};

// The game's own word list, read once.
const manager::SWordFilter& filter() {
    static manager::SWordFilter words;
    // The initializer runs on the first call only. A missing file leaves the text empty, and parse
    // throws on that, so the run ends instead of going on without words.
    static const bool loaded = [] {
        std::ifstream in(KALDORA_WORD_LIST_FILE, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        words.regWords(nlohmann::json::parse(text.str()).get<std::vector<std::string>>());
        return true;
    }();
    require(loaded, "word list loaded");
    return words;
}

void checkAccepted(const Submission& s) {
    require(isWellFormedUtf8(s.username), "name is UTF-8");
    // Counted in UTF-16 units, not bytes or characters: a character beyond U+FFFF counts as 2, a
    // common Chinese one as 1 though it takes 3 bytes.
    const size_t units = platform::utf16Length(s.username);
    require(units >= 1 && units <= MAX_NAME_UNITS, "name length");
    require(s.actions.size() >= 2 && s.actions.size() <= MAX_ACTIONS && s.actions.size() % 2 == 0, "actions length");
    for (const char c : s.actions) require(c >= 'a' && c <= 'e', "actions alphabet");
    require(s.liveDays >= 0 && s.liveDays <= MAX_LIVE_DAYS, "liveDays range");
    require(s.livePlayers >= 0 && s.livePlayers <= MAX_LIVE_PLAYERS, "livePlayers range");
    require(!s.userGuid.empty() && s.userGuid.size() <= MAX_GUID, "guid length");
    for (const char c : s.userGuid) {
        require((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-', "guid alphabet");
    }
}

void fuzzValidation(std::string_view text) {
    try {
        // A form is either accepted and checked again here, or refused with a RequestError.
        // Another kind of exception is not caught and ends the run as a crash.
        checkAccepted(validateSubmission(parseForm(text), filter()));
    } catch (const RequestError& e) {
        require(e.status() == 400, "a refused form is a 400");
    }
    // Outside the try block: parsing a range must not throw, whatever the text.
    const FetchRange range = parseFetchRange(text);
    require(range.start >= 0 && range.length >= 0 && range.length <= MAX_FETCH_LENGTH, "fetch range");
}

void fuzzService(uint8_t pick, std::string_view rest) {
    // The statics live across inputs, so the totals and the service's state carry over from one
    // request to the next. Storage and log come first because the service is built from them.
    static MemoryStorage storage;
    static Log log(open("/dev/null", O_WRONLY));
    static Service service(storage, filter(), RateLimits{0, 0, 0}, log);
    static const char* const methods[] = {"GET", "POST", "HEAD", "PUT"};
    static const char* const paths[] = {FETCH_PATH, SUBMIT_PATH, HEALTH_PATH, "/other"};
    static const char* const types[] = {"application/x-www-form-urlencoded", "text/plain"};
    const std::string text(rest);
    // Bits 0-1 pick the method, bits 2-3 the path and bit 4 the type; the top three are ignored. A
    // first byte of 0x05 gives POST, SUBMIT_PATH and the form type.
    const ServiceRequest request{methods[pick & 3], paths[(pick >> 2) & 3], text, types[(pick >> 4) & 1], text,
                                 "127.0.0.1"};
    const ServiceReply reply = service.handle(request);
    // With exceptions off, malformed text gives a discarded value, which is not an object and so
    // fails the next check.
    const nlohmann::json json = nlohmann::json::parse(reply.body, nullptr, false);
    require(json.is_object(), "the answer is a JSON object");
    const int s = reply.status;
    require(s == 200 || s == 400 || s == 404 || s == 405 || s == 415, "a known status");
    require(s == 200 || json.value("status", "") == "error", "an error answer says so");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    fuzzValidation(input);
    // An empty input has no byte to pick a request with, so only validation sees it.
    if (size > 0) fuzzService(data[0], input.substr(1));
    return 0;
}
