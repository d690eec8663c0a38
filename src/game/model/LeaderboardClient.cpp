/*
 * Feeds stored players into a new game and posts the hero's result when it ends. open() registers
 * the failure listener and the score submitter before it sends the fetch; the answer or its
 * failure then leads to startGame, with an empty record list when nothing usable came. The
 * submitter posts the result, and its answer or failure appends lines to the story log and shows
 * the continue button again. Two flags follow the requests, and close() lowers them and drops both
 * loaders and the listener.
 */
#include "game/model/LeaderboardClient.hpp"

#include <cmath>
#include <optional>

#include "game/manager/GameManager.hpp"
#include "game/model/NumberFormat.hpp"
#include "game/powerTrace.hpp"
#include "ketrane/utils/ObjectCore.hpp"
#include "platform/core/Containers.hpp"
#include "platform/core/Json.hpp"

namespace model {

using ketrane::events::RequestEvent;
using ketrane::events::RequestIOErrorEvent;
using ketrane::manager::RequestManager;
using manager::GameManager;
using platform::Callback;
using platform::Value;

namespace {

constexpr int32_t FIRST_ERROR_STATUS = 400;  // failure ids from here on are the service's answers

// The answer's text as JSON; null when it is none.
Value readJson(const Value& text) {
    try {
        return platform::parseJson(text.toString());
    } catch (const platform::Error&) {
        // Null takes the same path as an answer of the wrong kind: the fetch starts a game without
        // records, the post reports a service failure.
        return nullptr;
    }
}

// A missing or null field becomes empty text rather than the word its conversion would give.
std::string textOf(const Value& v) { return v.isNullish() ? std::string() : v.toString(); }

// A count as a JSON number or a text holding one; none for anything else.
std::optional<double> countOf(const platform::Object& data, std::string_view key) {
    const Value v = data.get(key);
    if (!v.isNumber() && !v.isText()) return std::nullopt;
    const double n = v.toNumber();
    // A NaN must stop here, since as the average it would pass the below-zero test in
    // appendStatistics.
    if (!std::isfinite(n)) return std::nullopt;
    return n;
}

}  // namespace

LeaderboardClient::LeaderboardClient(SurvivalGame& game, GameObserver& screen, std::shared_ptr<RequestManager> requests)
    : _game(game), _screen(screen), _requests(std::move(requests)) {}

LeaderboardClient::~LeaderboardClient() { close(); }

void LeaderboardClient::open() {
    // This needs a shared_ptr that already owns the client, so open() cannot be called from the
    // constructor.
    auto self = shared_from_this();
    _errorListener = Callback::bind(self, &LeaderboardClient::onError);
    _requests->addEventListener(RequestIOErrorEvent::IOERROR_EVENT, _errorListener);
    // The game keeps this function, so a strong pointer in it would hold the client alive as long
    // as the game does.
    std::weak_ptr<LeaderboardClient> weak = self;
    _game.setScoreSubmitter([weak] {
        if (auto client = weak.lock()) client->submitScore();
    });
    _game.story().set(std::string(LOADING));
    _screen.storyShown();
    _screen.continueButtonShown(false);
    loadData(FETCH_START, FETCH_LENGTH);
}

void LeaderboardClient::close() {
    _requests->destroyLoader(GameManager::LOAD_PLAYER_URL);
    _requests->destroyLoader(GameManager::SUBMIT_URL);
    _fetching = _submitting = false;
    // The listener as registered: from the destructor no new one could be made.
    if (_errorListener) _requests->removeEventListener(RequestIOErrorEvent::IOERROR_EVENT, _errorListener);
    // Cleared so that the destructor's close() after an explicit one skips the removal.
    _errorListener = {};
}

// --- The fetch ------------------------------------------------------------------

void LeaderboardClient::limitAnswers(const std::string& url) {
    auto loader = _requests->getLoader(url);
    // The limit is set on the loader, so the loader has to exist before the request is sent.
    if (!loader) loader = _requests->createLoader(url);
    loader->setMaxAnswerBytes(MAX_ANSWER_BYTES);
}

void LeaderboardClient::loadData(int32_t startIndex, int32_t len) {
    // Raised before the send, so that an answer or failure arriving within the call could still
    // lower it.
    _fetching = true;
    limitAnswers(GameManager::LOAD_PLAYER_URL);
    _requests->sendRequest(platform::makeObject({{"startIndex", startIndex}, {"len", len}}), GameManager::LOAD_PLAYER_URL,
                           "GET", FETCH_TIME_OUT, RequestManager::FORM_CONTENT,
                           Callback::bind(shared_from_this(), &LeaderboardClient::onDataLoaded));
}

void LeaderboardClient::onDataLoaded(const std::shared_ptr<RequestEvent>& event) {
    _fetching = false;
    const Value answer = readJson(event->data);
    startGame(answer.isObject() ? toOnlineData(answer.asObject()->get("result")) : OnlineData{});
}

OnlineData LeaderboardClient::toOnlineData(const Value& result) {
    OnlineData records;
    if (!result.isArray()) return records;
    for (const Value& entry : result.asArray()->items()) {
        if (!entry.isObject()) {
            // An entry that is no object keeps its place as an empty record, so the later ones do
            // not move up.
            records.emplace_back(std::nullopt);
            continue;
        }
        const auto& record = *entry.asObject();
        records.emplace_back(
            PlayerRecord{textOf(record.get("UserGUID")), textOf(record.get("Username")), textOf(record.get("Actions"))});
    }
    return records;
}

void LeaderboardClient::startGame(OnlineData onlineData) {
    _game.startGame(TribeSetup{GameManager::playerName(), GameManager::userGUID(), std::move(onlineData), {}});
}

// --- The result -------------------------------------------------------------------

int32_t LeaderboardClient::liveDaysOf(const TribeMember& hero) {
    if (hero.isAlive()) return SurvivalGame::TOTAL_DAY;
    // A dead hero with 15 recorded days counts as 14, which leaves 15 to those alive at the end;
    // one with 6 keeps 6.
    return std::min(hero.liveDays, SurvivalGame::TOTAL_DAY - 1);
}

void LeaderboardClient::submitScore() {
    const auto& hero = _game.hero();
    // Before startGame there is no hero and so no result to post.
    if (!hero) return;
    // Two codes make a day, so a hero who stopped after the day half gets a rest for the night: 5
    // codes become 6. This changes the hero's own list, not a copy.
    if (hero->actions.size() % 2 != 0) hero->actions.push_back("e");
    auto fields = platform::makeObject({
        {"username", hero->playerName()},
        {"actions", hero->getActions()},
        {"liveDays", liveDaysOf(*hero)},
        {"livePlayers", static_cast<int32_t>(_game.getAlivePlayers().size())},
        {"userGuid", GameManager::userGUID()},
    });
    _submitting = true;
    limitAnswers(GameManager::SUBMIT_URL);
    _requests->post(GameManager::SUBMIT_URL, fields, Callback::bind(shared_from_this(), &LeaderboardClient::onSubmitComplete));
    _game.story().append(SAVING);
}

void LeaderboardClient::onSubmitComplete(const std::shared_ptr<RequestEvent>& event) {
    if (event->url != GameManager::SUBMIT_URL) return;
    _submitting = false;
    powerTrace(event->data);
    const Value answer = readJson(event->data);
    const Value status = ketrane::utils::ObjectCore::getValue(answer, "status");
    const bool success = status.isText() && status.asText() == "success";
    // appendStatistics checks all its numbers before it writes, so the failure line never follows
    // half a set of statistics.
    if (!success || !appendStatistics(ketrane::utils::ObjectCore::getValue(answer, "data")))
        _game.story().append(SAVE_FAILED_SERVER);
    _screen.continueButtonShown(true);
}

bool LeaderboardClient::appendStatistics(const Value& data) {
    if (!data.isObject()) return false;
    const auto& counts = *data.asObject();
    const auto players = countOf(counts, "COUNT(Players)");
    const auto survivors = countOf(counts, "COUNT(Survive)");
    const auto averageDays = countOf(counts, "AVG(LiveDays)");
    const auto chiefs = countOf(counts, "COUNT(Chief)");
    if (!players || !survivors || !averageDays || !chiefs) return false;
    // Numbers that stored games cannot give are the service's fault: whole
    // counts, at least this game among the players, no more survivors or
    // hiders than players, no negative days.
    const auto isCount = [](double n) { return n >= 0 && std::floor(n) == n; };
    // Requiring at least one player also keeps the divisions below from dividing by zero. 10
    // players with 11 survivors are refused, 10 with 10 accepted.
    if (!isCount(*players) || !isCount(*survivors) || !isCount(*chiefs) || *players < 1 || *survivors > *players ||
        *chiefs > *players || *averageDays < 0)
        return false;
    using NumberFormat::plain;
    using NumberFormat::twoSignificant;
    StoryLog& story = _game.story();
    story.append("\n保存成功...");
    story.append("\n--------------------------");
    story.append("\n这个冬天一共有" + plain(*players) + "个原始人在求生。");
    // 10 players with 4 survivors give 4 / 10 × 100, shown as 40%.
    story.append("\n存活人数" + plain(*survivors) + "。存活率" + twoSignificant(*survivors / *players * 100) + "%");
    story.append("\n" + twoSignificant(*chiefs / *players * 100) + "%的原始人藏起了食物。");
    story.append("平均生存时长：" + twoSignificant(*averageDays) + "天。");
    return true;
}

// --- Failures ---------------------------------------------------------------------

void LeaderboardClient::onError(const std::shared_ptr<RequestIOErrorEvent>& event) {
    // The request manager is shared, so failures of other URLs may arrive here too; one that
    // matches neither address is ignored.
    if (event->url == GameManager::SUBMIT_URL) {
        _submitting = false;
        // The service answered, only not with success: not the network.
        _game.story().append(event->errorID() >= FIRST_ERROR_STATUS ? SAVE_FAILED_SERVER : SAVE_FAILED_NETWORK);
        _screen.continueButtonShown(true);
    } else if (event->url == GameManager::LOAD_PLAYER_URL) {
        _fetching = false;
        powerTrace(event->url, "加载失败");
        startGame({});
    }
}

}  // namespace model
