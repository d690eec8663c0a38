#pragma once
// The game's two calls to the leaderboard service, display-free: the fetch
// of stored players when the game screen opens, whose records become the
// ghost players of the tribe, and the post of the hero's result at the end,
// whose statistics are appended to the story log. Both go through the
// shared request manager; failures arrive as its "ioError" events.
//
// The game screen owns one per game, beside the game's rules; the terminal
// edition uses it the same way. Make it with std::make_shared: the request
// manager reaches it through weak references. The game and the screen must
// outlive it.

#include <cstdint>
#include <memory>
#include <string_view>

#include "game/model/GameObserver.hpp"
#include "game/model/SurvivalGame.hpp"
#include "game/model/Tribe.hpp"
#include "ketrane/events/RequestEvent.hpp"
#include "ketrane/events/RequestIOErrorEvent.hpp"
#include "ketrane/manager/RequestManager.hpp"
#include "platform/core/Value.hpp"

namespace model {

class LeaderboardClient : public std::enable_shared_from_this<LeaderboardClient> {
public:
    static constexpr int32_t FETCH_START = 0;
    static constexpr int32_t FETCH_LENGTH = 10;
    static constexpr double FETCH_TIME_OUT = 10000;
    static constexpr std::string_view LOADING = "正在加载...";
    static constexpr std::string_view SAVING = "\n----------------\n正在保存分数...";
    static constexpr std::string_view SAVE_FAILED_NETWORK = "\n保存失败（网络问题）";
    static constexpr std::string_view SAVE_FAILED_SERVER = "\n保存失败（服务器问题）";
    // The service's answers are small; a larger one is refused.
    static constexpr uint64_t MAX_ANSWER_BYTES = 64 * 1024;

    LeaderboardClient(SurvivalGame& game, GameObserver& screen,
                      std::shared_ptr<ketrane::manager::RequestManager> requests);
    ~LeaderboardClient();
    LeaderboardClient(const LeaderboardClient&) = delete;
    LeaderboardClient& operator=(const LeaderboardClient&) = delete;

    // The screen has opened: listens to request failures, shows the loading
    // text with the continue button hidden, takes over the game's end-of-game
    // post, and fetches the stored players.
    void open();
    // The screen goes: both requests are dropped, and failures no longer
    // reach this client.
    void close();
    // A request is out and has neither answered nor failed.
    bool waiting() const { return _fetching || _submitting; }

    void loadData(int32_t startIndex, int32_t len);
    void onDataLoaded(const std::shared_ptr<ketrane::events::RequestEvent>& event);
    void submitScore();
    void onSubmitComplete(const std::shared_ptr<ketrane::events::RequestEvent>& event);
    void onError(const std::shared_ptr<ketrane::events::RequestIOErrorEvent>& event);

    // The fetched `result` as records; anything but an array gives none.
    static OnlineData toOnlineData(const platform::Value& result);
    // What the service counts as days survived: 15 for a hero alive at the
    // end, else his recorded days capped at 14.
    static int32_t liveDaysOf(const TribeMember& hero);

private:
    // The loader of the URL, made if need be, taking answers of at most
    // MAX_ANSWER_BYTES.
    void limitAnswers(const std::string& url);
    void startGame(OnlineData onlineData);
    // The statistics lines of a successful answer; false when its data does
    // not hold the four counts.
    bool appendStatistics(const platform::Value& data);

    SurvivalGame& _game;
    GameObserver& _screen;
    std::shared_ptr<ketrane::manager::RequestManager> _requests;
    platform::Callback _errorListener;  // while open
    bool _fetching = false;
    bool _submitting = false;
};

}  // namespace model
