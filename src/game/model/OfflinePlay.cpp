#include "game/model/OfflinePlay.hpp"

#include <string>

#include "game/manager/GameManager.hpp"
#include "game/model/GameObserver.hpp"
#include "game/model/LeaderboardClient.hpp"
#include "game/model/SurvivalGame.hpp"

namespace model {

namespace {
// The separator the saving line comes after when there is a service.
constexpr std::string_view SEPARATOR = "\n----------------";
}  // namespace

void playOffline(SurvivalGame& game, GameObserver& screen) {
    game.setScoreSubmitter([&game, &screen] {
        game.story().append(SEPARATOR);
        game.story().append(LeaderboardClient::SAVE_FAILED_NETWORK);
        screen.continueButtonShown(true);
    });
    game.startGame({manager::GameManager::playerName(), manager::GameManager::userGUID(), {}, {}});
}

}  // namespace model
